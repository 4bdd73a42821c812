// MorvaxView rounds: dealing a puzzle or an action round and ending either one.
#include "MorvaxView.h"

#include <Window.h>

#include <cstdlib>

void MorvaxView::PuzzleStart()
{
	if (fMode != MODE_NONE)
		return;

	fScore = 0;
	fMode = MODE_PUZZLE;
	fCursorX = 0;
	fCursorY = 0;

	for (int x = 0; x < BOARD_COLUMNS; x++) {
		for (int y = 0; y < BOARD_ROWS; y++) {
			DrawBlank(x, y);
			fBoard[x * BOARD_ROWS + y] = rand() % 4 + 1;
		}
	}

	Redraw();
}

void MorvaxView::ActionStart()
{
	if (fMode != MODE_NONE)
		return;

	fPulseInterval = 1000000;
	fScore = 0;
	fMode = MODE_ACTION;
	fCursorX = 0;
	fCursorY = 0;

	for (int x = 0; x < BOARD_COLUMNS; x++) {
		for (int y = 0; y < 8; y++)
			fBoard[x * BOARD_ROWS + y] = CELL_EMPTY;
	}

	// Only the lower six rows are dealt; the feed fills the rest.
	for (int x = 0; x < BOARD_COLUMNS; x++) {
		for (int y = 8; y < BOARD_ROWS; y++) {
			DrawBlank(x, y);
			fBoard[x * BOARD_ROWS + y] = rand() % 4 + 1;
		}
	}

	// The pulse rate is left alone: it stands at one second whenever no action round runs.
	Redraw();
}

void MorvaxView::CompleteRound()
{
	Window()->SetPulseRate(1000000);

	// The round score is compared unsigned, as the best scores are kept; a tie is not recorded.
	uint32 score = (uint32)fScore;
	if (fMode == MODE_PUZZLE && score > fPuzzleHigh) {
		fPuzzleHigh = score;
		WriteScores();
	}
	if (fMode == MODE_ACTION && score > fActionHigh) {
		fActionHigh = score;
		WriteScores();
	}

	fMode = MODE_NONE;
	// A paused round ends like any other; the next one starts running.
	fPaused = false;
	// Draw paints the title screen in MODE_NONE; the board is kept but no longer shown.
	Invalidate();
}
