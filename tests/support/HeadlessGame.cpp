// HeadlessGame: starts the game on the headless display and stops it again, and reads its state
// and its screen for the tests.
#include "HeadlessGame.h"

#include <Message.h>
#include <Window.h>

#include <MenuDriver.h>

#include "MorvaxApp.h"
#include "MorvaxView.h"
#include "MorvaxWindow.h"
#include "WholeFile.h"

#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

// The rules model and the game must speak of the same board.
static_assert(Board::kColumns == BOARD_COLUMNS && Board::kRows == BOARD_ROWS);
// SetRound() copies a Board's cells into the view's array as raw bytes, with no translation, so a
// code that differed would put wrong blocks on the board without an error.
static_assert(Board::kEmpty == CELL_EMPTY && Board::kSquare == CELL_SQUARE
	&& Board::kCircle == CELL_CIRCLE && Board::kCross == CELL_CROSS
	&& Board::kTriangle == CELL_TRIANGLE);

namespace {

// The game's view among the children of its window; called on the window's thread.
MorvaxView* GameViewIn(BWindow* window)
{
	// The last matching child wins; with none the result stays null and IsShown() reports false.
	MorvaxView* found = nullptr;
	for (int32 i = 0; i < window->CountChildren(); i++) {
		if (MorvaxView* view = dynamic_cast<MorvaxView*>(window->ChildAt(i)))
			found = view;
	}
	return found;
}

}  // namespace

uint32 ViewShot::Argb(int x, int y) const
{
	// The menu bar's height is added before scaling: at scale 2, (3, 5) reads column 6, row (5 +
	// 20) * 2 = 50.
	int32 row = (y + kViewTop) * fScale;
	int32 column = x * fScale;
	if (column < 0 || row < 0 || column >= fWindow.Width() || row >= fWindow.Height())
		return 0;
	return fWindow.Pixel(column, row);
}

uint32 ViewShot::DevicePixel(int x, int y) const
{
	// Here y already counts screen pixels, so only the menu bar's height is scaled: at scale 2, y
	// = 5 reads row 5 + 20 * 2 = 45.
	int32 row = y + kViewTop * fScale;
	if (x < 0 || row < 0 || x >= fWindow.Width() || row >= fWindow.Height())
		return 0;
	return fWindow.Pixel(x, row) & 0xffffff;
}

