// BoardScene: the game's cell shapes as primitives, in the order the game paints them.
#include "BoardScene.h"

#include "render/Rasterizer.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// A cell's code sits at x * kRows + y. The cells span 16 * 20 = 320 by 14 * 20 = 280 pixels, so
// the score band starts at row 280.
constexpr int32_t kColumns = 16;
constexpr int32_t kRows = 14;
constexpr int32_t kCell = 20;

const uint32_t kWhite = kit::PackColor(255, 255, 255);
const uint32_t kFocus = kit::PackColor(45, 45, 45);

// Edges are offsets from the cell's top-left pixel, both ends included. Steps are painted in table
// order, so a later one covers an earlier one.
struct RectStep {
	uint8_t r, g, b;
	bool fill;
	int32_t left, top, right, bottom;
};

// Each step lies one pixel inside the last, so the three outlines and the fill never overlap.
const RectStep kSquare[] = {
	{20, 20, 220, false, 2, 2, 17, 17},
	{20, 20, 200, false, 3, 3, 16, 16},
	{20, 20, 180, false, 4, 4, 15, 15},
	{20, 20, 160, true, 5, 5, 14, 14},
};

const RectStep kCross[] = {
	{100, 100, 100, true, 5, 1, 14, 18},
	{100, 100, 100, true, 1, 5, 18, 14},
	{80, 80, 80, false, 6, 2, 13, 17},
	{80, 80, 80, false, 2, 6, 17, 13},
	{60, 60, 60, false, 7, 3, 12, 16},
	{60, 60, 60, false, 3, 7, 16, 12},
};

struct RingStep {
	uint8_t r, g, b;
	bool fill;
	int32_t radius;
};

const RingStep kCircle[] = {
	{160, 20, 20, false, 8},
	{180, 20, 20, true, 7},
	{200, 20, 20, false, 6},
	{220, 20, 20, true, 5},
};

// The pixels a primitive can touch, one pixel wider on each side than its geometry.
kit::IntRect Reach(const Primitive& p)
{
	kit::IntRect r;
	switch (p.kind) {
		case Primitive::kFillRect:
		case Primitive::kStrokeRect: r = kit::IntRect{p.a, p.b, p.c, p.d}; break;
		case Primitive::kFillEllipse:
		case Primitive::kStrokeEllipse:
			r = kit::IntRect{p.a - p.c, p.b - p.d, p.a + p.c, p.b + p.d};
			break;
		case Primitive::kLine:
			// Only the x ends are sorted, because _Cell gives the right end first. The y values
			// are taken as they come, which relies on a line staying on one row.
			r = kit::IntRect{std::min(p.a, p.c), p.b, std::max(p.a, p.c), p.d};
			break;
	}
	return kit::IntRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

}  // namespace

BoardScene::BoardScene(const int8_t* board, int32_t cursorX, int32_t cursorY, int32_t score)
{
	for (int32_t x = 0; x < kColumns; x++) {
		for (int32_t y = 0; y < kRows; y++)
			_Cell(x, y, board[x * kRows + y], x == cursorX && y == cursorY);
	}
	// _Cell returns before its cursor fill when a cell is empty, so that case is darkened here.
	// The cursor indexes the board unchecked and must lie within it.
	if (board[cursorX * kRows + cursorY] == 0) {
		_Add(Primitive::kFillRect, cursorX * kCell, cursorY * kCell, cursorX * kCell + 19,
			cursorY * kCell + 19, kFocus);
	}
	_Add(Primitive::kFillRect, 0, 280, 320, 300, kWhite);

	char text[64];
	std::snprintf(text, sizeof(text), "Current score: %ld", long(score));
	fScoreText = text;
}

void BoardScene::_Add(
	Primitive::Kind kind, int32_t a, int32_t b, int32_t c, int32_t d, uint32_t color)
{
	fPrimitives.push_back(Primitive{kind, a, b, c, d, color});
}

