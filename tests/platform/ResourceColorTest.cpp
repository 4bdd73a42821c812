// The platform's 8-bit colour map and icons converted through it.
#include "storage/ColorMap.h"
#include "storage/ResourceFile.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

uint32_t
Rgb(int r, int g, int b)
{
	return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

TEST(ResourceColor, RampsAndFixedEntries)
{
	for (int i = 0; i < 32; i++)
		EXPECT_EQ(kit::SystemColor(uint8_t(i)), Rgb(8 * i, 8 * i, 8 * i)) << i;
	const int blue[10] = {255, 229, 204, 179, 154, 129, 105, 80, 55, 30};
	const int ramp[10] = {255, 228, 203, 178, 153, 128, 105, 80, 55, 30};
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(kit::SystemColor(uint8_t(32 + i)), Rgb(0, 0, blue[i])) << i;
		EXPECT_EQ(kit::SystemColor(uint8_t(42 + i)), Rgb(ramp[i], 0, 0)) << i;
		EXPECT_EQ(kit::SystemColor(uint8_t(52 + i)), Rgb(0, ramp[i], 0)) << i;
	}
	const struct {
		int index;
		uint32_t color;
	} fixed[] = {
		{62, Rgb(0, 152, 51)}, {63, Rgb(255, 255, 255)},
		{64, Rgb(203, 255, 255)}, {88, Rgb(255, 152, 255)}, {94, Rgb(0, 102, 255)},
		{96, Rgb(203, 203, 255)}, {127, Rgb(0, 102, 102)},
		{152, Rgb(230, 134, 0)}, {153, Rgb(255, 51, 203)}, {159, Rgb(0, 102, 0)},
		{184, Rgb(255, 0, 255)}, {189, Rgb(255, 175, 19)}, {191, Rgb(0, 51, 203)},
		{216, Rgb(255, 203, 102)}, {223, Rgb(0, 51, 0)},
		{224, Rgb(203, 0, 255)}, {229, Rgb(255, 227, 70)}, {230, Rgb(152, 0, 255)},
		{248, Rgb(255, 203, 51)}, {249, Rgb(255, 203, 0)}, {250, Rgb(255, 255, 0)},
		{254, Rgb(255, 255, 203)},
		// The transparent entry: white with no alpha.
		{255, 0x00FFFFFFu},
	};
	for (const auto& f : fixed)
		EXPECT_EQ(kit::SystemColor(uint8_t(f.index)), f.color) << f.index;
}

TEST(ResourceColor, WholeMapCountsAsDocumented)
{
	std::set<uint32_t> greys, cube;
	int opaque = 0;
	const std::set<int> levels = {0, 51, 102, 152, 203, 255};
	for (int i = 0; i < 256; i++) {
		uint32_t c = kit::SystemColor(uint8_t(i));
		int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
		opaque += (c >> 24) == 0xFF;
		if (r == g && g == b)
			greys.insert(c & 0xFFFFFF);
		if (levels.count(r) && levels.count(g) && levels.count(b))
			cube.insert(c & 0xFFFFFF);
	}
	EXPECT_EQ(opaque, 255);
	EXPECT_EQ(greys.size(), 36u);
	// 196 of the 216 colours over the six levels are in the map.
	EXPECT_EQ(cube.size(), 196u);
}

TEST(ResourceColor, IconPixelsGoThroughTheMap)
{
	const std::vector<uint8_t> icon = {255, 0, 63, 35, 44, 255};
	const std::vector<uint32_t> expected = {0x00FFFFFFu, Rgb(0, 0, 0), Rgb(255, 255, 255),
		Rgb(0, 0, 179), Rgb(203, 0, 0), 0x00FFFFFFu};
	EXPECT_EQ(kit::IconToArgb(icon), expected);
}

}  // namespace
