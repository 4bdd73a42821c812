// Exact pixels and identities of the rasterizer's primitives on tiny surfaces.
#include "render/PngWriter.h"
#include "render/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {

// Draws shapes on small white boards and reads back which pixels are no longer white, as sorted
// sets that compare with ==. Exact cases hold these against sets built by Box and Ring or written
// out by hand; the other tests check rules such as symmetry, closed outlines and staying inside
// the clip. LinePixels and EllipsePixels start from a fresh board on each call, so their results
// can be compared with one another. Mask blending is checked by colour values instead, since
// coverage mixes colours.
constexpr uint32_t kWhite = 0xffffffff;
// Must differ from kWhite, or Painted would miss what is drawn with it.
constexpr uint32_t kInk = 0xff102030;

using Pixel = std::pair<int32_t, int32_t>;
using PixelSet = std::set<Pixel>;

// The canvas points at the surface beside it, so a copied Board would go on drawing into the
// surface of the first. Clip and origin may be changed after construction, before drawing.
struct Board {
	Surface surface;
	Canvas canvas;

	explicit Board(int32_t width = 10, int32_t height = 10) : surface(width, height, kWhite)
	{
		canvas.surface = &surface;
		canvas.clip = surface.Bounds();
	}

	// Tells only whether a pixel differs from white: one painted twice counts once, and one
	// painted white not at all.
	PixelSet Painted() const
	{
		PixelSet painted;
		for (int32_t y = 0; y < surface.Height(); y++)
			for (int32_t x = 0; x < surface.Width(); x++)
				if (surface.Pixel(x, y) != kWhite)
					painted.insert({x, y});
		return painted;
	}

	// Rows of '#' (painted) and '.', for failure messages.
	std::string Picture() const
	{
		// Starts on a new line so that the rows stand under each other after the name of the case.
		std::string text = "\n";
		for (int32_t y = 0; y < surface.Height(); y++) {
			for (int32_t x = 0; x < surface.Width(); x++)
				text += surface.Pixel(x, y) != kWhite ? '#' : '.';
			text += '\n';
		}
		return text;
	}
};

// Both ends are included: Box(2, 2, 4, 3) has 3 x 2 = 6 pixels. Ends the wrong way round give an
// empty set.
PixelSet Box(int32_t l, int32_t t, int32_t r, int32_t b)
{
	PixelSet pixels;
	for (int32_t y = t; y <= b; y++)
		for (int32_t x = l; x <= r; x++)
			pixels.insert({x, y});
	return pixels;
}

// Keeps the pixels of the box that lie on a side: Ring(2, 2, 5, 5) has 16 - 4 = 12. A box one or
// two pixels thick is kept whole.
PixelSet Ring(int32_t l, int32_t t, int32_t r, int32_t b)
{
	PixelSet pixels;
	for (const Pixel& p : Box(l, t, r, b))
		if (p.first == l || p.first == r || p.second == t || p.second == b)
			pixels.insert(p);
	return pixels;
}

// The corners are given to the canvas, which adds its origin; the expected pixels are those of the
// surface.
struct RectCase {
	const char* name;
	float l, t, r, b;
	int32_t originX, originY;
	PixelSet expected;
};

