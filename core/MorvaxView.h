// MorvaxView: the game's one view and the owner of the whole game (board, cursor, mode, scores).
//
// The game core (rounds, moves, the action feed, the score file) lives in core/, the drawing
// and the input hooks in ui/; all of them are methods of this one class.
#ifndef MORVAX_VIEW_H
#define MORVAX_VIEW_H

#include <SupportDefs.h>
#include <View.h>

#include "ScoreLocation.h"

#define BOARD_COLUMNS 16
#define BOARD_ROWS 14
#define CELL_SIZE 20

#define CELL_EMPTY 0
#define CELL_SQUARE 1
#define CELL_CIRCLE 2
#define CELL_CROSS 3
#define CELL_TRIANGLE 4

#define MODE_NONE 0
#define MODE_PUZZLE 1
#define MODE_ACTION 2

// The action round's feed: blocks added at each pulse, how much each pulse shortens the
// period, and the shortest period, in microseconds.
#define BLOCKS_PER_PULSE 3
#define PULSE_STEP 2500
#define PULSE_FLOOR 10000

class MorvaxView : public BView {
public:
	MorvaxView(BRect frame);
	virtual ~MorvaxView();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void Pulse();

	// Rounds.
	void PuzzleStart();
	void ActionStart();
	void CompleteRound();

	// Moves.
	void Trigger();
	void RemoveIt(int x, int y, int code);

	// The action round's feed.
	void AddBlock();

	// Pausing an action round: its clock stops and its board is covered.
	void PauseRound();
	void ResumeRound();

	// The score file, found as the environment says (the running process's by default).
	void ReadScores(const ScoreEnvironment& environment = ScoreEnvironment::FromProcess());
	// reset: the reset command's write, the only one that may lower a best score on disk.
	void WriteScores(bool reset = false);

	// Drawing.
	void Redraw();
	void DrawAt(const int& x, const int& y, const int& code);
	void DrawSquare(int x, int y);
	void DrawCircle(int x, int y);
	void DrawCross(int x, int y);
	void DrawTriangle(int x, int y);
	void DrawBlank(int x, int y);
	void DrawFocus(int x, int y);
	void DrawScore();
	void DrawPaused();
	void AdjustCoords(int& x, int& y);

	// Input.
	void MoveFocus(char direction);

	// The game state, read and changed directly by the drawing, the input and the window.
	int8 fMode;
	uint32 fPuzzleHigh;
	uint32 fActionHigh;
	int8 fBoard[BOARD_COLUMNS * BOARD_ROWS];  // column by column: cell (x, y) is x * 14 + y
	int8 fCursorX;
	int8 fCursorY;
	char fText[64];  // one status line at a time; the longest is a high-score line
	int32 fScore;
	uint32 fPulseInterval;
	uint16 fRemoved;
	// Where ReadScores found the score file to live; WriteScores writes there.
	ScoreLocation fScoreLocation;
	bool fPaused;  // an action round whose clock stands still until the player goes on

private:
	// Whether the player's data folder may be used now (true when the scores do not live
	// there); one that is a link or another user's is said once and given up for the run.
	bool _MayUsePlayerFolder(bool forWriting);
};

#endif
