// GameTable: setting up and taking down the headless application around the game view.
#include "GameTable.h"

#include <Application.h>
#include <Window.h>

#include "BoardPicture.h"
#include "HeadlessDriver.h"
#include "MorvaxView.h"

#include <cstring>

// Builds a running headless game around one MorvaxView, gives tests access to it, and takes it
// down again. The order matters: the score file and executable path are in place before the view
// is made, the driver exists before the application, and the window is shown before Start, which
// waits for it to go idle.
GameTable::GameTable(std::optional<std::string> scores)
	:
	fDriver(std::make_unique<kit::testing::HeadlessDriver>()),
	fWindow(NULL),
	fView(NULL)
{
	if (scores)
		WriteWholeFile(fFolder / "Scores.txt", *scores);
	fDriver->SetExecutablePath(fFolder / "morvax");

	fApp = std::make_unique<BApplication>("application/x-vnd.Vek-Morvax");
	// The game's own window: one-second pulses, the view filling the content area.
	fWindow = new BWindow(BRect(100, 100, 420, 400), "Morvax", B_TITLED_WINDOW,
		B_NOT_ZOOMABLE | B_NOT_RESIZABLE);
	fWindow->SetPulseRate(1000000);
	fView = new MorvaxView(BRect(0, 0, 320, 300));
	fWindow->AddChild(fView);
	fWindow->Show();
	fDriver->Start(fApp.get());
}


// Quit waits for Run() to return before the application is freed; the driver, made first, goes
// after it.
GameTable::~GameTable()
{
	fDriver->Quit();
	fApp.reset();
	fDriver.reset();
}


void
GameTable::OnWindow(const std::function<void()>& fn) const
{
	fDriver->RunOnWindow(fWindow, fn);
}


GameState
GameTable::State() const
{
	GameState state;
	// One visit copies everything, so no pulse can fall between the board and the rate.
	OnWindow([&] {
		state.mode = fView->fMode;
		state.puzzleHigh = fView->fPuzzleHigh;
		state.actionHigh = fView->fActionHigh;
		memcpy(state.board, fView->fBoard, sizeof(state.board));
		state.cursorX = fView->fCursorX;
		state.cursorY = fView->fCursorY;
		state.score = fView->fScore;
		state.pulseInterval = fView->fPulseInterval;
		state.pulseRate = fWindow->PulseRate();
	});
	return state;
}


void
GameTable::SetRound(int mode, const std::vector<std::string>& rows, int cursorX, int cursorY,
	int32 score) const
{
	int8 cells[BOARD_COLUMNS * BOARD_ROWS];
	// Parsed before the view is touched, so a malformed picture throws with the round unchanged.
	board::Set(cells, rows);
	OnWindow([&] {
		fView->fMode = (int8)mode;
		memcpy(fView->fBoard, cells, sizeof(cells));
		fView->fCursorX = (int8)cursorX;
		fView->fCursorY = (int8)cursorY;
		fView->fScore = score;
	});
}


std::string
GameState::Picture() const
{
	return board::Picture(board);
}


// Counts nonzero codes, which equals the blocks only while the empty code is 0.
int
GameState::Filled() const
{
	int filled = 0;
	for (int8 cell : board)
		filled += cell != 0;
	return filled;
}
