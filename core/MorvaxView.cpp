// MorvaxView: construction of the game view and the state it holds before the first round.
#include "MorvaxView.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

MorvaxView::MorvaxView(BRect frame)
	: BView(frame, "MorvaxView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED),
	  fMode(MODE_NONE),
	  // A best score the file does not provide stays 0; ReadScores assigns only what it reads.
	  fPuzzleHigh(0),
	  fActionHigh(0),
	  fCursorX(0),
	  fCursorY(0),
	  // The title screen shows the last round's score before any round has been played.
	  fScore(0),
	  fPulseInterval(1000000),
	  fRemoved(0),
	  fPaused(false)
{
	memset(fBoard, CELL_EMPTY, sizeof(fBoard));
	memset(fText, 0, sizeof(fText));

	ReadScores();
	fMode = MODE_NONE;
	srand(time(NULL));
}

MorvaxView::~MorvaxView() {}
