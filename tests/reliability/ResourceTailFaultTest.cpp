// A program's resources when the file behind them has been made huge: only what the container
// declares is read, so gigabytes after it cost nothing, and a container that declares more
// than a sane size is refused instead of read into memory.
#include "storage/ResourceFile.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

std::vector<kit::Resource> Resources()
{
	return {
		{0x4D494D53, 1, "BEOS:APP_SIG", {'x', '/', 'y', 0}},
		{0x49434F4E, 101, "BEOS:L:STD_ICON", std::vector<uint8_t>(1024, 0x2A)},
	};
}

struct TailCase {
	const char* name;
	uint64_t grownBy;  // zeros after the container, as a sparse hole
	uint32_t declaredSize;  // the first resource's size as its index says; 0: as written
	bool found;
};

void PrintTo(const TailCase& c, std::ostream* os)
{
	*os << c.name;
}

class ResourceTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(ResourceTailTest, ReadsOnlyWhatTheContainerDeclares)
{
	const TailCase& c = GetParam();
	TempFolder folder("morvax-tail");
	std::string path = folder / "Morvax.rsrc";
	std::vector<uint8_t> bytes = kit::WriteResourceFile(Resources());
	if (c.declaredSize != 0) {
		// The first index entry: its data's offset, then its size, after the file's magic.
		const size_t at = 4 + 0xC8 + 4;
		for (int i = 0; i < 4; i++)
			bytes[at + size_t(i)] = uint8_t(c.declaredSize >> (8 * i));
	}
	std::ofstream(path, std::ios::binary)
		.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	ASSERT_EQ(truncate(path.c_str(), off_t(bytes.size() + c.grownBy)), 0);

	std::vector<kit::Resource> found;
	std::string error;
	bool read = kit::ReadExecutableResources(path, &found, &error);
	EXPECT_EQ(read, c.found) << error;
	if (c.found) {
		ASSERT_EQ(found.size(), 2u);
		EXPECT_EQ(found[1].data, Resources()[1].data);
	}
}

INSTANTIATE_TEST_SUITE_P(Tails, ResourceTailTest,
	::testing::Values(TailCase{"AsWritten", 0, 0, true},
		TailCase{"MegabyteOfZerosAfterIt", 1 << 20, 0, true},
		TailCase{"FourGibibytesOfZerosAfterIt", uint64_t(4) << 30, 0, true},
		TailCase{"DeclaresMoreThanTheLimit", 128 << 20, 100 << 20, false},
		TailCase{"DeclaresMoreThanTheFileHolds", 0, 100 << 20, false}),
	[](const ::testing::TestParamInfo<TailCase>& item) { return item.param.name; });

// The program's own container lives in a section; a header that says the section is larger
// than the container must not make the reader take it all.
struct SectionCase {
	const char* name;
	uint64_t sectionSize;  // what the section header is made to say; 0: as linked
	uint32_t declaredSize;  // the first resource's size as its index says; 0: as written
	bool found;
};

void PrintTo(const SectionCase& c, std::ostream* os)
{
	*os << c.name;
}

// The file offset of the resource section's header, and of its data; 0 when there is none.
void FindSection(const std::vector<char>& elf, uint64_t* header, uint64_t* data)
{
	*header = *data = 0;
	Elf64_Ehdr eh;
	memcpy(&eh, elf.data(), sizeof(eh));
	Elf64_Shdr names;
	memcpy(&names, elf.data() + eh.e_shoff + eh.e_shstrndx * sizeof(Elf64_Shdr), sizeof(names));
	for (int i = 0; i < eh.e_shnum; i++) {
		uint64_t at = eh.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr);
		Elf64_Shdr sh;
		memcpy(&sh, elf.data() + at, sizeof(sh));
		if (strcmp(elf.data() + names.sh_offset + sh.sh_name, ".kit.resources") == 0) {
			*header = at;
			*data = sh.sh_offset;
		}
	}
}

class ResourceSectionSizeTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(ResourceSectionSizeTest, ReadsOnlyWhatTheContainerDeclares)
{
	const SectionCase& c = GetParam();
	TempFolder folder("morvax-section");
	std::string path = folder / "morvax";
	std::ifstream in(MORVAX_GAME, std::ios::binary);
	std::vector<char> elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	uint64_t header = 0;
	uint64_t data = 0;
	FindSection(elf, &header, &data);
	ASSERT_NE(header, 0u) << "the game carries its resources in a section";
	if (c.declaredSize != 0) {
		// The first index entry: its data's offset, then its size.
		const size_t at = size_t(data) + 0xC8 + 4;
		memcpy(elf.data() + at, &c.declaredSize, 4);
	}
	uint64_t grownTo = elf.size();
	if (c.sectionSize != 0) {
		Elf64_Shdr sh;
		memcpy(&sh, elf.data() + header, sizeof(sh));
		sh.sh_size = c.sectionSize;
		memcpy(elf.data() + header, &sh, sizeof(sh));
		// The file grows (a sparse hole) so the section still lies inside it.
		grownTo = std::max<uint64_t>(grownTo, data + c.sectionSize);
	}
	std::ofstream(path, std::ios::binary).write(elf.data(), std::streamsize(elf.size()));
	ASSERT_EQ(truncate(path.c_str(), off_t(grownTo)), 0);

	std::vector<kit::Resource> found;
	std::string error;
	EXPECT_EQ(kit::ReadExecutableResources(path, &found, &error), c.found) << error;
	if (c.found) {
		EXPECT_EQ(found.size(), 6u);
	}
}

INSTANTIATE_TEST_SUITE_P(Sections, ResourceSectionSizeTest,
	::testing::Values(SectionCase{"AsLinked", 0, 0, true},
		SectionCase{"HeaderSaysFourGibibytes", uint64_t(4) << 30, 0, true},
		SectionCase{"DeclaresMoreThanTheLimit", 128 << 20, 100 << 20, false}),
	[](const ::testing::TestParamInfo<SectionCase>& item) { return item.param.name; });

}  // namespace
