// The web display's picture for the canvas: what a frame's damage hands over (the damage, clipped
// to the picture) and that the picture then matches the frame there and only there.
#include "web/CanvasFrame.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kit {
namespace {

constexpr uint32_t kWhite = 0xffffffffu;

std::string Describe(const std::vector<IntRect>& rects)
{
	std::ostringstream out;
	for (const IntRect& r : rects)
		out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ") ";
	return out.str();
}

// The canvas's bytes of a pixel, as the page reads them.
void ExpectBytes(uint32_t canvasWord, uint8_t r, uint8_t g, uint8_t b)
{
	const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&canvasWord);
	EXPECT_EQ(bytes[0], r);
	EXPECT_EQ(bytes[1], g);
	EXPECT_EQ(bytes[2], b);
	EXPECT_EQ(bytes[3], 255);
}

TEST(WebCanvasFrame, PixelsAreInTheCanvasByteOrderAndOpaque)
{
	ExpectBytes(CanvasPixel(PackColor(0x12, 0x34, 0x56)), 0x12, 0x34, 0x56);
	// The frame's alpha is not the canvas's: the page shows the window opaque.
	ExpectBytes(CanvasPixel(PackColor(0xfe, 0x01, 0x80, 0)), 0xfe, 0x01, 0x80);
	CanvasFrame frame(3, 2);
	ExpectBytes(frame.Row(1)[2], 255, 255, 255);
}

struct TakeCase {
	const char* name;
	std::vector<std::pair<int32_t, int32_t>> changed;  // pixels the new frame paints red
	std::vector<IntRect> damage;
	std::vector<IntRect> handed;
};

void PrintTo(const TakeCase& c, std::ostream* os)
{
	*os << c.name;
}

const IntRect kAll{0, 0, 39, 29};

const TakeCase kTakeCases[] = {
	// The damage is the record of change: what it covers is converted, changed or not.
	{"NothingChanged", {}, {kAll}, {kAll}},
	{"OnePixel", {{7, 5}}, {{7, 5, 7, 5}}, {{7, 5, 7, 5}}},
	// The two-pixel steps of the conversion must not skip either end of a row.
	{"FirstAndLastColumn", {{0, 3}, {39, 3}}, {kAll}, {kAll}},
	{"OddEdgesOfTheDamage", {{3, 1}, {9, 1}}, {{3, 0, 9, 2}}, {{3, 0, 9, 2}}},
	{"OneColumnDamage", {{4, 2}, {4, 3}}, {{4, 0, 4, 9}}, {{4, 0, 4, 9}}},
	// What changed outside the damage is not looked at.
	{"OutsideTheDamage", {{20, 20}, {1, 1}}, {{0, 0, 9, 9}}, {{0, 0, 9, 9}}},
	{"DamageBeyondTheEdges", {{39, 29}}, {{30, 25, 90, 80}}, {{30, 25, 39, 29}}},
	{"EachDamageRectangleOnItsOwn", {{1, 1}, {30, 1}}, {{0, 0, 9, 9}, {25, 0, 39, 9}},
		{{0, 0, 9, 9}, {25, 0, 39, 9}}},
	{"EmptyDamage", {{1, 1}}, {IntRect{}}, {}},
	{"DamageOutsideThePicture", {{1, 1}}, {{50, 40, 60, 50}}, {}},
};

class WebCanvasFrameTake : public ::testing::TestWithParam<TakeCase> {};

TEST_P(WebCanvasFrameTake, ConvertsWhatTheDamageCovers)
{
	const TakeCase& c = GetParam();
	Surface frame(40, 30, kWhite);
	CanvasFrame picture(40, 30);
	for (auto [x, y] : c.changed)
		frame.SetPixel(x, y, PackColor(255, 0, 0));
	std::vector<IntRect> handed = picture.Take(frame, c.damage);
	EXPECT_EQ(Describe(handed), Describe(c.handed));
	// Inside the damage the picture is the frame's; outside it is what it was.
	for (auto [x, y] : c.changed) {
		bool inside = false;
		for (const IntRect& d : c.damage)
			inside = inside || d.Contains(x, y);
		EXPECT_EQ(picture.Row(y)[x], CanvasPixel(inside ? PackColor(255, 0, 0) : kWhite))
			<< "at " << x << ", " << y;
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, WebCanvasFrameTake, ::testing::ValuesIn(kTakeCases),
	[](const ::testing::TestParamInfo<TakeCase>& test) { return std::string(test.param.name); });

// Random frames and damage, checked against the plain definition: every pixel that differed
// inside the damage lies in a rectangle handed over, every rectangle lies inside the damage,
// and afterwards the picture equals the frame wherever the damage reached.
TEST(WebCanvasFrame, RandomFramesHandOverEveryChangedPixel)
{
	std::mt19937 random(20261222);
	const int32_t width = 53;
	const int32_t height = 37;
	Surface frame(width, height, kWhite);
	CanvasFrame picture(width, height);
	Surface shown(width, height, kWhite);  // what the picture should hold, as a frame
	for (int round = 0; round < 200; round++) {
		Surface next = frame;
		int changes = int(random() % 12);
		for (int i = 0; i < changes; i++) {
			int32_t x = int32_t(random() % width);
			int32_t y = int32_t(random() % height);
			next.SetPixel(x, y, PackColor(uint8_t(random()), uint8_t(random()), uint8_t(random())));
		}
		std::vector<IntRect> damage;
		int rects = 1 + int(random() % 3);
		for (int i = 0; i < rects; i++) {
			int32_t l = int32_t(random() % width) - 4;
			int32_t t = int32_t(random() % height) - 4;
			damage.push_back(
				IntRect{l, t, l + int32_t(random() % width), t + int32_t(random() % height)});
		}
		std::vector<IntRect> handed = picture.Take(next, damage);
		for (const IntRect& h : handed) {
			bool within = false;
			for (const IntRect& d : damage)
				within = within || (h.Intersect(d) == h);
			ASSERT_TRUE(within) << "round " << round << ": " << Describe({h}) << "outside "
								<< Describe(damage);
		}
		for (int32_t y = 0; y < height; y++) {
			for (int32_t x = 0; x < width; x++) {
				bool damaged = false;
				for (const IntRect& d : damage)
					damaged = damaged || d.Contains(x, y);
				if (!damaged)
					continue;
				if (CanvasPixel(next.Pixel(x, y)) != CanvasPixel(shown.Pixel(x, y))) {
					bool covered = false;
					for (const IntRect& h : handed)
						covered = covered || h.Contains(x, y);
					ASSERT_TRUE(covered) << "round " << round << ": (" << x << ", " << y
										 << ") changed but was not handed over";
				}
				shown.SetPixel(x, y, next.Pixel(x, y));
				ASSERT_EQ(picture.Row(y)[x], CanvasPixel(next.Pixel(x, y)))
					<< "round " << round << " at (" << x << ", " << y << ")";
			}
		}
		frame = next;
	}
}

TEST(WebCanvasFrame, TakeAllFollowsTheFramesSize)
{
	Surface frame(7, 5, PackColor(1, 2, 3));
	CanvasFrame picture(3, 3);
	// A frame of another size is not compared with the old picture.
	EXPECT_TRUE(picture.Take(frame, {frame.Bounds()}).empty());
	picture.TakeAll(frame);
	EXPECT_EQ(picture.Width(), 7);
	EXPECT_EQ(picture.Height(), 5);
	ExpectBytes(picture.Row(4)[6], 1, 2, 3);
}

}  // namespace
}  // namespace kit
