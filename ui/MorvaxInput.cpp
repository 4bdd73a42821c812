// MorvaxInput: the game view's pointer and key hooks, and the cursor's steps.
//
// Every hook drops its event while no round runs. The cursor members always change before the
// cells are repainted: the shape operations draw the dark cursor background beneath a block
// only in the cell the cursor names, so the cell just left comes out plain.
#include "MorvaxView.h"

#include <InterfaceDefs.h>

void
MorvaxView::AttachedToWindow()
{
	MakeFocus(true);
}


void
MorvaxView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fMode == MODE_NONE)
		return;

	// Tested before the fraction is dropped, so that x = -0.5 is off the board rather than
	// column 0; the negated form also turns a NaN away.
	double column = where.x / (double)CELL_SIZE;
	double row = where.y / (double)CELL_SIZE;
	if (!(column >= 0 && column < BOARD_COLUMNS && row >= 0 && row < BOARD_ROWS))
		return;

	int oldX = fCursorX;
	int oldY = fCursorY;
	fCursorX = (int8)column;
	fCursorY = (int8)row;

	// Both cells are repainted on every movement, the same cell twice within one cell.
	DrawAt(oldX, oldY, fBoard[oldX * BOARD_ROWS + oldY]);
	int newX = fCursorX;
	int newY = fCursorY;
	DrawAt(newX, newY, fBoard[newX * BOARD_ROWS + newY]);
	if (fBoard[newX * BOARD_ROWS + newY] == CELL_EMPTY)
		DrawFocus(newX, newY);
}


void
MorvaxView::MouseDown(BPoint where)
{
	if (fMode == MODE_NONE)
		return;

	// Any button, anywhere in the view: the move is played at the cursor cell.
	Trigger();
}


void
MorvaxView::KeyDown(const char* bytes, int32 numBytes)
{
	if (fMode == MODE_NONE)
		return;
	if (numBytes != 1)
		return;

	// Keys not listed here are dropped, not handed to the default key handling.
	switch (bytes[0]) {
		case B_ENTER:
		case B_SPACE:
			Trigger();
			break;
		case B_ESCAPE:
			CompleteRound();
			break;
		case B_LEFT_ARROW:
			MoveFocus('l');
			break;
		case B_RIGHT_ARROW:
			MoveFocus('r');
			break;
		case B_UP_ARROW:
			MoveFocus('u');
			break;
		case B_DOWN_ARROW:
			MoveFocus('d');
			break;
		default:
			break;
	}
}


void
MorvaxView::MoveFocus(char direction)
{
	int stepX = 0;
	int stepY = 0;
	switch (direction) {
		case 'u':
			if (fCursorY > 0)
				stepY = -1;
			break;
		case 'd':
			if (fCursorY <= BOARD_ROWS - 2)
				stepY = 1;
			break;
		case 'l':
			if (fCursorX > 0)
				stepX = -1;
			break;
		case 'r':
			if (fCursorX <= BOARD_COLUMNS - 2)
				stepX = 1;
			break;
		default:
			break;
	}

	if (stepX != 0 || stepY != 0) {
		int oldX = fCursorX;
		int oldY = fCursorY;
		DrawBlank(oldX, oldY);
		fCursorX = (int8)(oldX + stepX);
		fCursorY = (int8)(oldY + stepY);
		int newX = fCursorX;
		int newY = fCursorY;
		DrawAt(oldX, oldY, fBoard[oldX * BOARD_ROWS + oldY]);
		DrawAt(newX, newY, fBoard[newX * BOARD_ROWS + newY]);
	}

	// Also when the edge refused the step, so an empty cursor cell always shows.
	if (fBoard[fCursorX * BOARD_ROWS + fCursorY] == CELL_EMPTY)
		DrawFocus(fCursorX, fCursorY);

	Sync();
}
