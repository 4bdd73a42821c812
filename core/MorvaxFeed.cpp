// MorvaxView action feed: the blocks each pulse adds and the ever shorter pulse period.
#include "MorvaxView.h"

#include <Window.h>

#include <cstdlib>

void MorvaxView::Pulse()
{
	// On the title screen and in a puzzle round a pulse does nothing, the rate included.
	if (fMode != MODE_ACTION)
		return;
	// The clock of a paused round is stopped; should a pulse still come, it brings nothing.
	if (fPaused)
		return;

	for (int i = 0; i < BLOCKS_PER_PULSE; i++) {
		AddBlock();
		// A full board has ended the round and set the rate back to one second.
		if (fMode != MODE_ACTION)
			return;
	}

	if (fPulseInterval >= PULSE_FLOOR + PULSE_STEP)
		fPulseInterval -= PULSE_STEP;
	else
		fPulseInterval = PULSE_FLOOR;
	Window()->SetPulseRate((bigtime_t)fPulseInterval);
}

void MorvaxView::AddBlock()
{
	// The lowest free cell, leftmost first: the board fills row by row from the bottom.
	for (int y = BOARD_ROWS - 1; y >= 0; y--) {
		for (int x = 0; x < BOARD_COLUMNS; x++) {
			if (fBoard[x * BOARD_ROWS + y] != CELL_EMPTY)
				continue;
			int code = rand() % 4 + 1;
			fBoard[x * BOARD_ROWS + y] = code;
			DrawAt(x, y, code);
			return;
		}
	}

	// No cell is free: the round ends exactly as CompleteRound ends any round.
	CompleteRound();
}
