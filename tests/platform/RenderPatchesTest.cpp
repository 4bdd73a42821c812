// Patches: whatever is kept back, copied or skipped, the surface ends exactly as drawing each
// shape as it comes leaves it, and what changed lies inside what was reported.
#include "render/Patches.h"

#include "render/Damage.h"
#include "render/Rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using kit::Canvas;
using kit::IntRect;
using kit::Patches;
using kit::Shape;
using kit::Surface;

struct Op {
	Shape shape;
	float a, b, c, d;
	uint32_t color;
	int owner = 0;  // which of two canvases draws it
	bool foreign = false;  // drawn past the patches, as a menu would be
	bool text = false;  // offered as a line of text, the shape standing for its glyphs
};

// A background no shape colour matches, so that a pixel left out or drawn twice shows.
Surface Background(int32_t width, int32_t height)
{
	Surface surface(width, height);
	for (int32_t y = 0; y < height; y++) {
		for (int32_t x = 0; x < width; x++)
			surface.SetPixel(x, y, 0xff000000u | uint32_t(x * 7 + y * 131) * 2654435761u >> 8);
	}
	return surface;
}

std::string FirstDifference(const Surface& a, const Surface& b)
{
	for (int32_t y = 0; y < a.Height(); y++) {
		for (int32_t x = 0; x < a.Width(); x++) {
			if (a.Pixel(x, y) != b.Pixel(x, y)) {
				char text[96];
				std::snprintf(text, sizeof(text), "(%d, %d): %08x drawn, %08x expected", int(x),
					int(y), unsigned(a.Pixel(x, y)), unsigned(b.Pixel(x, y)));
				return text;
			}
		}
	}
	return "";
}

// Draws the same operations on two surfaces, once shape by shape and once through the
// patches, on canvases of the given scale (owner 1 has its origin and clip elsewhere).
class Pair {
public:
	Pair(int32_t scale, int32_t width = 160, int32_t height = 120)
		: fDirect(Background(width, height)), fPatched(fDirect)
	{
		fCanvas[0] = Canvas{nullptr, 0, 0, IntRect{0, 0, width - 1, height - 1}, scale};
		fCanvas[1] = Canvas{nullptr, 3 * scale, 5 * scale,
			IntRect{3 * scale, 5 * scale, width - 8, height - 10}, scale};
	}

	void Draw(const std::vector<Op>& ops)
	{
		for (const Op& op : ops) {
			Canvas direct = fCanvas[op.owner];
			direct.surface = &fDirect;
			kit::DrawShape(direct, op.shape, op.a, op.b, op.c, op.d, op.color);
			Canvas patched = fCanvas[op.owner];
			patched.surface = &fPatched;
			if (op.foreign) {
				fPatches.Flush(fChanged);
				const IntRect touched =
					kit::DrawShape(patched, op.shape, op.a, op.b, op.c, op.d, op.color);
				fPatches.Forget(touched);
				fChanged.Add(touched);
				continue;
			}
			const void* owner = &fCanvas[op.owner];
			if (op.text) {
				// The key: every value the "glyphs" depend on.
				const float values[5] = {float(op.shape), op.a, op.b, op.c, op.d};
				std::string key(reinterpret_cast<const char*>(values), sizeof(values));
				key.append(reinterpret_cast<const char*>(&op.color), sizeof(op.color));
				const float advance = fPatches.OfferText(
					owner, key,
					[&](float* width) {
						fTextsDrawn++;
						*width = op.c - op.a;
						return kit::DrawShape(patched, op.shape, op.a, op.b, op.c, op.d, op.color);
					},
					fChanged);
				EXPECT_EQ(advance, op.c - op.a);
				continue;
			}
			if (!fPatches.Append(owner, op.shape, op.a, op.b, op.c, op.d, op.color))
				fPatches.Offer(
					owner, patched, op.shape, op.a, op.b, op.c, op.d, op.color, fChanged);
		}
		fPatches.Flush(fChanged);
	}

	// Empty when both surfaces agree and every pixel that changed since the last call was
	// reported; else where they first differ.
	std::string Check()
	{
		std::string difference = FirstDifference(fPatched, fDirect);
		if (!difference.empty())
			return difference;
		for (int32_t y = 0; y < fPatched.Height(); y++) {
			for (int32_t x = 0; x < fPatched.Width(); x++) {
				if (fPatched.Pixel(x, y) == fBefore.Pixel(x, y))
					continue;
				bool reported = false;
				for (const IntRect& rect : fChanged.Rects())
					reported = reported || rect.Contains(x, y);
				if (!reported)
					return "changed but not reported at " + std::to_string(x) + ", "
						+ std::to_string(y);
			}
		}
		fBefore = fPatched;
		fChanged.Clear();
		return "";
	}

