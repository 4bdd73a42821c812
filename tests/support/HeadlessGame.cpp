// HeadlessGame: starts the game on the headless display and stops it again.
#include "HeadlessGame.h"

#include <Message.h>
#include <Window.h>

#include "GameView.h"
#include "MorvaxApp.h"
#include "MorvaxView.h"
#include "MorvaxWindow.h"

// The view lies below the menu bar.
static const float kViewTop = 20;

HeadlessGame::HeadlessGame(const std::string& executable)
	: fDriver(std::make_unique<kit::testing::HeadlessDriver>())
{
	if (!executable.empty())
		fDriver->SetExecutablePath(executable);
	fApp = std::make_unique<MorvaxApp>();
	fDriver->Start(fApp.get());
	fWindow = fDriver->FindWindow("Morvax");
	if (fWindow == nullptr)
		return;
	fDriver->RunOnWindow(fWindow, [this] { fView = GameViewIn(fWindow); });
}


HeadlessGame::~HeadlessGame()
{
	if (fDriver->IsRunning())
		fDriver->Quit();
	fApp.reset();
	fDriver.reset();
}


int
HeadlessGame::State::Blocks() const
{
	int count = 0;
	for (int8 cell : board)
		count += cell != CELL_EMPTY;
	return count;
}


HeadlessGame::State
HeadlessGame::Now()
{
	State state{};
	fDriver->RunOnWindow(fWindow, [&] {
		state.mode = fView->fMode;
		state.score = fView->fScore;
		state.puzzleHigh = fView->fPuzzleHigh;
		state.actionHigh = fView->fActionHigh;
		for (size_t i = 0; i < state.board.size(); i++)
			state.board[i] = fView->fBoard[i];
	});
	return state;
}


void
HeadlessGame::Command(uint32 what)
{
	fWindow->PostMessage(what);
	fDriver->WaitIdle();
}


bool
HeadlessGame::PlayAnyMove()
{
	State state = Now();
	for (int x = 0; x < BOARD_COLUMNS; x++) {
		for (int y = 0; y < BOARD_ROWS; y++) {
			int8 code = state.board[x * BOARD_ROWS + y];
			if (code == CELL_EMPTY)
				continue;
			bool pair = (x + 1 < BOARD_COLUMNS && state.board[(x + 1) * BOARD_ROWS + y] == code)
				|| (y + 1 < BOARD_ROWS && state.board[x * BOARD_ROWS + y + 1] == code);
			if (!pair)
				continue;
			float px = float(x * CELL_SIZE + CELL_SIZE / 2);
			float py = kViewTop + float(y * CELL_SIZE + CELL_SIZE / 2);
			fDriver->MoveMouse(fWindow, px, py);
			fDriver->Click(fWindow, px, py);
			return true;
		}
	}
	return false;
}


bool
HeadlessGame::Quit()
{
	Command(MSG_QUIT);
	return fDriver->WaitForRunToReturn();
}