bool ViewShot::operator==(const ViewShot& other) const
{
	const kit::Surface& a = fWindow;
	const kit::Surface& b = other.fWindow;
	// The sizes go first because memcmp takes its length from a alone and would read past the end
	// of a smaller b. The scales are not compared.
	return a.Width() == b.Width() && a.Height() == b.Height()
		&& memcmp(a.Data(), b.Data(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

GameSetup GameSetup::WithScores(std::optional<std::string> content)
{
	GameSetup setup;
	setup.scores = std::move(content);
	return setup;
}

GameSetup GameSetup::NamedAt(std::string executable)
{
	GameSetup setup;
	setup.executable = std::move(executable);
	return setup;
}

GameSetup GameSetup::InMemory()
{
	GameSetup setup;
	setup.place = TempFolder::kMemoryIfAny;
	return setup;
}

GameSetup GameSetup::AsStarted()
{
	GameSetup setup;
	setup.asStarted = true;
	return setup;
}

HeadlessGame::HeadlessGame(const Setup& setup) : fSetup(setup)
{
	if (fSetup.asStarted) {
		// Known once the view has settled in its program's folder.
	} else if (fSetup.executable.empty()) {
		fFolder = std::make_unique<TempFolder>("morvax-game", fSetup.place);
		fFolderPath = fFolder->Path();
		// Kept in fSetup so that a Restart() names the same program and stays in the same folder.
		fSetup.executable = *fFolder / "morvax";
		// WriteScoreFile() builds its path from fFolderPath, so that is set first, and the file is
		// in place before _Start() creates the game.
		if (fSetup.scores)
			WriteScoreFile(*fSetup.scores);
	} else {
		// This folder belongs to the caller: it is not removed in the end, and fSetup.scores is
		// not written into it.
		fFolderPath = fs::path(fSetup.executable).parent_path().string();
	}
	_Start();
}

HeadlessGame::~HeadlessGame()
{
	_Stop();
}

void HeadlessGame::_Start()
{
	fDriver = std::make_unique<kit::testing::HeadlessDriver>(fSetup.scale);
	if (!fSetup.asStarted)
		fDriver->SetExecutablePath(fSetup.executable);
	fApp = std::make_unique<MorvaxApp>();
	fDriver->Start(fApp.get());
	// If no such window is found, fWindow and fView stay null. OnWindow(), Now() and Shot()
	// therefore need IsShown() to be true.
	fWindow = fDriver->FindWindow("Morvax");
	if (fWindow == nullptr)
		return;
	fDriver->RunOnWindow(fWindow, [this] { fView = GameViewIn(fWindow); });
	if (fSetup.asStarted) {
		std::error_code error;
		// Read only after the view has been reached on its thread. A failure gives an empty path
		// instead of an exception.
		fFolderPath = fs::current_path(error).string();
	}
}

void HeadlessGame::_Stop()
{
	if (fDriver != nullptr && fDriver->IsRunning())
		fDriver->Quit();
	// The loop has ended by now, and the app goes while its driver still exists, the reverse of
	// _Start().
	fApp.reset();
	fDriver.reset();
	fWindow = nullptr;
	fView = nullptr;
}

void HeadlessGame::Restart(const std::function<void()>& meanwhile)
{
	// _Stop() leaves fFolder alone and only the constructor writes fSetup.scores, so the next game
	// finds the score file as the last game, or meanwhile, left it.
	_Stop();
	if (meanwhile)
		meanwhile();
	_Start();
}

std::optional<std::string> HeadlessGame::ScoreFile() const
{
	return ReadWholeFile(ScorePath());
}

void HeadlessGame::WriteScoreFile(const std::string& content) const
{
	WriteWholeFile(ScorePath(), content);
}

void HeadlessGame::OnWindow(const std::function<void()>& fn) const
{
	fDriver->RunOnWindow(fWindow, fn);
}

GameState HeadlessGame::Now() const
{
	GameState state;
	// One visit to the window's thread copies all the fields, so they belong to the same moment.
	OnWindow([&] {
		state.mode = fView->fMode;
		state.cursorX = fView->fCursorX;
		state.cursorY = fView->fCursorY;
		state.score = fView->fScore;
		state.puzzleHigh = fView->fPuzzleHigh;
		state.actionHigh = fView->fActionHigh;
		state.pulseInterval = fView->fPulseInterval;
		state.pulseRate = fWindow->PulseRate();
		state.paused = fView->fPaused;
		state.board = Board::FromCells(fView->fBoard);
	});
	return state;
}

void HeadlessGame::SetRound(
	int mode, const Board& board, int cursorX, int cursorY, int32 score) const
{
	OnWindow([&] {
		fView->fMode = int8(mode);
		// The length is that of the view's array, so AllCells() must hold at least as many bytes,
		// in the same cell order.
		memcpy(fView->fBoard, board.AllCells().data(), sizeof(fView->fBoard));
		fView->fCursorX = int8(cursorX);
		fView->fCursorY = int8(cursorY);
		fView->fScore = score;
	});
}

ViewShot HeadlessGame::Shot() const
{
	return ViewShot(fDriver->Screenshot(fWindow), fDriver->Scale(fWindow));
}

void HeadlessGame::Command(uint32 what) const
{
	// PostMessage only queues the message; the wait lets the game handle it before the caller
	// looks at the result.
	fWindow->PostMessage(what);
	fDriver->WaitIdle();
}

bool HeadlessGame::ResetScores() const
{
	kit::testing::MenuDriver menus(*fDriver);
	// Not sent through Command(), because the alert has to be answered before it makes sense to
	// wait for idle.
	fWindow->PostMessage(MSG_RESET_SCORES);
	BAlert* alert = menus.FindAlert();
	if (alert == nullptr)
		return false;
	// The first button is "Reset"; Enter and Escape would cancel.
	menus.ClickButton(alert, 0);
	bool closed = menus.WaitForAlertToClose();
	fDriver->WaitIdle();
	return closed;
}

bool HeadlessGame::PlayAnyMove() const
{
	Board board = Now().board;
	for (int x = 0; x < Board::kColumns; x++) {
		for (int y = 0; y < Board::kRows; y++) {
			if (!board.CanPlay(x, y))
				continue;
			// The middle of the block in window coordinates: with 20-pixel cells, block (3, 4) is
			// clicked at (70, 110).
			float px = float(x * CELL_SIZE + CELL_SIZE / 2);
			float py = float(ViewShot::kViewTop + y * CELL_SIZE + CELL_SIZE / 2);
			fDriver->MoveMouse(fWindow, px, py);
			fDriver->Click(fWindow, px, py);
			return true;
		}
	}
	return false;
}

bool HeadlessGame::Quit() const
{
	// Only the loop ends here; the app and driver objects live on until _Stop().
	Command(MSG_QUIT);
	return fDriver->WaitForRunToReturn();
}