	Patches& patches() { return fPatches; }
	const kit::Damage& Changed() const { return fChanged; }
	int TextsDrawn() const { return fTextsDrawn; }

private:
	Surface fDirect;
	Surface fPatched;
	Surface fBefore = fPatched;
	Canvas fCanvas[2];
	Patches fPatches;
	kit::Damage fChanged{fPatched.Bounds()};
	int fTextsDrawn = 0;
};

// A cell as a board paints it: blanked, then a shape of several steps.
std::vector<Op> Cell(float x, float y, int kind, int owner = 0)
{
	std::vector<Op> ops = {{Shape::kFillRect, x, y, x + 19, y + 19, 0xffffffff, owner}};
	switch (kind % 4) {
		case 0:
			for (int i = 0; i < 3; i++)
				ops.push_back({Shape::kStrokeRect, x + 2 + i, y + 2 + i, x + 17 - i, y + 17 - i,
					0xff1414dcu - 20u * uint32_t(i), owner});
			ops.push_back({Shape::kFillRect, x + 5, y + 5, x + 14, y + 14, 0xff1414a0, owner});
			break;
		case 1:
			ops.push_back({Shape::kStrokeEllipse, x + 10, y + 10, 8, 8, 0xffa01414, owner});
			ops.push_back({Shape::kFillEllipse, x + 10, y + 10, 7, 7, 0xffb41414, owner});
			ops.push_back({Shape::kStrokeEllipse, x + 10, y + 10, 6, 6, 0xffc81414, owner});
			ops.push_back({Shape::kFillEllipse, x + 10, y + 10, 5, 5, 0xffdc1414, owner});
			break;
		case 2:
			ops.push_back({Shape::kFillRect, x + 5, y + 1, x + 14, y + 18, 0xff646464, owner});
			ops.push_back({Shape::kFillRect, x + 1, y + 5, x + 18, y + 14, 0xff646464, owner});
			ops.push_back({Shape::kStrokeRect, x + 6, y + 2, x + 13, y + 17, 0xff505050, owner});
			break;
		default:
			for (int k = 1; k <= 18; k++) {
				const float h = float(k / 2);
				ops.push_back({Shape::kLine, x + 9 + h, y + k, x + 9 - h, y + k,
					0xff28dc46u + uint32_t(k) * 0x050000u, owner});
			}
			break;
	}
	return ops;
}

void Append(std::vector<Op>& to, const std::vector<Op>& ops)
{
	to.insert(to.end(), ops.begin(), ops.end());
}

// Cases where a patch must be drawn as it came or broken off, each drawn twice over the same
// surface so that the second time meets the remembered patches.
struct EdgeCase {
	const char* name;
	std::vector<Op> ops;
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
	*os << c.name;
}

class PatchEdges : public testing::TestWithParam<std::tuple<EdgeCase, int32_t>> {};

TEST_P(PatchEdges, EndAsDrawnShapeByShape)
{
	const auto& [edge, scale] = GetParam();
	Pair pair(scale, 160 * scale, 120 * scale);
	for (int round = 0; round < 3; round++) {
		pair.Draw(edge.ops);
		ASSERT_EQ(pair.Check(), "") << "round " << round;
	}
}

