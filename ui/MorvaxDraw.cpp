// MorvaxDraw: everything the game view paints: the title screen, the board's cells and shapes,
// the cursor cell, the score band and the cover of a paused round.
//
// Nothing is cached and there is no off-screen picture: every call paints straight into the
// view from the current game state. Each operation sets the colour (and for text the size) it
// needs, so none depends on what another left behind.
#include "MorvaxView.h"

#include <cstddef>
#include <cstdio>

namespace {

const rgb_color kBlank = {255, 255, 255, 255};
const rgb_color kFocus = {45, 45, 45, 255};
const rgb_color kText = {20, 20, 20, 255};
// A paused round's cover: a light grey, so it is not taken for the white title screen.
const rgb_color kCover = {222, 222, 222, 255};

// One step of a shape drawn as rectangles, relative to the cell's top-left pixel.
struct RectStep {
	rgb_color color;
	bool fill;
	int left;
	int top;
	int right;
	int bottom;
};

// Blue, bright at the rim and darker towards the middle.
const RectStep kSquare[] = {
	{{20, 20, 220, 255}, false, 2, 2, 17, 17},
	{{20, 20, 200, 255}, false, 3, 3, 16, 16},
	{{20, 20, 180, 255}, false, 4, 4, 15, 15},
	{{20, 20, 160, 255}, true, 5, 5, 14, 14},
};

// Two grey bars; each bar's outlines run straight across the other bar, which gives the
// middle of the cross its lattice.
const RectStep kCross[] = {
	{{100, 100, 100, 255}, true, 5, 1, 14, 18},
	{{100, 100, 100, 255}, true, 1, 5, 18, 14},
	{{80, 80, 80, 255}, false, 6, 2, 13, 17},
	{{80, 80, 80, 255}, false, 2, 6, 17, 13},
	{{60, 60, 60, 255}, false, 7, 3, 12, 16},
	{{60, 60, 60, 255}, false, 3, 7, 16, 12},
};

// Paints a shape made of rectangles, step by step, in the cell whose top-left pixel is
// (left, top).
template <size_t N>
void DrawRectSteps(BView* view, const RectStep (&steps)[N], float left, float top)
{
	for (const RectStep& step : steps) {
		view->SetHighColor(step.color);
		BRect rect(left + step.left, top + step.top, left + step.right, top + step.bottom);
		if (step.fill)
			view->FillRect(rect, B_SOLID_HIGH);
		else
			view->StrokeRect(rect, B_SOLID_HIGH);
	}
}

// Red rings around the centre (10, 10), dark at the rim and brighter towards the middle.
struct RingStep {
	rgb_color color;
	bool fill;
	float radius;
};

const RingStep kCircle[] = {
	{{160, 20, 20, 255}, false, 8},
	{{180, 20, 20, 255}, true, 7},
	{{200, 20, 20, 255}, false, 6},
	{{220, 20, 20, 255}, true, 5},
};

}  // namespace

void MorvaxView::Draw(BRect updateRect)
{
	if (fMode != MODE_NONE && fPaused) {
		DrawPaused();
		DrawScore();
		return;
	}
	if (fMode != MODE_NONE) {
		Redraw();
		return;
	}

	// The title screen has no background of its own: the platform has just filled the area
	// with the view colour, white.
	MovePenTo(10, 140);
	SetHighColor(kText);
	SetFontSize(72);
	DrawString("Morvax");

	float right = Bounds().right;

	snprintf(fText, sizeof(fText), "Last round score: %ld", (long)fScore);
	SetFontSize(18);
	MovePenTo(right * 0.5 - StringWidth(fText) * 0.5, 200);
	DrawString(fText);

	// The best scores are unsigned 32-bit values and are shown as such.
	snprintf(fText, sizeof(fText), "Puzzle mode high score: %lu", (unsigned long)fPuzzleHigh);
	MovePenTo(right * 0.5 - StringWidth(fText) * 0.5, 230);
	DrawString(fText);

	snprintf(fText, sizeof(fText), "Action mode high score: %lu", (unsigned long)fActionHigh);
	MovePenTo(right * 0.5 - StringWidth(fText) * 0.5, 260);
	DrawString(fText);
}

