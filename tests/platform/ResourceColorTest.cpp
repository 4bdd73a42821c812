// The platform's 8-bit colour map, checked against known entries and the identities the whole
// map keeps, and icons converted through it.
#include "storage/ColorMap.h"
#include "storage/ResourceFile.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

uint32_t Rgb(int r, int g, int b)
{
	return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

struct Channels {
	int r;
	int g;
	int b;
	bool operator<(const Channels& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

Channels ChannelsOf(int index)
{
	uint32_t c = kit::SystemColor(uint8_t(index));
	return Channels{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

// Entries as the platform's documentation of its colour map lists them: greys at a few steps
// (the identities below pin the rest), every step of the three colour ramps, the first and
// last entries of each block of the cube and of its tail, the three colours that sit outside
// the cube, white and the transparent entry.
TEST(ResourceColor, KnownEntries)
{
	const struct {
		int index;
		uint32_t color;
	} known[] = {
		// The grey ramp.
		{0, Rgb(0, 0, 0)},
		{1, Rgb(8, 8, 8)},
		{16, Rgb(128, 128, 128)},
		{19, Rgb(152, 152, 152)},
		{31, Rgb(248, 248, 248)},
		// The blue, red and green ramps, every step; blue rounds differently from the others.
		{32, Rgb(0, 0, 255)},
		{33, Rgb(0, 0, 229)},
		{34, Rgb(0, 0, 204)},
		{35, Rgb(0, 0, 179)},
		{36, Rgb(0, 0, 154)},
		{37, Rgb(0, 0, 129)},
		{38, Rgb(0, 0, 105)},
		{39, Rgb(0, 0, 80)},
		{40, Rgb(0, 0, 55)},
		{41, Rgb(0, 0, 30)},
		{42, Rgb(255, 0, 0)},
		{43, Rgb(228, 0, 0)},
		{44, Rgb(203, 0, 0)},
		{45, Rgb(178, 0, 0)},
		{46, Rgb(153, 0, 0)},
		{47, Rgb(128, 0, 0)},
		{48, Rgb(105, 0, 0)},
		{49, Rgb(80, 0, 0)},
		{50, Rgb(55, 0, 0)},
		{51, Rgb(30, 0, 0)},
		{52, Rgb(0, 255, 0)},
		{53, Rgb(0, 228, 0)},
		{54, Rgb(0, 203, 0)},
		{55, Rgb(0, 178, 0)},
		{56, Rgb(0, 153, 0)},
		{57, Rgb(0, 128, 0)},
		{58, Rgb(0, 105, 0)},
		{59, Rgb(0, 80, 0)},
		{60, Rgb(0, 55, 0)},
		{61, Rgb(0, 30, 0)},
		{62, Rgb(0, 152, 51)},
		{63, Rgb(255, 255, 255)},
		// Green 255.
		{64, Rgb(203, 255, 255)},
		{69, Rgb(203, 255, 0)},
		{70, Rgb(152, 255, 255)},
		{87, Rgb(51, 255, 0)},
		{88, Rgb(255, 152, 255)},
		{93, Rgb(255, 152, 0)},
		{94, Rgb(0, 102, 255)},
		{95, Rgb(0, 102, 203)},
		// Green 203.
		{96, Rgb(203, 203, 255)},
		{119, Rgb(51, 203, 0)},
		{120, Rgb(255, 102, 255)},
		{125, Rgb(255, 102, 0)},
		{126, Rgb(0, 102, 152)},
		{127, Rgb(0, 102, 102)},
		// Green 152.
		{128, Rgb(203, 152, 255)},
		{151, Rgb(51, 152, 0)},
		{152, Rgb(230, 134, 0)},
		{153, Rgb(255, 51, 203)},
		{157, Rgb(255, 51, 0)},
		{158, Rgb(0, 102, 51)},
		{159, Rgb(0, 102, 0)},
		// Green 102.
		{160, Rgb(203, 102, 255)},
		{183, Rgb(51, 102, 0)},
		{184, Rgb(255, 0, 255)},
		{188, Rgb(255, 0, 51)},
		{189, Rgb(255, 175, 19)},
		{190, Rgb(0, 51, 255)},
		{191, Rgb(0, 51, 203)},
		// Green 51.
		{192, Rgb(203, 51, 255)},
		{215, Rgb(51, 51, 0)},
		{216, Rgb(255, 203, 102)},
		{219, Rgb(255, 203, 255)},
		{220, Rgb(0, 51, 152)},
		{223, Rgb(0, 51, 0)},
		// Green 0: (203, 0, 0) is in the red ramp already, a colour of its own takes its place.
		{224, Rgb(203, 0, 255)},
		{228, Rgb(203, 0, 51)},
		{229, Rgb(255, 227, 70)},
		{230, Rgb(152, 0, 255)},
		{247, Rgb(51, 0, 0)},
		{248, Rgb(255, 203, 51)},
		{249, Rgb(255, 203, 0)},
		{250, Rgb(255, 255, 0)},
		{254, Rgb(255, 255, 203)},
		// The transparent entry: white with no alpha.
		{255, 0x00FFFFFFu},
	};
	for (const auto& k : known)
		EXPECT_EQ(kit::SystemColor(uint8_t(k.index)), k.color) << "entry " << k.index;
}

// What holds of every entry of a run, not of the few listed above.
TEST(ResourceColor, RampsRunEvenlyInOneChannel)
{
	for (int i = 1; i < 32; i++) {
		Channels a = ChannelsOf(i - 1);
		Channels b = ChannelsOf(i);
		EXPECT_TRUE(b.r == b.g && b.g == b.b) << "entry " << i << " is not grey";
		EXPECT_EQ(b.r - a.r, 8) << "entry " << i;
	}
	// Blue from 32, red from 42, green from 52: ten steps down from full, the other two
	// channels dark.
	for (int first : {32, 42, 52}) {
		SCOPED_TRACE("ramp from " + std::to_string(first));
		auto level = [first](int i) {
			Channels c = ChannelsOf(i);
			if (first == 32)
				return std::pair{c.b, c.r + c.g};
			if (first == 42)
				return std::pair{c.r, c.g + c.b};
			return std::pair{c.g, c.r + c.b};
		};
		EXPECT_EQ(level(first).first, 255);
		for (int i = first; i < first + 10; i++) {
			EXPECT_EQ(level(i).second, 0) << "entry " << i;
			if (i > first) {
				EXPECT_LT(level(i).first, level(i - 1).first) << "entry " << i;
			}
		}
	}
	// Red and green go down alike; blue stays within one of them.
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(ChannelsOf(42 + i).r, ChannelsOf(52 + i).g) << "step " << i;
		EXPECT_LE(std::abs(ChannelsOf(32 + i).b - ChannelsOf(42 + i).r), 1) << "step " << i;
	}
}

TEST(ResourceColor, WholeMapCountsAsDocumented)
{
	std::set<uint32_t> greys;
	std::set<Channels> cube;
	std::map<Channels, int> seen;
	int opaque = 0;
	const std::set<int> levels = {0, 51, 102, 152, 203, 255};
	auto onLevels = [&](const Channels& c) {
		return levels.count(c.r) && levels.count(c.g) && levels.count(c.b);
	};
	for (int i = 0; i < 256; i++) {
		uint32_t color = kit::SystemColor(uint8_t(i));
		Channels c = ChannelsOf(i);
		opaque += (color >> 24) == 0xFF;
		seen[c]++;
		if (c.r == c.g && c.g == c.b)
			greys.insert(color & 0xFFFFFF);
		if (onLevels(c))
			cube.insert(c);
	}
	EXPECT_EQ(opaque, 255);
	EXPECT_EQ(greys.size(), 36u);
	// 196 of the 216 colours over the six levels are in the map.
	EXPECT_EQ(cube.size(), 196u);
	// Only (152, 152, 152), in the grey ramp and the cube, and white, as entry 63 and as the
	// transparent entry, come twice; every other colour once.
	for (const auto& [c, count] : seen) {
		bool twice =
			(c.r == 152 && c.g == 152 && c.b == 152) || (c.r == 255 && c.g == 255 && c.b == 255);
		EXPECT_EQ(count, twice ? 2 : 1) << c.r << ", " << c.g << ", " << c.b;
	}
	// Past the ramps every entry is on the six levels but three.
	int offLevels = 0;
	for (int i = 64; i < 255; i++)
		offLevels += !onLevels(ChannelsOf(i));
	EXPECT_EQ(offLevels, 3);
}

TEST(ResourceColor, IconPixelsGoThroughTheMap)
{
	const std::vector<uint8_t> icon = {255, 0, 63, 35, 44, 255};
	const std::vector<uint32_t> expected = {
		0x00FFFFFFu, Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(0, 0, 179), Rgb(203, 0, 0), 0x00FFFFFFu};
	EXPECT_EQ(kit::IconToArgb(icon), expected);
}

}  // namespace