std::vector<EdgeCase> EdgeCases()
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	std::vector<EdgeCase> cases;
	std::vector<Op> board;
	for (int i = 0; i < 12; i++)
		Append(board, Cell(float(20 * (i % 6)), float(20 * (i / 6)), i));
	cases.push_back({"CellsOfEveryShape", board});

	std::vector<Op> moved;
	for (int i = 0; i < 8; i++)
		Append(moved, Cell(float(7 + 13 * i), float(3 + 11 * i % 40), i % 2));
	cases.push_back({"OverlappingCellsAtOddPlaces", moved});

	std::vector<Op> clipped = Cell(150, 30, 1);
	Append(clipped, Cell(-5, 60, 3));
	Append(clipped, Cell(40, 110, 0));
	cases.push_back({"CellsPartlyOffTheSurface", clipped});

	std::vector<Op> stray = Cell(20, 20, 2);
	stray.insert(stray.begin() + 2, {Shape::kLine, 25, 25, 90, 70, 0xff00ff00});
	stray.push_back({Shape::kFillRect, 30, 30, 33, 33, 0xff0000ff});
	cases.push_back({"AShapeReachingOutOfItsCell", stray});

	std::vector<Op> fractions = Cell(40, 40, 0);
	fractions.insert(
		fractions.begin() + 1, {Shape::kFillRect, 42.5f, 42.4f, 50.6f, 49.5f, 0xff777777});
	fractions.push_back({Shape::kFillEllipse, 50, 50, 3.6f, 2.5f, 0xff123456});
	cases.push_back({"FractionsInsideACell", fractions});

	std::vector<Op> odd = Cell(60, 20, 1);
	odd.insert(odd.begin() + 1, {Shape::kStrokeRect, 70, 30, 65, 25, 0xffabcdef});
	odd.insert(odd.begin() + 2, {Shape::kFillEllipse, 70, 30, -2, 3, 0xffabcdef});
	odd.insert(odd.begin() + 3, {Shape::kLine, nan, 30, 70, 30, 0xffabcdef});
	odd.push_back({Shape::kFillRect, 61, 21, nan, 30, 0xff000000});
	cases.push_back({"ShapesThatDrawNothing", odd});

	// The cursor: a cell blanked, filled again whole, then its shape.
	std::vector<Op> focus = Cell(0, 0, 3);
	focus.insert(focus.begin() + 1, {Shape::kFillRect, 0, 0, 19, 19, 0xff2d2d2d});
	Append(focus, Cell(20, 0, 3));
	cases.push_back({"ACellFilledAgainWhole", focus});

	std::vector<Op> long_patch = {{Shape::kFillRect, 10, 10, 69, 69, 0xffeeeeee}};
	for (int i = 0; i < 40; i++)
		long_patch.push_back(
			{Shape::kLine, float(11 + i), 11, float(11 + i), 68, 0xff000000u + uint32_t(i)});
	cases.push_back({"MoreShapesThanAPatchHolds", long_patch});

	std::vector<Op> owners = Cell(20, 20, 1, 0);
	Append(owners, Cell(20, 20, 1, 1));
	std::vector<Op> interleaved = Cell(60, 60, 0, 0);
	interleaved.insert(interleaved.begin() + 2, {Shape::kLine, 62, 62, 70, 62, 0xff00ffff, 1});
	Append(owners, interleaved);
	cases.push_back({"TwoCanvasesInTurn", owners});

	std::vector<Op> big = {{Shape::kFillRect, 0, 0, 150, 110, 0xffdddddd}};
	big.push_back({Shape::kFillEllipse, 75, 55, 40, 40, 0xff0000ff});
	cases.push_back({"ARectangleTooLargeToKeep", big});

	std::vector<Op> text = Cell(40, 40, 3);
	text.insert(text.begin() + 4, {Shape::kFillRect, 41, 41, 50, 45, 0xff101010, 0, true});
	Append(text, Cell(40, 40, 3));
	Op over = {Shape::kFillRect, 45, 45, 70, 50, 0xff202020, 0, true};
	text.push_back(over);
	Append(text, Cell(40, 40, 3));
	cases.push_back({"OtherDrawingInAndOverACell", text});
	return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PatchEdges,
	testing::Combine(testing::ValuesIn(EdgeCases()), testing::Values(1, 2, 3)),
	[](const testing::TestParamInfo<PatchEdges::ParamType>& param) {
		return std::string(std::get<0>(param.param).name) + "_Scale"
			+ std::to_string(std::get<1>(param.param));
	});

// Random boards of cells with now and then a stray shape, an odd coordinate, the other canvas
// or foreign drawing, redrawn in part again and again.
TEST(Patches, RandomBoardsEndAsDrawnShapeByShape)
{
	for (int32_t scale = 1; scale <= 3; scale++) {
		std::mt19937 random(1234u + uint32_t(scale));
		Pair pair(scale, 160 * scale, 120 * scale);
		for (int round = 0; round < 300; round++) {
			std::vector<Op> ops;
			const int cells = 1 + int(random() % 40);
			for (int i = 0; i < cells; i++) {
				const float x = float(20 * int(random() % 8));
				const float y = float(20 * int(random() % 6));
				std::vector<Op> cell = Cell(x, y, int(random() % 5), int(random() % 8 == 0));
				for (int extras = int(random() % 8); extras < 3; extras++) {
					Op extra{Shape(random() % 5), x + float(random() % 30),
						y + float(random() % 30), x + float(random() % 30),
						y + float(random() % 30), 0xff000000u | uint32_t(random()), 0,
						random() % 3 == 0};
					if (random() % 4 == 0)
						extra.c += 0.5f;
					else if (random() % 3 == 0)  // the cell filled again whole
						extra = Op{Shape::kFillRect, x, y, x + 19, y + 19, 0xff2d2d2d};
					cell.insert(cell.begin() + int(random() % cell.size()), extra);
				}
				Append(ops, cell);
			}
			pair.Draw(ops);
			ASSERT_EQ(pair.Check(), "") << "scale " << scale << ", round " << round;
		}
		EXPECT_GT(pair.patches().Copied(), 0u);
		EXPECT_GT(pair.patches().InPlace(), 0u);
	}
}

