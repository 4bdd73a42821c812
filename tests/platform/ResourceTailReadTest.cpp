// Reading a program's resources from its file: only the ELF tables and the tail are read, and
// a short, cut or lying file gives no resources instead of a crash or a read past its end.
#include "storage/ResourceFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(
		std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation matters when a shorter version replaces a longer one, as old bytes would otherwise
// remain behind it. The stream closes with the statement, so a read right after it sees
// everything.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc)
		.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<kit::Resource> SampleResources()
{
	return {
		{0x4D494D53, 1, "BEOS:APP_SIG", {'x', '/', 'y', 0}},
		{0x49434F4E, 101, "BEOS:L:STD_ICON", std::vector<uint8_t>(1024, 0x2A)},
		{0x41505046, 1, "BEOS:APP_FLAGS", {1, 0, 0, 0}},
	};
}

class ResourceTailRead : public ::testing::Test {
protected:
	// Every test starts from a fresh copy without resources, so damage done by one does not reach
	// the next.
	void SetUp() override
	{
		fProgram = fDir + "/true";
		fs::copy_file("/bin/true", fProgram);
	}

	// The program with the sample resources appended; where its container starts.
	int64_t AppendSample()
	{
		// The failure is only recorded here. Callers check the returned offset, which is -1 when
		// no start is found.
		std::string error;
		EXPECT_TRUE(kit::AppendResourcesToElf(fProgram, SampleResources(), &error)) << error;
		return kit::FindElfResourceOffset(ReadFile(fProgram));
	}

	TempFolder fFolder{"tail"};
	const std::string fDir = fFolder.Path();
	std::string fProgram;
};

// What the reader of a whole file in memory finds, for comparison.
bool ReadFromMemory(const std::string& path, std::vector<kit::Resource>* out)
{
	// Finds the start from the complete bytes, then hands over everything from there to the end of
	// the file.
	std::vector<uint8_t> file = ReadFile(path);
	int64_t start = kit::FindElfResourceOffset(file);
	// A negative start must not reach the pointer and size arithmetic below.
	if (start < 0)
		return false;
	std::string error;
	return kit::ReadResourceContainer(
		file.data() + start, file.size() - size_t(start), out, &error);
}

void ExpectSame(const std::vector<kit::Resource>& a, const std::vector<kit::Resource>& b)
{
	// Stops this helper before it indexes past the shorter vector; the calling test itself goes
	// on.
	ASSERT_EQ(a.size(), b.size());
	for (size_t i = 0; i < a.size(); i++) {
		EXPECT_EQ(a[i].type, b[i].type) << i;
		EXPECT_EQ(a[i].id, b[i].id) << i;
		EXPECT_EQ(a[i].name, b[i].name) << i;
		EXPECT_EQ(a[i].data, b[i].data) << i;
	}
}

TEST_F(ResourceTailRead, FindsWhatTheWholeFileHolds)
{
	ASSERT_GE(AppendSample(), 0);
	std::vector<kit::Resource> read;
	std::vector<kit::Resource> whole;
	std::string error;
	ASSERT_TRUE(kit::ReadExecutableResources(fProgram, &read, &error)) << error;
	ASSERT_TRUE(ReadFromMemory(fProgram, &whole));
	ExpectSame(read, whole);
	// The two readers could agree on the same wrong result, so one is also held against the input.
	ExpectSame(read, SampleResources());
}

TEST_F(ResourceTailRead, ProgramWithoutResources)
{
	std::vector<kit::Resource> read = SampleResources();
	std::string error;
	EXPECT_FALSE(kit::ReadExecutableResources(fProgram, &read, &error));
	// The message separates a readable program that has no container from a file that could not be
	// read.
	EXPECT_NE(error.find("no resources"), std::string::npos) << error;
	EXPECT_FALSE(kit::ReadExecutableResources(fDir, &read, &error)) << "a folder";
}

TEST_F(ResourceTailRead, CutFilesGiveNoResources)
{
	const int64_t start = AppendSample();
	ASSERT_GT(start, 0);
	const std::vector<uint8_t> full = ReadFile(fProgram);
	// The sizes follow the layout. A 64-bit ELF header has 64 bytes, so 40 ends inside it. The
	// container's own header has 0x44 bytes and its index section ends at 0x644. The data starts
	// at 0x7AC with 4 bytes of signature, so 500 bytes further on is within the 1024-byte icon.
	const struct {
		const char* what;
		size_t size;
	} cuts[] = {
		{"empty", 0},
		{"three bytes", 3},
		{"inside the ELF header", 40},
		{"inside the program headers", 100},
		{"at the container's start", size_t(start)},
		{"inside the container's header", size_t(start) + 20},
		{"inside the index", size_t(start) + 0x100},
		{"inside the data", size_t(start) + 0x7AC + 500},
		{"one byte short", full.size() - 1},
	};
	for (const auto& cut : cuts) {
		SCOPED_TRACE(cut.what);
		WriteFile(fProgram, std::vector<uint8_t>(full.begin(), full.begin() + ptrdiff_t(cut.size)));
		std::vector<kit::Resource> read;
		std::string error;
		EXPECT_FALSE(kit::ReadExecutableResources(fProgram, &read, &error));
		EXPECT_FALSE(error.empty());
	}
}

TEST_F(ResourceTailRead, TablesPointingOutsideTheFile)
{
	ASSERT_GT(AppendSample(), 0);
	const std::vector<uint8_t> full = ReadFile(fProgram);
	// The field offsets below belong to the 64-bit header and would hit other fields in a 32-bit
	// one.
	ASSERT_EQ(full[4], 2) << "a 64-bit program";
	// The first table starts inside the file, but 8 bytes cannot hold even one program header.
	// With UINT64_MAX, adding a table size wraps around: 64 more gives 63, which would pass for an
	// end within the file if only the sum were compared.
	const struct {
		const char* what;
		size_t field;  // offset of a 64-bit field of the header
		uint64_t value;
	} lies[] = {
		{"program headers past the end", 0x20, full.size() - 8},
		{"section headers past the end", 0x28, full.size() + 4096},
		{"section headers at the largest offset", 0x28, UINT64_MAX},
	};
	for (const auto& lie : lies) {
		SCOPED_TRACE(lie.what);
		// Each lie starts from the intact file, whose container is still present, so the refusal
		// comes from that one header field.
		std::vector<uint8_t> bytes = full;
		for (int i = 0; i < 8; i++)
			bytes[lie.field + size_t(i)] = uint8_t(lie.value >> (8 * i));
		WriteFile(fProgram, bytes);
		std::vector<kit::Resource> read;
		std::string error;
		EXPECT_FALSE(kit::ReadExecutableResources(fProgram, &read, &error));
		// The search in memory must refuse the same bytes as the reader that works from the file.
		EXPECT_EQ(kit::FindElfResourceOffset(bytes), -1);
	}
}

}  // namespace