void BoardScene::_Cell(int32_t x, int32_t y, int32_t code, bool cursor)
{
	const int32_t X = x * kCell;
	const int32_t Y = y * kCell;
	// Edges are included, so + 19 makes a cell 20 pixels wide: column 1 covers 20 to 39 and column
	// 2 starts at 40.
	_Add(Primitive::kFillRect, X, Y, X + 19, Y + 19, kWhite);
	// Codes outside 1 to 4 leave the cell blank white.
	if (code < 1 || code > 4)
		return;
	if (cursor)
		_Add(Primitive::kFillRect, X, Y, X + 19, Y + 19, kFocus);

	if (code == 1 || code == 3) {
		const RectStep* begin = code == 1 ? std::begin(kSquare) : std::begin(kCross);
		const RectStep* end = code == 1 ? std::end(kSquare) : std::end(kCross);
		for (const RectStep* s = begin; s != end; s++) {
			_Add(s->fill ? Primitive::kFillRect : Primitive::kStrokeRect, X + s->left, Y + s->top,
				X + s->right, Y + s->bottom, kit::PackColor(s->r, s->g, s->b));
		}
	} else if (code == 2) {
		for (const RingStep& s : kCircle) {
			_Add(s.fill ? Primitive::kFillEllipse : Primitive::kStrokeEllipse, X + 10, Y + 10,
				s.radius, s.radius, kit::PackColor(s.r, s.g, s.b));
		}
	} else {
		// Halving k widens the shape by one pixel on each side every second row: k = 1 gives h =
		// 0, a single pixel at X + 9, and k = 18 gives h = 9, from X to X + 18. The colour runs
		// from (40, 220, 70) to (125, 135, 36), so no channel leaves the byte range.
		for (int32_t k = 1; k <= 18; k++) {
			const int32_t h = k / 2;
			_Add(Primitive::kLine, X + 9 + h, Y + k, X + 9 - h, Y + k,
				kit::PackColor(uint8_t(40 + 5 * (k - 1)), uint8_t(220 - 5 * (k - 1)),
					uint8_t(70 - 2 * (k - 1))));
		}
	}
}

void DrawPrimitive(const kit::Canvas& canvas, const Primitive& p)
{
	switch (p.kind) {
		case Primitive::kFillRect:
			kit::FillRect(canvas, float(p.a), float(p.b), float(p.c), float(p.d), p.color);
			break;
		case Primitive::kStrokeRect:
			kit::StrokeRect(canvas, float(p.a), float(p.b), float(p.c), float(p.d), p.color);
			break;
		case Primitive::kFillEllipse:
			kit::FillEllipse(canvas, float(p.a), float(p.b), float(p.c), float(p.d), p.color);
			break;
		case Primitive::kStrokeEllipse:
			kit::StrokeEllipse(canvas, float(p.a), float(p.b), float(p.c), float(p.d), p.color);
			break;
		case Primitive::kLine:
			kit::StrokeLine(canvas, float(p.a), float(p.b), float(p.c), float(p.d), p.color);
			break;
	}
}

void BoardScene::DrawWithKit(const kit::Canvas& canvas) const
{
	for (const Primitive& p : fPrimitives)
		DrawPrimitive(canvas, p);
}

int64_t BoardScene::CountWrittenPixels() const
{
	// Every colour drawn is opaque, so a pixel left at 0 was not written.
	kit::Surface scratch(kWidth, kHeight, 0);
	const kit::Canvas canvas{&scratch, 0, 0, scratch.Bounds()};
	int64_t total = 0;
	for (const Primitive& p : fPrimitives) {
		DrawPrimitive(canvas, p);
		// Clipping keeps the loops on the surface: a cell at column 0 reaches from -1 to 20 and is
		// scanned from 0.
		const kit::IntRect area = Reach(p).Intersect(scratch.Bounds());
		for (int32_t y = area.top; y <= area.bottom; y++) {
			uint32_t* row = scratch.Row(y);
			for (int32_t x = area.left; x <= area.right; x++) {
				// Clearing each pixel once counted hands the next primitive an empty surface. A
				// pixel covered by several primitives therefore counts once for each, as with the
				// white and dark fills under a block at the cursor.
				total += row[x] != 0;
				row[x] = 0;
			}
		}
	}
	return total;
}

}  // namespace bench