// The same cell drawn again where it lies changes nothing and reports nothing; once other
// drawing has touched it, it is put back.
TEST(Patches, ACellAlreadyInPlaceIsNotDrawnAgain)
{
	Pair pair(1);
	pair.Draw(Cell(40, 20, 1));
	ASSERT_EQ(pair.Check(), "");
	pair.Draw(Cell(40, 20, 1));
	EXPECT_TRUE(pair.Changed().IsEmpty());
	EXPECT_EQ(pair.patches().InPlace(), 1u);
	ASSERT_EQ(pair.Check(), "");

	pair.Draw({{Shape::kLine, 45, 25, 50, 25, 0xff000000, 0, true}});
	ASSERT_EQ(pair.Check(), "");
	pair.Draw(Cell(40, 20, 1));
	EXPECT_EQ(pair.patches().InPlace(), 1u);
	EXPECT_EQ(pair.patches().Copied(), 1u);
	ASSERT_EQ(pair.Check(), "");

	// Another cell drawn over it, then the first again.
	pair.Draw(Cell(40, 20, 2));
	pair.Draw(Cell(40, 20, 1));
	EXPECT_EQ(pair.patches().Copied(), 2u);
	ASSERT_EQ(pair.Check(), "");
	pair.patches().ForgetAll();
	pair.Draw(Cell(40, 20, 1));
	EXPECT_EQ(pair.patches().InPlace(), 1u);
	ASSERT_EQ(pair.Check(), "");
}

// A line of text on the fill drawn right before it is not drawn again while both lie there
// unchanged; any change to either, anything drawn over them, text reaching past its fill or
// drawn by another owner draws it. The surface ends as drawn shape by shape after every step.
TEST(Patches, TextOnItsFillIsNotDrawnAgainWhileItLies)
{
	// A band wider than a patch kept with its pixels, and a cell-sized one.
	const Op band{Shape::kFillRect, 0, 90, 150, 110, 0xffffffff};
	const Op text{Shape::kFillRect, 40, 95, 90, 105, 0xff141414, 0, false, true};
	const Op small{Shape::kFillRect, 20, 20, 39, 39, 0xffeeeeee};
	const Op inSmall{Shape::kFillRect, 25, 25, 30, 30, 0xff141414, 0, false, true};
	Op otherText = text;
	otherText.c = 95;
	Op otherFill = band;
	otherFill.color = 0xfff0f0f0;
	Op pastTheFill = text;
	pastTheFill.d = 112;
	Op otherOwner = text;
	otherOwner.owner = 1;
	const Op over{Shape::kLine, 60, 100, 70, 100, 0xff000000, 0, true};
	struct Step {
		const char* what;
		std::vector<Op> ops;
		int drawn;  // lines of text drawn
	};
	const std::vector<Step> steps = {
		{"first", {band, text}, 1},
		{"again", {band, text}, 0},
		{"other text", {band, otherText}, 1},
		{"the first text back", {band, text}, 1},
		{"again after the change", {band, text}, 0},
		{"other fill", {otherFill, text}, 1},
		{"first fill back", {band, text}, 1},
		{"drawn over", {over}, 0},
		{"after the drawing over", {band, text}, 1},
		{"past its fill", {band, pastTheFill}, 1},
		{"past its fill again", {band, pastTheFill}, 1},
		{"another owner's", {band, otherOwner}, 1},
		{"another owner's again", {band, otherOwner}, 1},
		{"in a small fill", {small, inSmall}, 1},
		{"in a small fill again", {small, inSmall}, 0},
		{"the band still there", {band, text}, 1},
		{"the band again", {band, text}, 0},
	};
	Pair pair(2, 320, 240);
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		const int before = pair.TextsDrawn();
		pair.Draw(step.ops);
		EXPECT_EQ(pair.TextsDrawn() - before, step.drawn);
		if (step.drawn == 0 && step.ops.size() == 2) {
			EXPECT_TRUE(pair.Changed().IsEmpty());
		}
		ASSERT_EQ(pair.Check(), "");
	}
	pair.patches().ForgetAll();
	const int before = pair.TextsDrawn();
	pair.Draw({band, text});
	EXPECT_EQ(pair.TextsDrawn() - before, 1);
	ASSERT_EQ(pair.Check(), "");
}

}  // namespace