TEST(RenderRasterizer, FillRectCoversEdgesIncluded)
{
	// Halves round up: 1.5 becomes 2 and 3.5 becomes 4, while 1.4 gives 1 and 3.49 gives 3. With
	// the origin at (3, 4), the corners (0, 0) and (1, 2) land on (3, 4) and (4, 6).
	const std::vector<RectCase> cases = {
		{"3 x 2 area", 2, 2, 4, 3, 0, 0, Box(2, 2, 4, 3)},
		{"one pixel", 3, 3, 3, 3, 0, 0, Box(3, 3, 3, 3)},
		{"rounds to pixel centres", 1.4f, 1.5f, 3.5f, 3.49f, 0, 0, Box(1, 2, 4, 3)},
		{"inverted draws nothing", 4, 2, 2, 3, 0, 0, {}},
		{"negative corner clipped", -3, -3, 1, 1, 0, 0, Box(0, 0, 1, 1)},
		{"beyond the surface clipped", 8, 8, 40, 40, 0, 0, Box(8, 8, 9, 9)},
		{"fully outside", 20, 20, 30, 30, 0, 0, {}},
		{"view origin moves it", 0, 0, 1, 2, 3, 4, Box(3, 4, 4, 6)},
	};
	for (const RectCase& c : cases) {
		Board board;
		board.canvas.originX = c.originX;
		board.canvas.originY = c.originY;
		FillRect(board.canvas, c.l, c.t, c.r, c.b, kInk);
		EXPECT_EQ(board.Painted(), c.expected) << c.name << board.Picture();
	}
	// The identity: a rectangle's pixel count is its area, (r - l + 1) x (b - t + 1).
	Board board(40, 30);
	// 30 - 5 + 1 = 26 columns and 21 - 7 + 1 = 15 rows. The far corner is checked as well, since a
	// shifted rectangle would have the same count.
	FillRect(board.canvas, 5, 7, 30, 21, kInk);
	EXPECT_EQ(board.Painted().size(), size_t(26 * 15));
	EXPECT_EQ(board.surface.Pixel(30, 21), kInk);
}

TEST(RenderRasterizer, StrokeRectIsTheRingOfTheFill)
{
	const std::vector<RectCase> cases = {
		{"4 x 4 ring", 2, 2, 5, 5, 0, 0, Ring(2, 2, 5, 5)},
		{"one row", 2, 2, 6, 2, 0, 0, Box(2, 2, 6, 2)},
		{"one column", 4, 1, 4, 7, 0, 0, Box(4, 1, 4, 7)},
		{"2 x 2 is solid", 1, 1, 2, 2, 0, 0, Box(1, 1, 2, 2)},
		{"one pixel", 3, 3, 3, 3, 0, 0, Box(3, 3, 3, 3)},
		{"inverted draws nothing", 5, 5, 2, 2, 0, 0, {}},
		{"clipped on the left: no side there", -2, 1, 4, 4, 0, 0,
			[] {
				PixelSet p = Ring(-2, 1, 4, 4);
				// What is left are two rows starting at column 0 and the right side. A stroke that
				// first cut its corners to the clip would wrongly draw a left side down column 0.
				std::erase_if(p, [](const Pixel& q) { return q.first < 0; });
				return p;
			}()},
	};
	for (const RectCase& c : cases) {
		Board board;
		StrokeRect(board.canvas, c.l, c.t, c.r, c.b, kInk);
		EXPECT_EQ(board.Painted(), c.expected) << c.name << board.Picture();
	}
	Board board;
	StrokeRect(board.canvas, 2, 2, 5, 5, kInk);
	EXPECT_EQ(board.surface.Pixel(3, 3), kWhite);
	EXPECT_EQ(board.Painted().size(), size_t(12));
}

// Pixels beyond size are clipped away, so the number of pixels tells the length only of lines that
// fit on the board.
PixelSet LinePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size = 40)
{
	Board board(size, size);
	StrokeLine(board.canvas, float(x0), float(y0), float(x1), float(y1), kInk);
	return board.Painted();
}

