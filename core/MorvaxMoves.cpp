// MorvaxView moves: removing the group under the cursor, settling the board and scoring.
#include "MorvaxView.h"

#include <cmath>

static inline int CellIndex(int x, int y)
{
	return x * BOARD_ROWS + y;
}

void MorvaxView::Trigger()
{
	int x = fCursorX;
	int y = fCursorY;
	int code = fBoard[CellIndex(x, y)];
	fRemoved = 1;

	// A lone block, or an empty cell, is no move: nothing is removed, scored or drawn.
	if (code == CELL_EMPTY)
		return;
	bool grouped = (x < BOARD_COLUMNS - 1 && fBoard[CellIndex(x + 1, y)] == code)
		|| (x > 0 && fBoard[CellIndex(x - 1, y)] == code)
		|| (y < BOARD_ROWS - 1 && fBoard[CellIndex(x, y + 1)] == code)
		|| (y > 0 && fBoard[CellIndex(x, y - 1)] == code);
	if (!grouped)
		return;

	fBoard[CellIndex(x, y)] = CELL_EMPTY;
	RemoveIt(x, y, code);

	// Settling is deliberately three passes, not "until stable": each drop halves a run of
	// empty cells under a block, and each pass closes one empty column per place. A run of
	// eight or more empty cells, or eight or more emptied columns side by side, is left
	// partly open until a later move settles the board again. This is the game's own rule.
	for (int pass = 0; pass < 3; pass++) {
		for (int j = 0; j < BOARD_COLUMNS; j++) {
			// Drop: the cell that has just moved into row k is not looked at again.
			for (int k = BOARD_ROWS - 1; k >= 1; k--) {
				if (fBoard[CellIndex(j, k)] != CELL_EMPTY)
					continue;
				for (int n = k; n >= 1; n--)
					fBoard[CellIndex(j, n)] = fBoard[CellIndex(j, n - 1)];
				fBoard[CellIndex(j, 0)] = CELL_EMPTY;
			}

			// Close: the column that moves into place j waits for the next pass.
			if (j == BOARD_COLUMNS - 1)
				continue;
			bool empty = true;
			for (int k = 0; k < BOARD_ROWS; k++) {
				if (fBoard[CellIndex(j, k)] != CELL_EMPTY) {
					empty = false;
					break;
				}
			}
			if (!empty)
				continue;
			for (int m = j; m < BOARD_COLUMNS - 1; m++) {
				for (int k = 0; k < BOARD_ROWS; k++)
					fBoard[CellIndex(m, k)] = fBoard[CellIndex(m + 1, k)];
			}
			for (int k = 0; k < BOARD_ROWS; k++)
				fBoard[CellIndex(BOARD_COLUMNS - 1, k)] = CELL_EMPTY;
		}
	}

	uint32 n = fRemoved;
	uint32 points;
	if (fMode == MODE_PUZZLE)
		points = n * n * n;
	else
		points = (uint32)(int)pow((double)n, 2.2);
	// Added in unsigned arithmetic so that a score past the signed range wraps instead of
	// overflowing; the best scores compare it unsigned anyway.
	fScore = (int32)((uint32)fScore + points);

	Redraw();

	if (fMode != MODE_PUZZLE)
		return;

	for (int i = 0; i < BOARD_COLUMNS; i++) {
		for (int k = 0; k < BOARD_ROWS; k++) {
			int cell = fBoard[CellIndex(i, k)];
			if (cell == CELL_EMPTY)
				continue;
			if (i < BOARD_COLUMNS - 1 && fBoard[CellIndex(i + 1, k)] == cell)
				return;
			if (k < BOARD_ROWS - 1 && fBoard[CellIndex(i, k + 1)] == cell)
				return;
		}
	}
	CompleteRound();
}

void MorvaxView::RemoveIt(int x, int y, int code)
{
	fBoard[CellIndex(x, y)] = CELL_EMPTY;

	// Right, left, down, up: a fixed order. Each cell is emptied before its neighbours are
	// looked at, so every block of the group is counted exactly once.
	if (x <= BOARD_COLUMNS - 2 && fBoard[CellIndex(x + 1, y)] == code) {
		fRemoved++;
		RemoveIt(x + 1, y, code);
	}
	if (x > 0 && fBoard[CellIndex(x - 1, y)] == code) {
		fRemoved++;
		RemoveIt(x - 1, y, code);
	}
	if (y <= BOARD_ROWS - 2 && fBoard[CellIndex(x, y + 1)] == code) {
		fRemoved++;
		RemoveIt(x, y + 1, code);
	}
	if (y > 0 && fBoard[CellIndex(x, y - 1)] == code) {
		fRemoved++;
		RemoveIt(x, y - 1, code);
	}
}