void MorvaxView::Redraw()
{
	for (int x = 0; x < BOARD_COLUMNS; x++) {
		for (int y = 0; y < BOARD_ROWS; y++)
			DrawAt(x, y, fBoard[x * BOARD_ROWS + y]);
	}

	if (fBoard[fCursorX * BOARD_ROWS + fCursorY] == CELL_EMPTY)
		DrawFocus(fCursorX, fCursorY);

	DrawScore();
	Sync();
}

void MorvaxView::DrawAt(const int& x, const int& y, const int& code)
{
	DrawBlank(x, y);

	switch (code) {
		case CELL_SQUARE: DrawSquare(x, y); break;
		case CELL_CIRCLE: DrawCircle(x, y); break;
		case CELL_CROSS: DrawCross(x, y); break;
		case CELL_TRIANGLE: DrawTriangle(x, y); break;
		default:
			// Empty, or a code no block has: the cell stays blank.
			break;
	}
}

void MorvaxView::DrawSquare(int x, int y)
{
	if (x == fCursorX && y == fCursorY)
		DrawFocus(x, y);

	DrawRectSteps(this, kSquare, x * CELL_SIZE, y * CELL_SIZE);
}

void MorvaxView::DrawCircle(int x, int y)
{
	if (x == fCursorX && y == fCursorY)
		DrawFocus(x, y);

	BPoint center(x * CELL_SIZE + 10, y * CELL_SIZE + 10);
	for (const RingStep& step : kCircle) {
		SetHighColor(step.color);
		if (step.fill)
			FillEllipse(center, step.radius, step.radius, B_SOLID_HIGH);
		else
			StrokeEllipse(center, step.radius, step.radius, B_SOLID_HIGH);
	}
}

void MorvaxView::DrawCross(int x, int y)
{
	if (x == fCursorX && y == fCursorY)
		DrawFocus(x, y);

	DrawRectSteps(this, kCross, x * CELL_SIZE, y * CELL_SIZE);
}

void MorvaxView::DrawTriangle(int x, int y)
{
	if (x == fCursorX && y == fCursorY)
		DrawFocus(x, y);

	float left = x * CELL_SIZE;
	float top = y * CELL_SIZE;
	// One line per row, apex at the top: the line grows by a pixel at each end after every
	// odd row, and shades from green to olive.
	for (int k = 1; k <= 18; k++) {
		int h = k / 2;
		SetHighColor(40 + 5 * (k - 1), 220 - 5 * (k - 1), 70 - 2 * (k - 1));
		StrokeLine(BPoint(left + 9 + h, top + k), BPoint(left + 9 - h, top + k), B_SOLID_HIGH);
	}
}

void MorvaxView::DrawBlank(int x, int y)
{
	SetHighColor(kBlank);
	FillRect(
		BRect(x * CELL_SIZE, y * CELL_SIZE, x * CELL_SIZE + 19, y * CELL_SIZE + 19), B_SOLID_HIGH);
}

void MorvaxView::DrawFocus(int x, int y)
{
	SetHighColor(kFocus);
	FillRect(
		BRect(x * CELL_SIZE, y * CELL_SIZE, x * CELL_SIZE + 19, y * CELL_SIZE + 19), B_SOLID_HIGH);
}

void MorvaxView::DrawScore()
{
	// Wiping the whole band first keeps no trace of a longer text drawn before.
	SetHighColor(kBlank);
	FillRect(BRect(0, 280, 320, 300), B_SOLID_HIGH);

	SetHighColor(kText);
	SetFontSize(22);
	snprintf(fText, sizeof(fText), "Current score: %ld", (long)fScore);
	float width = StringWidth(fText);
	MovePenTo(Bounds().right * 0.5 - width * 0.5, 298);
	DrawString(fText);
}

void MorvaxView::DrawPaused()
{
	// The whole board, every cell of it, goes under the cover; the score band stays as it is.
	SetHighColor(kCover);
	FillRect(BRect(0, 0, BOARD_COLUMNS * CELL_SIZE - 1, BOARD_ROWS * CELL_SIZE - 1), B_SOLID_HIGH);

	float middle = Bounds().right * 0.5;
	SetHighColor(kText);
	SetFontSize(48);
	MovePenTo(middle - StringWidth("Paused") * 0.5, 130);
	DrawString("Paused");

	SetFontSize(14);
	const char* hint = "Click or press a key to go on";
	MovePenTo(middle - StringWidth(hint) * 0.5, 175);
	DrawString(hint);
}

void MorvaxView::AdjustCoords(int& x, int& y)
{
	x *= CELL_SIZE;
	y *= CELL_SIZE;
}
