// BoardScene: the primitives of one board repaint as a list, so that other renderers can draw
// exactly what the game draws and the bytes a repaint writes can be counted.
//
// The list follows the game's own repaint: columns outside, rows inside, each cell blanked and
// then drawn (the cursor cell dark first when it holds a block), the empty cursor cell darkened
// afterwards, then the score band wiped. The score text is not a primitive; it is drawn by
// whoever draws the scene, at the size and baseline kept here.
#ifndef MORVAX_BENCH_BOARD_SCENE_H
#define MORVAX_BENCH_BOARD_SCENE_H

#include "render/Surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Primitive {
	enum Kind {
		kFillRect,
		kStrokeRect,
		kFillEllipse,
		kStrokeEllipse,
		kLine
	};
	Kind kind;
	// Rectangles: left, top, right, bottom (edges included). Ellipses: centre x, centre y,
	// radius, radius. Lines: x0, y, x1, y (one row each).
	int32_t a;
	int32_t b;
	int32_t c;
	int32_t d;
	uint32_t color;  // 0xAARRGGBB
};

class BoardScene {
public:
	static constexpr int32_t kWidth = 321;  // the view's bounds, (0, 0) to (320, 300)
	static constexpr int32_t kHeight = 301;
	static constexpr float kTextSize = 22;
	static constexpr float kBaseline = 298;

	// board: 16 x 14 codes, column by column, as the game keeps them.
	BoardScene(const int8_t* board, int32_t cursorX, int32_t cursorY, int32_t score);

	const std::vector<Primitive>& Primitives() const { return fPrimitives; }
	const std::string& ScoreText() const { return fScoreText; }

	// Draws every primitive with the kit's rasterizer (no text).
	void DrawWithKit(const kit::Canvas& canvas) const;

	// Pixels each primitive writes, summed, counted by drawing them one by one into a scratch
	// surface and comparing it with what it held before.
	int64_t CountWrittenPixels() const;

private:
	void _Cell(int32_t x, int32_t y, int32_t code, bool cursor);
	void _Add(Primitive::Kind kind, int32_t a, int32_t b, int32_t c, int32_t d, uint32_t color);

	std::vector<Primitive> fPrimitives;
	std::string fScoreText;
};

// Draws one primitive with the kit's rasterizer.
void DrawPrimitive(const kit::Canvas& canvas, const Primitive& primitive);

}  // namespace bench

#endif
