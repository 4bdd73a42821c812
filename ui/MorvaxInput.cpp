// MorvaxInput: the game view's pointer and key hooks, and the cursor's steps.
//
// Every hook drops its event while no round runs; F1 and the pause keys alone work on the
// title screen too. While a round is paused the pointer does nothing, and a click or a key
// only goes on with the round (Escape still ends it). The cursor members always change before
// the cells are repainted: the shape operations draw the dark cursor background beneath a
// block only in the cell the cursor names, so the cell just left comes out plain.
#include "MorvaxView.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include "MorvaxWindow.h"

namespace {

// The physical key behind the bytes (it tells the function keys apart), and whether the
// platform repeats a held key, from the key message being handled.
void ReadKey(BWindow* window, int32* key, bool* repeated)
{
	*key = 0;
	*repeated = false;
	BMessage* message = window != NULL ? window->CurrentMessage() : NULL;
	if (message == NULL)
		return;
	message->FindInt32("key", key);
	int32 repeat = 0;
	*repeated = message->FindInt32("be:key_repeat", &repeat) == B_OK && repeat > 0;
}

}  // namespace

void MorvaxView::AttachedToWindow()
{
	MakeFocus(true);
}

void MorvaxView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fMode == MODE_NONE || fPaused)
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

void MorvaxView::MouseDown(BPoint where)
{
	if (fMode == MODE_NONE)
		return;
	// The click that goes on with a paused round plays no move: the board was not in view.
	if (fPaused) {
		ResumeRound();
		return;
	}

	// Any button, anywhere in the view: the move is played at the cursor cell.
	Trigger();
}

void MorvaxView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 key = 0;
	bool repeated = false;
	ReadKey(Window(), &key, &repeated);
	bool function = numBytes == 1 && bytes[0] == B_FUNCTION_KEY;

	if (function && key == B_F1_KEY) {
		Window()->PostMessage(MSG_ABOUT);
		return;
	}
	// The Pause key, and P for keyboards without one, pause an action round and go on
	// with it; a held key does not flip it back and forth.
	bool pauseKey =
		(function && key == B_PAUSE_KEY) || (numBytes == 1 && (bytes[0] == 'p' || bytes[0] == 'P'));
	if (pauseKey) {
		if (!repeated) {
			if (fPaused)
				ResumeRound();
			else
				PauseRound();
		}
		return;
	}

	if (fMode == MODE_NONE)
		return;
	if (fPaused) {
		if (numBytes == 1 && bytes[0] == B_ESCAPE)
			CompleteRound();
		else if (!repeated)
			ResumeRound();
		return;
	}
	if (numBytes != 1)
		return;

	// Keys not listed here are dropped, not handed to the default key handling.
	switch (bytes[0]) {
		case B_ENTER:
		case B_SPACE: Trigger(); break;
		case B_ESCAPE: CompleteRound(); break;
		case B_LEFT_ARROW: MoveFocus('l'); break;
		case B_RIGHT_ARROW: MoveFocus('r'); break;
		case B_UP_ARROW: MoveFocus('u'); break;
		case B_DOWN_ARROW: MoveFocus('d'); break;
		default: break;
	}
}

void MorvaxView::MoveFocus(char direction)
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
		default: break;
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