TEST(RenderRasterizer, StrokeLineExactPixels)
{
	struct Case {
		const char* name;
		int32_t x0, y0, x1, y1;
		PixelSet expected;
	};
	// The shallow line passes y = 0.5 at x = 1 and 1.5 at x = 3; both halves go to the greater
	// row, 1 and 2. The steep one has x = 1.4 in row 2 and 1.6 in row 3, so it changes column
	// there.
	const std::vector<Case> cases = {
		{"horizontal", 1, 1, 4, 1, Box(1, 1, 4, 1)},
		{"horizontal backwards", 4, 1, 1, 1, Box(1, 1, 4, 1)},
		{"vertical", 2, 5, 2, 1, Box(2, 1, 2, 5)},
		{"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
		{"anti-diagonal", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
		{"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
		{"steep", 1, 0, 2, 5, {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}}},
		{"one pixel when both ends meet", 6, 7, 6, 7, {{6, 7}}},
		{"ends outside the surface", -3, 2, 12, 2, Box(0, 2, 9, 2)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(LinePixels(c.x0, c.y0, c.x1, c.y1, 10), c.expected) << c.name;
}

// Over many random lines: the reverse paints the same pixels, both ends are in, there is one
// pixel per step along the major axis, and consecutive pixels touch.
TEST(RenderRasterizer, StrokeLineIsSymmetricAndConnected)
{
	std::mt19937 random(7);
	// The range matches the 40 pixel board of LinePixels, so nothing is clipped and the count
	// below holds.
	std::uniform_int_distribution<int32_t> coord(0, 39);
	for (int i = 0; i < 500; i++) {
		const int32_t x0 = coord(random), y0 = coord(random);
		const int32_t x1 = coord(random), y1 = coord(random);
		const PixelSet forward = LinePixels(x0, y0, x1, y1);
		SCOPED_TRACE(
			testing::Message() << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")");
		// Halves make this hard: whichever end the line starts from, a point midway between two
		// pixels must go to the same one.
		EXPECT_EQ(forward, LinePixels(x1, y1, x0, y0));
		EXPECT_TRUE(forward.count({x0, y0}) && forward.count({x1, y1}));
		// From (0, 0) to (4, 2) there are 4 steps and 5 pixels; ends that meet give 0 steps and
		// one pixel.
		const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
		ASSERT_EQ(forward.size(), size_t(steps + 1));
		// Sorted along the major axis, each pixel is a king's move from the one before.
		std::vector<Pixel> walk(forward.begin(), forward.end());
		// The set is sorted by x first, which suits flat lines only. From (2, 0) to (1, 5) it
		// would list column 1, rows 3 to 5, before column 2, rows 0 to 2, and show a jump where
		// the line has none.
		if (std::abs(y1 - y0) > std::abs(x1 - x0))
			std::sort(walk.begin(), walk.end(),
				[](const Pixel& a, const Pixel& b) { return a.second < b.second; });
		for (size_t k = 1; k < walk.size(); k++) {
			EXPECT_LE(std::abs(walk[k].first - walk[k - 1].first), 1);
			EXPECT_LE(std::abs(walk[k].second - walk[k - 1].second), 1);
		}
	}
}

PixelSet EllipsePixels(bool fill, int32_t cx, int32_t cy, float rx, float ry, int32_t size = 40)
{
	Board board(size, size);
	if (fill)
		FillEllipse(board.canvas, float(cx), float(cy), rx, ry, kInk);
	else
		StrokeEllipse(board.canvas, float(cx), float(cy), rx, ry, kInk);
	return board.Painted();
}

TEST(RenderRasterizer, FillEllipseExactPixels)
{
	struct Case {
		const char* name;
		int32_t cx, cy;
		float rx, ry;
		PixelSet expected;
	};
	// Radius 2: the pixel centres within 2.5 of the centre.
	PixelSet disc2 = Box(3, 3, 7, 7);
	// A corner is 2 across and 2 down, 2.83 from the centre and so beyond 2.5; its neighbours, at
	// 2 and 1, are 2.24 away and stay. That leaves 25 - 4 = 21 pixels.
	for (const Pixel& corner : PixelSet{{3, 3}, {7, 3}, {3, 7}, {7, 7}})
		disc2.erase(corner);
	// By the same half pixel of reach, radius 1 fills its whole 3 x 3 box: the corners are 1.41
	// away, within 1.5. One negative radius is enough to draw nothing, while a zero radius still
	// leaves a row or a point.
	const std::vector<Case> cases = {
		{"radius 2", 5, 5, 2, 2, disc2},
		{"radius 0 is the centre", 4, 4, 0, 0, {{4, 4}}},
		{"flat: a row", 4, 4, 3, 0, Box(1, 4, 7, 4)},
		{"radius 1", 4, 4, 1, 1, Box(3, 3, 5, 5)},
		{"negative radius draws nothing", 4, 4, -1, 2, {}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(EllipsePixels(true, c.cx, c.cy, c.rx, c.ry, 10), c.expected) << c.name;
	// Radius 5 is 11 pixels across and down, centred on the centre pixel.
	const PixelSet disc5 = EllipsePixels(true, 20, 20, 5, 5);
	EXPECT_EQ(
		std::count_if(disc5.begin(), disc5.end(), [](const Pixel& p) { return p.second == 20; }),
		11);
	EXPECT_TRUE(disc5.count({15, 20}) && disc5.count({25, 20}) && disc5.count({20, 15})
		&& disc5.count({20, 25}));
	EXPECT_FALSE(disc5.count({14, 20}) || disc5.count({26, 20}));
}

// Both ellipse primitives stay within their box and are mirror images about the centre.
TEST(RenderRasterizer, EllipsesAreSymmetricAndBounded)
{
	// The largest radius, 15 about 20, spans 5 to 35 on a board of 40, so no clipping can spoil
	// the mirror images. {12, 1} and {0, 6} are the thin shapes, where rounding most easily loses
	// an end.
	const std::vector<std::pair<float, float>> radii = {
		{0, 0}, {1, 1}, {2, 2}, {5, 5}, {8, 8}, {7, 3}, {3, 9}, {12, 1}, {0, 6}, {15, 15}};
	const int32_t c = 20;
	for (bool fill : {true, false}) {
		for (const auto& [rx, ry] : radii) {
			SCOPED_TRACE(testing::Message() << (fill ? "fill " : "stroke ") << rx << " x " << ry);
			const PixelSet pixels = EllipsePixels(fill, c, c, rx, ry);
			EXPECT_FALSE(pixels.empty());
			for (const auto& [x, y] : pixels) {
				// The bound is the radius itself: the half pixel of reach must not add a column or
				// row outside.
				EXPECT_LE(std::abs(x - c), rx);
				EXPECT_LE(std::abs(y - c), ry);
				// 2 * c - x mirrors a column about the centre: 15 becomes 25.
				EXPECT_TRUE(pixels.count({2 * c - x, y}));
				EXPECT_TRUE(pixels.count({x, 2 * c - y}));
			}
			// The extreme pixels on both axes are always reached.
			EXPECT_TRUE(pixels.count({c + int32_t(rx), c}) && pixels.count({c, c + int32_t(ry)}));
		}
	}
}

// The outline lies inside the fill, is closed (nothing inside it leaks out through it), and
// the circle the game shades - stroke 8, fill 7, stroke 6, fill 5 - leaves no gap.
TEST(RenderRasterizer, StrokeEllipseClosedInsideFillWithoutGaps)
{
	const int32_t c = 20;
	for (int32_t r = 1; r <= 15; r++) {
		SCOPED_TRACE(testing::Message() << "radius " << r);
		const PixelSet fill = EllipsePixels(true, c, c, float(r), float(r));
		const PixelSet stroke = EllipsePixels(false, c, c, float(r), float(r));
		for (const Pixel& p : stroke)
			EXPECT_TRUE(fill.count(p));
		// Flood from the centre through pixels off the outline: it must stay inside the fill.
		PixelSet reached;
		// The flood steps sideways and up or down only. An outline whose pixels meet just at
		// corners stops it; diagonal steps would slip through there.
		std::vector<Pixel> todo = {{c, c}};
		while (!todo.empty()) {
			const Pixel p = todo.back();
			todo.pop_back();
			// The board's edge ends a flood that has leaked out, so a gap fails the check below
			// instead of running on without end.
			if (stroke.count(p) || reached.count(p) || p.first < 0 || p.second < 0 || p.first >= 40
				|| p.second >= 40)
				continue;
			reached.insert(p);
			todo.insert(todo.end(),
				{{p.first + 1, p.second}, {p.first - 1, p.second}, {p.first, p.second + 1},
					{p.first, p.second - 1}});
		}
		for (const Pixel& p : reached)
			EXPECT_TRUE(fill.count(p)) << p.first << "," << p.second;
		// stroke(r) then fill(r - 1) covers all of fill(r).
		Board board(40, 40);
		// Equality catches both a gap between the two shapes and a pixel outside the larger fill.
		// At radius 1 the inner fill is the centre pixel alone.
		StrokeEllipse(board.canvas, c, c, float(r), float(r), kInk);
		FillEllipse(board.canvas, c, c, float(r - 1), float(r - 1), kInk);
		EXPECT_EQ(board.Painted(), fill) << board.Picture();
	}

	Board board(21, 21);
	const uint32_t shades[4] = {PackColor(160, 20, 20), PackColor(180, 20, 20),
		PackColor(200, 20, 20), PackColor(220, 20, 20)};
	// The order matters, as each shape covers part of those before it. Along row 10 this leaves
	// column 18 in the first shade, 17 in the second, 16 in the third and 15 inward in the last.
	StrokeEllipse(board.canvas, 10, 10, 8, 8, shades[0]);
	FillEllipse(board.canvas, 10, 10, 7, 7, shades[1]);
	StrokeEllipse(board.canvas, 10, 10, 6, 6, shades[2]);
	FillEllipse(board.canvas, 10, 10, 5, 5, shades[3]);
	const PixelSet disc8 = EllipsePixels(true, 10, 10, 8, 8, 21);
	EXPECT_EQ(board.Painted(), disc8) << board.Picture();
	EXPECT_EQ(board.surface.Pixel(10, 10), shades[3]);
	EXPECT_EQ(board.surface.Pixel(18, 10), shades[0]);
	EXPECT_EQ(board.surface.Pixel(17, 10), shades[1]);
	EXPECT_EQ(board.surface.Pixel(16, 10), shades[2]);
	EXPECT_EQ(board.surface.Pixel(15, 10), shades[3]);
}

// Every primitive, drawn large across a clip, stays inside the clip and reaches into it.
TEST(RenderRasterizer, NothingIsDrawnOutsideTheClip)
{
	// Each shape crosses the clip used below. The stroked rectangle shares the clip's left column
	// and top row, so part of it must show; the mask spans -10 to 49 by -10 to 39 and covers the
	// whole board.
	const std::vector<std::pair<const char*, std::function<void(const Canvas&)>>> draws = {
		{"FillRect", [](const Canvas& c) { FillRect(c, -5, -5, 50, 50, kInk); }},
		{"StrokeRect", [](const Canvas& c) { StrokeRect(c, 12, 8, 30, 20, kInk); }},
		{"StrokeLine", [](const Canvas& c) { StrokeLine(c, -10, -3, 60, 40, kInk); }},
		{"horizontal StrokeLine", [](const Canvas& c) { StrokeLine(c, -10, 12, 60, 12, kInk); }},
		{"FillEllipse", [](const Canvas& c) { FillEllipse(c, 20, 15, 30, 30, kInk); }},
		{"StrokeEllipse", [](const Canvas& c) { StrokeEllipse(c, 20, 15, 9, 6, kInk); }},
		{"BlendMask",
			[](const Canvas& c) {
				const std::vector<uint8_t> mask(60 * 50, 200);
				BlendMask(c, -10, -10, mask.data(), 60, 50, 60, kInk);
			}},
	};
	const IntRect clip{12, 8, 27, 17};
	for (const auto& [name, draw] : draws) {
		Board board(40, 30);
		board.canvas.clip = clip;
		draw(board.canvas);
		const PixelSet painted = board.Painted();
		// Without this a primitive that draws nothing would pass.
		EXPECT_FALSE(painted.empty()) << name;
		for (const auto& [x, y] : painted)
			EXPECT_TRUE(clip.Contains(x, y)) << name << " at " << x << "," << y << board.Picture();
	}
	// An empty clip, a clip off the surface and a canvas without surface draw nothing.
	for (const IntRect& nowhere : {IntRect{}, IntRect{50, 50, 60, 60}, IntRect{5, 5, 4, 9}}) {
		Board board(40, 30);
		board.canvas.clip = nowhere;
		for (const auto& entry : draws)
			entry.second(board.canvas);
		EXPECT_TRUE(board.Painted().empty());
	}
	Canvas none;
	// With a clip that is not empty, only the null surface is left to stop the drawing. Getting
	// through the loop is the whole check.
	none.clip = IntRect{0, 0, 9, 9};
	for (const auto& entry : draws)
		entry.second(none);
}

// Clipping cuts a drawing and changes nothing else: inside the clip every pixel is the one
// the unclipped drawing gives, whichever part of the shape the clip leaves.
TEST(RenderRasterizer, ClippedDrawingIsTheUnclippedDrawingCut)
{
	const std::vector<std::pair<const char*, std::function<void(const Canvas&)>>> draws = {
		{"FillEllipse", [](const Canvas& c) { FillEllipse(c, 20, 15, 13, 9, kInk); }},
		{"StrokeEllipse", [](const Canvas& c) { StrokeEllipse(c, 20, 15, 13, 9, kInk); }},
		{"StrokeEllipse off the top",
			[](const Canvas& c) { StrokeEllipse(c, 15, -4, 9, 12, kInk); }},
		{"StrokeLine", [](const Canvas& c) { StrokeLine(c, 3, 28, 37, 2, kInk); }},
		{"steep StrokeLine", [](const Canvas& c) { StrokeLine(c, 30, -5, 22, 35, kInk); }},
		{"StrokeRect", [](const Canvas& c) { StrokeRect(c, 4, 3, 33, 24, kInk); }},
	};
	// The clips leave the top, the bottom, the left and right without the middle column 20, a
	// small patch about the ellipses' centre, and a wide band. In the small patch the outlines of
	// the first two ellipses are out of sight, and it must stay white for the stroke.
	const std::vector<IntRect> clips = {{0, 0, 39, 9}, {0, 20, 39, 29}, {0, 0, 19, 29},
		{21, 0, 39, 29}, {18, 13, 22, 17}, {5, 2, 35, 8}};
	for (const auto& [name, draw] : draws) {
		Board whole(40, 30);
		draw(whole.canvas);
		for (const IntRect& clip : clips) {
			Board cut(40, 30);
			cut.canvas.clip = clip;
			draw(cut.canvas);
			// A line cut by the clip must keep the steps counted from its true ends; starting
			// afresh at the clip's edge could round some pixels to the next row or column.
			for (int32_t y = 0; y < 30; y++)
				for (int32_t x = 0; x < 40; x++)
					ASSERT_EQ(cut.surface.Pixel(x, y),
						clip.Contains(x, y) ? whole.surface.Pixel(x, y) : kWhite)
						<< name << " clip " << clip.left << "," << clip.top << " at " << x << ","
						<< y << cut.Picture();
		}
	}
}

// Values no caller should pass, but which must neither crash nor write out of bounds.
TEST(RenderRasterizer, NonFiniteAndHugeCoordinatesAreSafe)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	Board board;
	// A single NaN, in a corner, a centre or a radius, must leave the board untouched. The four
	// calls share one board, as none may paint.
	FillRect(board.canvas, nan, 0, 5, 5, kInk);
	StrokeLine(board.canvas, 0, nan, 5, 5, kInk);
	FillEllipse(board.canvas, 5, 5, nan, 2, kInk);
	StrokeEllipse(board.canvas, nan, 5, 2, 2, kInk);
	EXPECT_TRUE(board.Painted().empty());

	// Converting such floats straight to int32_t is undefined in C++, so they have to be limited
	// first. Limited properly, the rectangle still covers all 10 x 10 pixels.
	FillRect(board.canvas, -inf, -1e30f, 1e30f, inf, kInk);
	EXPECT_EQ(board.Painted().size(), size_t(100));
	Board line;
	StrokeLine(line.canvas, -1e30f, 3, 1e30f, 3, kInk);
	// The diagonal runs through (0, 0) to (9, 9) and shares (3, 3) with the row before it, hence
	// 10 + 9.
	StrokeLine(line.canvas, -1e9f, -1e9f, 1e9f, 1e9f, kInk);
	EXPECT_EQ(line.Painted().size(), size_t(10 + 9));
	Board disc;
	FillEllipse(disc.canvas, 5, 5, 1e30f, 1e30f, kInk);
	EXPECT_EQ(disc.Painted().size(), size_t(100));
	Board ring;
	// The outline passes about a million pixels away; none of it may be pulled in to the board's
	// edge.
	StrokeEllipse(ring.canvas, 5, 5, 1e6f, 1e6f, kInk);
	EXPECT_TRUE(ring.Painted().empty());
}

TEST(RenderRasterizer, BlendMaskMixesTheColourByCoverage)
{
	struct Case {
		uint32_t dst;
		uint32_t color;
		uint8_t coverage;
		uint32_t expected;
	};
	const std::vector<Case> cases = {
		{0xffffffff, 0xff000000, 0, 0xffffffff}, {0xffffffff, 0xff000000, 255, 0xff000000},
		{0xffffffff, 0xff000000, 128, 0xff7f7f7f},  // 255 - 255 * 128 / 255 = 127
		{0xff000000, 0xffffffff, 128, 0xff808080},  // 0 + 128
		{0xffffffff, 0xff141414, 64, 0xffc4c4c4},  // 255 - 235 * 64 / 255 = 196.02
		{0xff2d2d2d, 0xffdc1414, 100,
			0xff722323},  // 45 + 175 * 100 / 255 = 113.6, 45 - 25 * 100 / 255 = 35.2
		{0x00000000, 0xff000000, 51, 0x33000000},  // alpha builds up like a colour
	};
	for (const Case& c : cases) {
		Board board(3, 1);
		board.surface.SetPixel(1, 0, c.dst);
		const uint8_t mask[1] = {c.coverage};
		// The mask is the middle pixel alone, so the white ones on both sides show a blend that
		// runs too far.
		BlendMask(board.canvas, 1, 0, mask, 1, 1, 1, c.color);
		EXPECT_EQ(board.surface.Pixel(1, 0), c.expected)
			<< std::hex << c.dst << " " << c.color << " " << int(c.coverage);
		EXPECT_EQ(board.surface.Pixel(0, 0), kWhite);
		EXPECT_EQ(board.surface.Pixel(2, 0), kWhite);
	}
	// Rows of many pixels, runs of empty, solid and partial coverage mixed, against the rule
	// worked out pixel by pixel (the colour's alpha taken as opaque).
	std::mt19937 random(7);
	// Starting at column 2, the widest mask ends at column 14. Columns 0, 1 and 15 and row 0 are
	// thus never covered and must keep their colours at each width.
	for (int32_t width = 1; width <= 13; width++) {
		Board wide(16, 3);
		std::vector<uint8_t> coverage(size_t(width) * 2);
		for (uint8_t& a : coverage) {
			// A quarter of the values are 0, a quarter 255 and the rest random, so that empty and
			// solid runs of several lengths come up beside partial ones.
			const uint32_t pick = random() % 4;
			a = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(random());
		}
		for (int32_t y = 0; y < 3; y++) {
			for (int32_t x = 0; x < 16; x++)
				wide.surface.SetPixel(x, y, 0xff000000u | uint32_t(random()));
		}
		// Taken before blending, because the expected mix needs the old pixels.
		const Surface before = wide.surface;
		const uint32_t color = 0xff000000u | uint32_t(random());
		BlendMask(wide.canvas, 2, 1, coverage.data(), width, 2, width, color);
		for (int32_t y = 0; y < 3; y++) {
			for (int32_t x = 0; x < 16; x++) {
				uint32_t expected = before.Pixel(x, y);
				if (y >= 1 && x >= 2 && x < 2 + width) {
					// The mask's first value belongs to pixel (2, 1), and its rows follow each
					// other without padding.
					const uint32_t a = coverage[size_t(y - 1) * size_t(width) + size_t(x - 2)];
					expected = 0;
					for (int shift = 0; shift < 32; shift += 8) {
						const uint32_t d = (before.Pixel(x, y) >> shift) & 0xff;
						const uint32_t c = shift == 24 ? 255 : (color >> shift) & 0xff;
						// Adding 127 before dividing by 255 rounds to the nearest value: 255 under
						// black at coverage 128 gives (255 * 127 + 127) / 255 = 127. The result
						// stays at most 255, so no channel spills into the next.
						expected |= ((d * (255 - a) + c * a + 127) / 255) << shift;
					}
				}
				ASSERT_EQ(wide.surface.Pixel(x, y), expected)
					<< "width " << width << " at " << x << ", " << y;
			}
		}
	}

	// A mask hanging off the top left: its visible part lands where the origin puts it.
	Board board(4, 4);
	board.canvas.originX = 1;
	// Rows are 4 bytes apart but 3 wide; the fourth byte is padding. The first value lands on (-1,
	// -1), as the origin adds 1 to -2. Of the second row only its third value, at (1, 0), is both
	// visible and solid, and of the last row only its second, at (0, 1).
	const uint8_t mask[3 * 4] = {255, 255, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0};
	BlendMask(board.canvas, -2, -1, mask, 3, 3, 4, kInk);
	EXPECT_EQ(board.Painted(), (PixelSet{{1, 0}, {0, 1}}));
}

}  // namespace
}  // namespace kit
