// Resources after the end of an ELF file: where they start, and appending to real programs.
#include "storage/ResourceFile.h"
#include "ChildProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened yields an empty vector and no error, so callers notice a failed
// read only through the sizes or bytes they compare.
std::vector<uint8_t> ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(
		std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Just the program header fields that MakeElf writes. The others, such as the addresses and the
// size in memory, stay zero.
struct Segment {
	uint32_t type;
	uint64_t offset;
	uint64_t fileSize;
	uint64_t align;
};

struct Section {
	uint32_t type;
	uint64_t offset;
	uint64_t size;
};

// Stores the lowest byte first, so the value 0x1234 with a width of 2 becomes 34 12. Bits above
// the given width are dropped.
void Put(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, int width)
{
	// A header table may run past the size the caller asked for. The buffer grows here, and
	// MakeElf cuts it back at its end.
	if (bytes.size() < offset + size_t(width))
		bytes.resize(offset + size_t(width));
	for (int i = 0; i < width; i++)
		bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// A little-endian ELF file of the given class that holds only its headers, sized fileSize.
std::vector<uint8_t> MakeElf(bool is64, const std::vector<Segment>& segments,
	const std::vector<Section>& sections, size_t fileSize)
{
	// The size must cover at least the seven identification bytes copied below, because that copy
	// does not grow the buffer.
	std::vector<uint8_t> bytes(fileSize, 0);
	// After the magic come the class (2 for 64-bit, 1 for 32-bit), little-endian byte order and
	// version 1.
	const uint8_t ident[] = {0x7F, 'E', 'L', 'F', uint8_t(is64 ? 2 : 1), 1, 1};
	std::copy(std::begin(ident), std::end(ident), bytes.begin());
	const size_t ehsize = is64 ? 64 : 52, phentsize = is64 ? 56 : 32, shentsize = is64 ? 64 : 40;
	// The program headers follow the ELF header directly and the section headers follow them. A
	// table without entries gets offset 0. With one 64-bit segment the section table starts at 64
	// + 56 = 120.
	const size_t phoff = segments.empty() ? 0 : ehsize;
	const size_t shoff = sections.empty() ? 0 : ehsize + phentsize * segments.size();
	if (is64) {
		Put(bytes, 0x20, phoff, 8);
		Put(bytes, 0x28, shoff, 8);
		Put(bytes, 0x34, ehsize, 2);
		Put(bytes, 0x36, phentsize, 2);
		Put(bytes, 0x38, segments.size(), 2);
		Put(bytes, 0x3A, shentsize, 2);
		Put(bytes, 0x3C, sections.size(), 2);
	} else {
		Put(bytes, 0x1C, phoff, 4);
		Put(bytes, 0x20, shoff, 4);
		Put(bytes, 0x28, ehsize, 2);
		Put(bytes, 0x2A, phentsize, 2);
		Put(bytes, 0x2C, segments.size(), 2);
		Put(bytes, 0x2E, shentsize, 2);
		Put(bytes, 0x30, sections.size(), 2);
	}
	// The two classes differ in field order as well as width: the 64-bit header has its flags
	// before the offset, which is why the offset sits at 8 there and at 4 in the 32-bit one.
	for (size_t i = 0; i < segments.size(); i++) {
		size_t ph = phoff + i * phentsize;
		const Segment& s = segments[i];
		Put(bytes, ph, s.type, 4);
		Put(bytes, ph + (is64 ? 8 : 4), s.offset, is64 ? 8 : 4);
		Put(bytes, ph + (is64 ? 32 : 16), s.fileSize, is64 ? 8 : 4);
		Put(bytes, ph + (is64 ? 48 : 28), s.align, is64 ? 8 : 4);
	}
	for (size_t i = 0; i < sections.size(); i++) {
		size_t sh = shoff + i * shentsize;
		const Section& s = sections[i];
		Put(bytes, sh + 4, s.type, 4);
		Put(bytes, sh + (is64 ? 24 : 16), s.offset, is64 ? 8 : 4);
		Put(bytes, sh + (is64 ? 32 : 20), s.size, is64 ? 8 : 4);
	}
	// Put may have grown the buffer, and the exact file size decides whether anything lies behind
	// the ELF content.
	bytes.resize(fileSize);
	return bytes;
}

// Segment and section types are separate number spaces: 1 is a loadable segment but also a
// PROGBITS section, and kNull serves both tables.
constexpr uint32_t kLoad = 1, kNull = 0, kProgbits = 1, kNobits = 8;

TEST(ResourceElf, ContainerStartFollowsTheAlignmentRules)
{
	// The start is the furthest end of segments, sections and header tables, rounded up; -1 means
	// there is none. In "64 by section", 0x300 + 0x11 = 0x311 becomes 0x318. In "32 largest
	// align", the second segment ends at 0x51, and rounding to 128 gives 0x80. In "64 by section
	// table", the table ends at 248, behind the section's end at 161, and 248 is already a
	// multiple of 8.
	const struct {
		const char* what;
		bool is64;
		std::vector<Segment> segments;
		std::vector<Section> sections;
		size_t fileSize;
		int64_t start;
	} cases[] = {
		// 64-bit: always 8, whatever the segments ask.
		{"64 by segment", true, {{kLoad, 0, 0x1003, 0x200000}}, {}, 0x2000, 0x1008},
		{"64 by section table", true, {{kLoad, 0, 0x80, 0x1000}},
			{{kNull, 0, 0}, {kProgbits, 0x80, 0x21}}, 0x2000, 64 + 56 + 2 * 64},
		{"64 by section", true, {}, {{kProgbits, 0x300, 0x11}}, 0x1000, 0x318},
		{"64 ignores NOBITS", true, {{kLoad, 0, 0x105, 8}}, {{kNobits, 0x105, 0x5000}}, 0x1000,
			0x108},
		{"64 ignores PT_NULL", true, {{kLoad, 0, 0x101, 8}, {kNull, 0, 0x900, 8}}, {}, 0x1000,
			0x108},
		{"64 nothing after", true, {{kLoad, 0, 0x1000, 8}}, {}, 0x1000, -1},
		// 32-bit: the largest p_align, at least 32.
		{"32 page aligned", false, {{kLoad, 0, 0x1234, 0x1000}}, {}, 0x3000, 0x2000},
		{"32 at least 32", false, {{kLoad, 0, 0x41, 4}}, {}, 0x1000, 0x60},
		{"32 largest align", false, {{kLoad, 0, 0x41, 16}, {kLoad, 0x41, 0x10, 128}}, {}, 0x1000,
			0x80},
		{"32 alignment above 10 MiB", false, {{kLoad, 0, 0x41, 0x1000000}}, {}, 0x2000, -1},
		{"segment outside the file", false, {{kLoad, 0x10000, 0x10, 0x1000}}, {}, 0x1000, -1},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		// The bytes at the expected start are zero here, so the offset comes from the ELF tables
		// alone and does not prove that a container is there.
		EXPECT_EQ(kit::FindElfResourceOffset(MakeElf(c.is64, c.segments, c.sections, c.fileSize)),
			c.start);
	}
	EXPECT_EQ(kit::FindElfResourceOffset({'n', 'o', 't', ' ', 'E', 'L', 'F'}), -1);
	EXPECT_EQ(kit::FindElfResourceOffset({}), -1);
}

std::vector<kit::Resource> SampleResources()
{
	return {
		{0x4D494D53, 1, "BEOS:APP_SIG", {'x', '/', 'y', 0}},
		{0x49434F4E, 101, "BEOS:L:STD_ICON", std::vector<uint8_t>(1024, 0xFF)},
		{0x41505046, 1, "BEOS:APP_FLAGS", {0, 0, 0, 0}},
	};
}

class ResourceElfFile : public ::testing::Test {
protected:
	// Must stay declared before fDir, which is initialised from its path.
	TempFolder fFolder{"elf"};
	const std::string fDir = fFolder.Path();
};

TEST_F(ResourceElfFile, AppendedToARealProgramAndFoundAgain)
{
	const std::string program = fDir + "/true";
	std::filesystem::copy_file("/bin/true", program);
	const std::vector<uint8_t> original = ReadFile(program);
	// The plain program has to end with its ELF content. Otherwise the size comparisons below
	// would measure something already behind it.
	ASSERT_EQ(kit::FindElfResourceOffset(original), -1);

	std::string error;
	ASSERT_TRUE(kit::AppendResourcesToElf(program, SampleResources(), &error)) << error;
	std::vector<uint8_t> once = ReadFile(program);
	ASSERT_GT(once.size(), original.size());
	// The ELF bytes are untouched; the container starts 8-aligned after them.
	EXPECT_TRUE(std::equal(original.begin(), original.end(), once.begin()));
	int64_t start = kit::FindElfResourceOffset(once);
	// Together with the two checks after it this pins the start to the first multiple of 8 at or
	// after the old end: an old size of 1003 would give 1008.
	ASSERT_GE(start, int64_t(original.size()));
	EXPECT_EQ(start % 8, 0);
	EXPECT_LT(start - int64_t(original.size()), 8);

	std::vector<kit::Resource> back;
	ASSERT_TRUE(kit::ReadExecutableResources(program, &back, &error)) << error;
	std::vector<kit::Resource> want = SampleResources();
	ASSERT_EQ(back.size(), want.size());
	for (size_t i = 0; i < want.size(); i++) {
		EXPECT_EQ(back[i].type, want[i].type);
		EXPECT_EQ(back[i].id, want[i].id);
		EXPECT_EQ(back[i].name, want[i].name);
		EXPECT_EQ(back[i].data.size(), want[i].data.size());
		EXPECT_EQ(back[i].data, want[i].data);
	}

	// Appending again replaces the container instead of stacking a second one.
	std::vector<kit::Resource> changed = {{0x4D494D53, 1, "BEOS:APP_SIG", {'z', 0}}};
	// The same resources must reproduce the file byte for byte, which also shows that the padding
	// and start do not move on a second append.
	ASSERT_TRUE(kit::AppendResourcesToElf(program, SampleResources(), &error)) << error;
	EXPECT_EQ(ReadFile(program), once);
	ASSERT_TRUE(kit::AppendResourcesToElf(program, changed, &error)) << error;
	ASSERT_TRUE(kit::ReadExecutableResources(program, &back, &error)) << error;
	// The vector still held three resources before this read, so a count of one shows that the
	// reader replaces its content and that the smaller container left nothing of the larger one
	// behind.
	ASSERT_EQ(back.size(), 1u);
	EXPECT_EQ(back[0].data, changed[0].data);

	// And the program still runs.
	ChildProcess::Options run;
	run.argv = {program};
	EXPECT_EQ(ChildProcess::Run(run).status, 0);
}

TEST_F(ResourceElfFile, NoResourcesAndNotElf)
{
	std::string error;
	std::vector<kit::Resource> back;
	EXPECT_FALSE(kit::ReadExecutableResources("/bin/true", &back, &error));
	EXPECT_FALSE(error.empty());
	EXPECT_FALSE(kit::ReadExecutableResources(fDir + "/missing", &back, &error));

	const std::string text = fDir + "/text";
	// The temporary stream closes at the end of this statement, so the ten bytes are on disk
	// before the append looks at them.
	std::ofstream(text) << "#!/bin/sh\n";
	EXPECT_FALSE(kit::AppendResourcesToElf(text, SampleResources(), &error));
	// A refused append must not have added anything to the file.
	EXPECT_EQ(ReadFile(text).size(), 10u);

	// A stand-alone resource file reads the same way.
	const std::string rsrc = fDir + "/app.rsrc";
	// Unlike the container inside a program, this form has four bytes of its own in front, and the
	// reader has to step over them.
	std::vector<uint8_t> bytes = kit::WriteResourceFile(SampleResources());
	std::ofstream(rsrc, std::ios::binary)
		.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	ASSERT_TRUE(kit::ReadExecutableResources(rsrc, &back, &error)) << error;
	EXPECT_EQ(back.size(), 3u);
}

}  // namespace
