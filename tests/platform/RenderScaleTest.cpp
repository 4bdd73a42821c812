// The rasterizer and the text on canvases of scale 2 and 3: rectangles and lines exactly on the
// blocks of their scale-1 pixels, ellipses and glyphs at the surface's own pixels.
#include "render/FontEngine.h"
#include "render/Rasterizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kit {
namespace {

constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kInk = 0xff102030;

using Draw = std::function<IntRect(const Canvas&)>;

struct Drawing {
	Surface surface;
	IntRect touched;
};

// The drawing on a white surface of size x size view pixels at the scale, with the view's
// origin at (originX, originY) view pixels and the clip given in view pixels (scaled to its
// blocks), or in surface pixels when exactClip is set.
Drawing Paint(int32_t scale, int32_t size, int32_t originX, int32_t originY, IntRect clip,
	const Draw& draw, bool exactClip = false)
{
	Drawing drawing{Surface(size * scale, size * scale, kWhite), IntRect{}};
	Canvas canvas;
	canvas.surface = &drawing.surface;
	canvas.originX = originX * scale;
	canvas.originY = originY * scale;
	canvas.scale = scale;
	canvas.clip = exactClip ? clip
							: IntRect{clip.left * scale, clip.top * scale,
								clip.right * scale + scale - 1, clip.bottom * scale + scale - 1};
	drawing.touched = draw(canvas);
	return drawing;
}

// Scale-1 pixels as their blocks.
Surface Blocks(const Surface& plain, int32_t scale)
{
	Surface big(plain.Width() * scale, plain.Height() * scale, kWhite);
	for (int32_t y = 0; y < big.Height(); y++)
		for (int32_t x = 0; x < big.Width(); x++)
			big.SetPixel(x, y, plain.Pixel(x / scale, y / scale));
	return big;
}

std::string FirstDifference(const Surface& got, const Surface& want)
{
	for (int32_t y = 0; y < want.Height(); y++)
		for (int32_t x = 0; x < want.Width(); x++)
			if (got.Pixel(x, y) != want.Pixel(x, y))
				return "pixel " + std::to_string(x) + "," + std::to_string(y);
	return "";
}

struct BlockCase {
	const char* name;
	int32_t originX, originY;
	IntRect clip;  // view pixels of the surface
	Draw draw;
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
	*os << c.name;
}

class ScaledBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(ScaledBlocks, CoverExactlyTheBlocksOfTheirScaleOnePixels)
{
	const BlockCase& c = GetParam();
	const Drawing plain = Paint(1, 24, c.originX, c.originY, c.clip, c.draw);
	for (int32_t scale : {2, 3}) {
		SCOPED_TRACE("scale " + std::to_string(scale));
		const Drawing scaled = Paint(scale, 24, c.originX, c.originY, c.clip, c.draw);
		EXPECT_EQ(FirstDifference(scaled.surface, Blocks(plain.surface, scale)), "");
		// What it says it touched is the blocks of what it touched at scale 1.
		const IntRect& t = plain.touched;
		if (t.IsEmpty()) {
			EXPECT_TRUE(scaled.touched.IsEmpty());
		} else {
			EXPECT_EQ(scaled.touched,
				(IntRect{t.left * scale, t.top * scale, t.right * scale + scale - 1,
					t.bottom * scale + scale - 1}));
		}
	}
}

const IntRect kWhole{0, 0, 23, 23};

INSTANTIATE_TEST_SUITE_P(Table, ScaledBlocks,
	testing::Values(BlockCase{"FillRect", 0, 0, kWhole,
						[](const Canvas& c) { return FillRect(c, 2, 3, 9, 7, kInk); }},
		BlockCase{"FillRectFractional", 0, 0, kWhole,
			[](const Canvas& c) { return FillRect(c, 1.4f, 2.6f, 8.5f, 9.49f, kInk); }},
		BlockCase{"FillRectInverted", 0, 0, kWhole,
			[](const Canvas& c) { return FillRect(c, 9, 3, 2, 7, kInk); }},
		BlockCase{"FillRectOffsetAndClipped", 3, 2, IntRect{4, 4, 15, 12},
			[](const Canvas& c) { return FillRect(c, -5, -5, 30, 30, kInk); }},
		BlockCase{"StrokeRect", 0, 0, kWhole,
			[](const Canvas& c) { return StrokeRect(c, 2, 2, 17, 17, kInk); }},
		BlockCase{"StrokeRectThin", 0, 0, kWhole,
			[](const Canvas& c) { return StrokeRect(c, 4, 5, 12, 6, kInk); }},
		BlockCase{"StrokeRectOnePixel", 0, 0, kWhole,
			[](const Canvas& c) { return StrokeRect(c, 4, 5, 4, 5, kInk); }},
		BlockCase{"StrokeRectClipped", 1, 1, IntRect{5, 0, 23, 9},
			[](const Canvas& c) { return StrokeRect(c, 2, 2, 17, 17, kInk); }},
		BlockCase{"LineHorizontal", 0, 0, kWhole,
			[](const Canvas& c) { return StrokeLine(c, 18, 9, 3, 9, kInk); }},
		BlockCase{"LineVertical", 0, 0, kWhole,
			[](const Canvas& c) { return StrokeLine(c, 5, 1, 5, 20, kInk); }},
		BlockCase{"LineShallow", 0, 0, kWhole,
			[](const Canvas& c) { return StrokeLine(c, 1, 2, 21, 9, kInk); }},
		BlockCase{"LineSteepReversed", 0, 0, kWhole,
			[](const Canvas& c) { return StrokeLine(c, 15, 22, 9, 1, kInk); }},
		BlockCase{"LineClipped", 2, 3, IntRect{6, 6, 16, 16},
			[](const Canvas& c) { return StrokeLine(c, -10, -4, 30, 19, kInk); }},
		BlockCase{"LineOutside", 0, 0, IntRect{0, 0, 5, 5},
			[](const Canvas& c) { return StrokeLine(c, 10, 10, 20, 14, kInk); }}),
	[](const testing::TestParamInfo<BlockCase>& param) { return std::string(param.param.name); });

// A clip that ends inside a block cuts the block there, and nothing else changes.
TEST(ScaledBlocks, ClipInsideABlockCutsIt)
{
	const Draw fill = [](const Canvas& c) { return FillRect(c, 0, 0, 10, 10, kInk); };
	const Drawing scaled = Paint(3, 12, 0, 0, IntRect{1, 2, 16, 20}, fill, true);
	for (int32_t y = 0; y < 36; y++) {
		for (int32_t x = 0; x < 36; x++) {
			const bool inside = x >= 1 && x <= 16 && y >= 2 && y <= 20;
			EXPECT_EQ(scaled.surface.Pixel(x, y), inside ? kInk : kWhite) << x << "," << y;
		}
	}
	EXPECT_EQ(scaled.touched, (IntRect{1, 2, 16, 20}));
}

struct EllipseCase {
	int32_t radius;
	int32_t scale;
};

class ScaledEllipse : public testing::TestWithParam<EllipseCase> {};

// The fill stays in its scale-1 bounding box's blocks, touches each of its sides, is symmetric
// both ways, and has edges finer than blocks; the outline is the fill less the fill one view
// pixel smaller, so the two together leave no gap.
TEST_P(ScaledEllipse, SmoothSymmetricInsideItsBlocksAndRingsClose)
{
	const auto [r, s] = GetParam();
	const int32_t size = 2 * r + 5;
	const int32_t c = r + 2;
	const Drawing fill =
		Paint(s, size, 0, 0, IntRect{0, 0, size - 1, size - 1}, [&](const Canvas& canvas) {
			return FillEllipse(canvas, float(c), float(c), float(r), float(r), kInk);
		});
	const Surface& f = fill.surface;
	const int32_t lo = (c - r) * s;
	const int32_t hi = (c + r) * s + s - 1;
	EXPECT_EQ(fill.touched, (IntRect{lo, lo, hi, hi}));
	int32_t mixed = 0;
	bool top = false, left = false;
	for (int32_t y = 0; y < f.Height(); y++) {
		for (int32_t x = 0; x < f.Width(); x++) {
			const uint32_t p = f.Pixel(x, y);
			if (p == kInk) {
				EXPECT_TRUE(x >= lo && x <= hi && y >= lo && y <= hi) << x << "," << y;
				top = top || y == lo;
				left = left || x == lo;
			}
			EXPECT_EQ(p, f.Pixel(f.Width() - 1 - x, y)) << "mirror across " << x << "," << y;
			EXPECT_EQ(p, f.Pixel(x, f.Height() - 1 - y)) << "mirror down " << x << "," << y;
			EXPECT_EQ(p, f.Pixel(y, x)) << "diagonal " << x << "," << y;
			if (x % s == 0 && y % s == 0) {
				for (int32_t d = 1; d < s * s; d++) {
					if (f.Pixel(x + d % s, y + d / s) != p) {
						mixed++;
						break;
					}
				}
			}
		}
	}
	EXPECT_TRUE(top && left) << "the fill does not reach its box";
	EXPECT_GT(mixed, 2 * r) << "the edge is blocky";

	// Ring, then the fill one pixel smaller over it: exactly the fill, with no gap.
	const Drawing ring =
		Paint(s, size, 0, 0, IntRect{0, 0, size - 1, size - 1}, [&](const Canvas& canvas) {
			IntRect touched =
				StrokeEllipse(canvas, float(c), float(c), float(r), float(r), 0xff00ff00);
			FillEllipse(canvas, float(c), float(c), float(r - 1), float(r - 1), kInk);
			return touched;
		});
	EXPECT_EQ(ring.touched, fill.touched);
	int32_t ringPixels = 0;
	for (int32_t y = 0; y < f.Height(); y++) {
		for (int32_t x = 0; x < f.Width(); x++) {
			const uint32_t p = ring.surface.Pixel(x, y);
			EXPECT_EQ(p == kWhite, f.Pixel(x, y) == kWhite) << x << "," << y;
			ringPixels += p == 0xff00ff00 ? 1 : 0;
		}
	}
	// About the circumference times the ring's width of s surface pixels.
	EXPECT_GT(ringPixels, int32_t(5.5 * r * s * s));
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledEllipse,
	testing::Values(EllipseCase{1, 2}, EllipseCase{5, 2}, EllipseCase{8, 2}, EllipseCase{8, 3},
		EllipseCase{20, 3}, EllipseCase{7, 4}),
	[](const testing::TestParamInfo<EllipseCase>& param) {
		return "r" + std::to_string(param.param.radius) + "x" + std::to_string(param.param.scale);
	});

// Text at scale 2 and 3: measured as at scale 1, drawn from the face at the larger size, so
// that its glyph edges run through blocks while the ink lies where it does at scale 1.
TEST(ScaledText, SharpGlyphsWhereTheScaleOneGlyphsAre)
{
	std::string error;
	std::unique_ptr<FontEngine> fonts = FontEngine::Open(&error);
	ASSERT_NE(fonts, nullptr) << error;
	const char* text = "Current score: 1234";
	auto draw = [&](const Canvas& canvas) {
		IntRect touched;
		fonts->DrawString(canvas, 4, 30, text, -1, 22, 0xff141414, &touched);
		return touched;
	};
	const Drawing plain = Paint(1, 240, 0, 0, IntRect{0, 0, 239, 239}, draw);
	for (int32_t s : {2, 3}) {
		SCOPED_TRACE("scale " + std::to_string(s));
		float advance = 0;
		const Drawing scaled =
			Paint(s, 240, 0, 0, IntRect{0, 0, 239, 239}, [&](const Canvas& canvas) {
				advance = fonts->DrawString(canvas, 4, 30, text, -1, 22, 0xff141414);
				return IntRect{};
			});
		EXPECT_FLOAT_EQ(advance, fonts->StringWidth(text, -1, 22));
		int32_t mixed = 0;
		int32_t inkPlain = 0;
		int32_t inkBoth = 0;
		for (int32_t y = 0; y < 240; y++) {
			for (int32_t x = 0; x < 240; x++) {
				const uint32_t first = scaled.surface.Pixel(x * s, y * s);
				bool blockInk = false;
				bool same = true;
				for (int32_t d = 0; d < s * s; d++) {
					const uint32_t p = scaled.surface.Pixel(x * s + d % s, y * s + d / s);
					same = same && p == first;
					blockInk = blockInk || p != kWhite;
				}
				mixed += same ? 0 : 1;
				if (plain.surface.Pixel(x, y) != kWhite) {
					inkPlain++;
					inkBoth += blockInk ? 1 : 0;
				}
				// Nothing far from where scale 1 has ink.
				if (blockInk) {
					bool near = false;
					for (int32_t dy = -2; dy <= 2 && !near; dy++)
						for (int32_t dx = -2; dx <= 2 && !near; dx++)
							near = x + dx >= 0 && y + dy >= 0 && x + dx < 240 && y + dy < 240
								&& plain.surface.Pixel(x + dx, y + dy) != kWhite;
					EXPECT_TRUE(near) << "ink at " << x << "," << y;
				}
			}
		}
		EXPECT_GT(mixed, 100) << "the glyphs are blocky";
		EXPECT_GE(inkBoth * 10, inkPlain * 9);
	}
}

}  // namespace
}  // namespace kit
