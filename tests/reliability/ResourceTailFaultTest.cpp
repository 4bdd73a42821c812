// A program's resources when the file behind them has been made huge: only what the container
// declares is read, so gigabytes after it cost nothing, and a container that declares more
// than a sane size is refused instead of read into memory.
#include "storage/ResourceFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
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

}  // namespace
