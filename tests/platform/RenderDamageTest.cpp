// Damage: how drawn rectangles merge and fold, copies of them (scaled or not), and the
// rasterizer's word on what it touched.
#include "render/Damage.h"
#include "render/FontEngine.h"
#include "render/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using kit::Damage;
using kit::IntRect;
using kit::Surface;

IntRect R(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
	return IntRect{left, top, right, bottom};
}

std::string Describe(const std::vector<IntRect>& rects)
{
	std::string text;
	for (const IntRect& r : rects) {
		text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-("
			+ std::to_string(r.right) + "," + std::to_string(r.bottom) + ") ";
	}
	return text;
}

// Order does not matter; the rectangles held do.
std::vector<IntRect> Sorted(std::vector<IntRect> rects)
{
	std::sort(rects.begin(), rects.end(), [](const IntRect& a, const IntRect& b) {
		return std::tie(a.top, a.left, a.bottom, a.right)
			< std::tie(b.top, b.left, b.bottom, b.right);
	});
	return rects;
}

struct DamageCase {
	const char* name;
	std::vector<IntRect> added;
	std::vector<IntRect> held;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
	*os << c.name;
}

class DamageCases : public testing::TestWithParam<DamageCase> {};

// A 321 x 321 window, as the game's.
TEST_P(DamageCases, HoldsTheMergedRectangles)
{
	const DamageCase& c = GetParam();
	Damage damage(R(0, 0, 320, 320));
	for (const IntRect& rect : c.added)
		damage.Add(rect);
	EXPECT_EQ(Sorted(damage.Rects()), Sorted(c.held)) << Describe(damage.Rects());
	// Whatever was added is covered, and no two held rectangles overlap.
	for (const IntRect& rect : c.added) {
		const IntRect inside = rect.Intersect(damage.Bounds());
		for (int32_t y = inside.top; y <= inside.bottom; y++) {
			for (int32_t x = inside.left; x <= inside.right; x++) {
				ASSERT_TRUE(std::any_of(damage.Rects().begin(), damage.Rects().end(),
					[&](const IntRect& held) { return held.Contains(x, y); }))
					<< x << "," << y;
			}
		}
	}
	for (size_t i = 0; i < damage.Rects().size(); i++) {
		for (size_t j = i + 1; j < damage.Rects().size(); j++)
			EXPECT_TRUE(damage.Rects()[i].Intersect(damage.Rects()[j]).IsEmpty());
	}
}

std::vector<IntRect> Cells(int count)
{
	// Cells of 20 pixels two apart, so that none meets another.
	std::vector<IntRect> cells;
	for (int i = 0; i < count; i++)
		cells.push_back(R(i * 40, 20, i * 40 + 19, 39));
	return cells;
}

INSTANTIATE_TEST_SUITE_P(Table, DamageCases,
	testing::Values(DamageCase{"Nothing", {}, {}},
		DamageCase{"One", {R(20, 20, 39, 39)}, {R(20, 20, 39, 39)}},
		DamageCase{"EmptyIgnored", {R(5, 5, 4, 9)}, {}},
		DamageCase{"Overlapping", {R(0, 0, 19, 19), R(10, 10, 29, 29)}, {R(0, 0, 29, 29)}},
		DamageCase{"Contained", {R(0, 0, 99, 99), R(10, 10, 20, 20)}, {R(0, 0, 99, 99)}},
		// Merging two makes a box that now meets a third.
		DamageCase{"ChainOfMerges", {R(0, 0, 9, 9), R(30, 30, 39, 39), R(5, 5, 34, 34)},
			{R(0, 0, 39, 39)}},
		// Side by side along a whole edge: one rectangle, no pixel more.
		DamageCase{"AdjacentSameRows", {R(0, 20, 19, 39), R(20, 20, 39, 39)}, {R(0, 20, 39, 39)}},
		DamageCase{"AdjacentSameColumns", {R(0, 20, 19, 39), R(0, 40, 19, 59)}, {R(0, 20, 19, 59)}},
		// Touching at a corner or along part of an edge: merging would add pixels.
		DamageCase{"AdjacentCorner", {R(0, 0, 9, 9), R(10, 10, 19, 19)},
			{R(0, 0, 9, 9), R(10, 10, 19, 19)}},
		DamageCase{
			"AdjacentOffset", {R(0, 0, 9, 9), R(10, 5, 19, 14)}, {R(0, 0, 9, 9), R(10, 5, 19, 14)}},
		DamageCase{"ApartStaySeparate", {R(0, 0, 9, 9), R(100, 100, 109, 109)},
			{R(0, 0, 9, 9), R(100, 100, 109, 109)}},
		DamageCase{"ManySmallUpToTheLimit", Cells(8), Cells(8)},
		// One more than the limit: all of them in one bounding box.
		DamageCase{"ManySmallFolded", Cells(9), {R(0, 20, 320, 39)}},
		DamageCase{"ClippedToTheWindow", {R(-50, -50, 10, 10), R(300, 310, 400, 900)},
			{R(0, 0, 10, 10), R(300, 310, 320, 320)}},
		DamageCase{"WhollyOutside", {R(321, 0, 400, 10), R(-9, -9, -1, -1)}, {}},
		DamageCase{"WholeWindow", {R(3, 3, 4, 4), R(0, 0, 320, 320)}, {R(0, 0, 320, 320)}}),
	[](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST(DamageTest, NewBoundsDropWhatWasHeldAndAllCoversThem)
{
	Damage damage(R(0, 0, 99, 99));
	damage.Add(R(0, 0, 9, 9));
	damage.SetBounds(R(0, 0, 49, 49));
	EXPECT_TRUE(damage.IsEmpty());
	damage.AddAll();
	EXPECT_EQ(damage.Rects(), std::vector<IntRect>{R(0, 0, 49, 49)});
	EXPECT_EQ(damage.Area(), 2500);
	Damage other(R(0, 0, 49, 49));
	other.Add(damage);
	EXPECT_EQ(other.Rects(), damage.Rects());
}

// A frame with a different value in every pixel, so that a misplaced copy shows.
Surface Numbered(int32_t width, int32_t height)
{
	Surface frame(width, height);
	for (int32_t y = 0; y < height; y++) {
		for (int32_t x = 0; x < width; x++)
			frame.SetPixel(x, y, 0x00000000u | uint32_t(y * 1000 + x));
	}
	return frame;
}

struct ScaleCase {
	int32_t scale;
	IntRect rect;
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
	*os << "scale " << c.scale;
}

class ScaleCases : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleCases, CopiesBlocksOfTheRectangleAndNothingElse)
{
	const ScaleCase& c = GetParam();
	const Surface frame = Numbered(37, 23);
	const int32_t width = frame.Width() * c.scale;
	const int32_t height = frame.Height() * c.scale;
	// Rows padded past the scaled width, as a window surface's pitch may be.
	const size_t rowPixels = size_t(width) + 5;
	constexpr uint32_t kUntouched = 0x12345678;
	std::vector<uint32_t> screen(rowPixels * size_t(height), kUntouched);
	kit::CopyScaled(frame, c.rect, c.scale, screen.data(), rowPixels * sizeof(uint32_t));

	const IntRect inside = c.rect.Intersect(frame.Bounds());
	const IntRect scaled = kit::ScaleUp(inside, c.scale);
	if (!inside.IsEmpty()) {
		EXPECT_EQ(scaled.Width(), inside.Width() * c.scale);
		EXPECT_EQ(scaled.left, inside.left * c.scale);
		EXPECT_EQ(scaled.bottom, inside.bottom * c.scale + c.scale - 1);
	}
	for (int32_t y = 0; y < height; y++) {
		for (int32_t x = 0; x < int32_t(rowPixels); x++) {
			const uint32_t got = screen[size_t(y) * rowPixels + size_t(x)];
			const uint32_t want = scaled.Contains(x, y)
				? (frame.Pixel(x / c.scale, y / c.scale) | 0xff000000u)
				: kUntouched;
			ASSERT_EQ(got, want) << "screen " << x << "," << y;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Table, ScaleCases,
	testing::Values(ScaleCase{1, R(0, 0, 36, 22)}, ScaleCase{1, R(5, 3, 9, 4)},
		ScaleCase{2, R(0, 0, 36, 22)}, ScaleCase{2, R(20, 10, 36, 22)},
		ScaleCase{2, R(-4, -4, 2, 2)}, ScaleCase{3, R(1, 1, 1, 1)}, ScaleCase{3, R(30, 0, 80, 40)},
		ScaleCase{3, R(40, 0, 50, 10)}),
	[](const testing::TestParamInfo<ScaleCase>& param) {
		const ScaleCase& c = param.param;
		auto n = [](int32_t v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
		return "Scale" + std::to_string(c.scale) + "_" + n(c.rect.left) + "_" + n(c.rect.top) + "_"
			+ n(c.rect.right) + "_" + n(c.rect.bottom);
	});

// A hand-over's copy of an area between buffers of rows: whole rows of both go as one block,
// anything else row by row, and nothing outside the area is touched either way.
struct AreaCase {
	const char* name;
	size_t toPitch;
	IntRect area;
};

void PrintTo(const AreaCase& c, std::ostream* os)
{
	*os << c.name;
}

class AreaCases : public testing::TestWithParam<AreaCase> {};

TEST_P(AreaCases, CopiesTheAreaAndNothingElse)
{
	const AreaCase& c = GetParam();
	const Surface frame = Numbered(37, 23);
	constexpr uint32_t kUntouched = 0x12345678;
	std::vector<uint32_t> screen(c.toPitch * size_t(frame.Height()), kUntouched);
	kit::CopyArea(screen.data(), c.toPitch, frame.Data(), size_t(frame.Width()), c.area);
	for (int32_t y = 0; y < frame.Height(); y++) {
		for (int32_t x = 0; x < int32_t(c.toPitch); x++) {
			const uint32_t got = screen[size_t(y) * c.toPitch + size_t(x)];
			const uint32_t want = c.area.Contains(x, y) ? frame.Pixel(x, y) : kUntouched;
			ASSERT_EQ(got, want) << "screen " << x << "," << y;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Table, AreaCases,
	testing::Values(AreaCase{"WholeRowsOfBoth", 37, R(0, 4, 36, 19)},
		AreaCase{"WholeFrameRowsIntoWiderRows", 41, R(0, 4, 36, 19)},
		AreaCase{"PartOfTheRows", 37, R(1, 4, 36, 19)}, AreaCase{"OneRow", 37, R(0, 22, 36, 22)},
		AreaCase{"InsideRows", 41, R(5, 3, 9, 4)}, AreaCase{"Empty", 37, IntRect{}}),
	[](const testing::TestParamInfo<AreaCase>& param) { return param.param.name; });

// Every pixel a primitive changed lies in the rectangle it reports: a window that trusted a
// short report would leave stale pixels on the screen.
struct TouchCase {
	const char* name;
	std::function<IntRect(const kit::Canvas&)> draw;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TouchCase& c, std::ostream* os)
{
	*os << c.name;
}

class TouchCases : public testing::TestWithParam<TouchCase> {};

TEST_P(TouchCases, ReportedRectangleHoldsEveryChangedPixel)
{
	Surface surface(120, 90, 0xffffffff);
	// A view at (10, 15) clipped to (10, 15)-(99, 74).
	kit::Canvas canvas{&surface, 10, 15, R(10, 15, 99, 74)};
	const Surface before = surface;
	const IntRect reported = GetParam().draw(canvas);
	int changed = 0;
	for (int32_t y = 0; y < surface.Height(); y++) {
		for (int32_t x = 0; x < surface.Width(); x++) {
			if (surface.Pixel(x, y) == before.Pixel(x, y))
				continue;
			changed++;
			ASSERT_TRUE(reported.Contains(x, y))
				<< x << "," << y << " outside " << Describe({reported});
		}
	}
	EXPECT_GT(changed, 0);
	EXPECT_TRUE(reported.Intersect(canvas.clip) == reported) << "beyond the clip";
}

INSTANTIATE_TEST_SUITE_P(Table, TouchCases,
	testing::Values(
		TouchCase{"FillRect",
			[](const kit::Canvas& c) { return kit::FillRect(c, 2, 3, 21.4f, 22.6f, 0xff102030); }},
		TouchCase{"FillRectClipped",
			[](const kit::Canvas& c) { return kit::FillRect(c, -40, -40, 400, 10, 0xff102030); }},
		TouchCase{"StrokeRect",
			[](const kit::Canvas& c) { return kit::StrokeRect(c, 5, 5, 60, 40, 0xff102030); }},
		TouchCase{"StrokeLineSteep",
			[](const kit::Canvas& c) { return kit::StrokeLine(c, 70, -5, 60, 80, 0xff102030); }},
		TouchCase{"StrokeLineFlat",
			[](const kit::Canvas& c) { return kit::StrokeLine(c, 3, 9, 50, 9, 0xff102030); }},
		TouchCase{"FillEllipse",
			[](const kit::Canvas& c) { return kit::FillEllipse(c, 30, 30, 9.5f, 6, 0xff102030); }},
		TouchCase{"StrokeEllipseClipped",
			[](const kit::Canvas& c) { return kit::StrokeEllipse(c, 85, 55, 20, 20, 0xff102030); }},
		TouchCase{"BlendMask",
			[](const kit::Canvas& c) {
				static const uint8_t mask[6] = {0, 128, 255, 255, 1, 0};
				return kit::BlendMask(c, 88, 58, mask, 3, 2, 3, 0xff102030);
			}}),
	[](const testing::TestParamInfo<TouchCase>& param) { return std::string(param.param.name); });

TEST(DamageTest, NothingDrawnReportsNothing)
{
	Surface surface(40, 40, 0xffffffff);
	kit::Canvas canvas{&surface, 0, 0, R(0, 0, 39, 39)};
	EXPECT_TRUE(kit::FillRect(canvas, 50, 50, 60, 60, 0xff000000).IsEmpty());
	EXPECT_TRUE(kit::StrokeLine(canvas, -9, -9, -1, -5, 0xff000000).IsEmpty());
	EXPECT_TRUE(kit::FillEllipse(canvas, 10, 10, -1, 4, 0xff000000).IsEmpty());
	kit::Canvas clipped{&surface, 0, 0, IntRect{}};
	EXPECT_TRUE(kit::FillRect(clipped, 0, 0, 10, 10, 0xff000000).IsEmpty());
}

}  // namespace
