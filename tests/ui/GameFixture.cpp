// GameFixture: starts and stops the game around each test and saves a failing test's screen.
#include "GameFixture.h"

#include <Window.h>

#include <cstring>
#include <filesystem>

#include "MorvaxView.h"

namespace fs = std::filesystem;

// Runs one game per test and lets the test put a chosen board into its view. fGame owns the game,
// while fDriver, fWindow and fView are raw pointers taken from it, so _Shown must fetch them again
// after a start or restart. Board changes run through OnWindow, because _Place writes the view's
// members directly.
void GameFixture::SetUp()
{
	HeadlessGame::Setup setup;
	if (const char* scores = InitialScores())
		setup.scores = scores;
	fGame = std::make_unique<HeadlessGame>(setup);
	_Shown();
}

void GameFixture::_Shown()
{
	fDriver = &fGame->Driver();
	fWindow = fGame->Window();
	fView = fGame->View();
	ASSERT_NE(fWindow, nullptr);
	ASSERT_NE(fView, nullptr);
}

void GameFixture::RestartApp()
{
	if (fDriver->IsRunning()) {
		ASSERT_TRUE(fDriver->Quit());
	}
	fGame->Restart([this] {
		std::error_code error;
		// The error code overload reports a missing file instead of throwing. With null
		// InitialScores the file stays deleted.
		fs::remove(fGame->ScorePath(), error);
		if (const char* scores = InitialScores())
			WriteScoreFile(scores);
	});
	_Shown();
}

void GameFixture::TearDown()
{
	// The picture needs the running game, so it comes before Quit.
	if (HasFailure() && fGame && fDriver->IsRunning() && fWindow != nullptr) {
		const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(info->test_suite_name()) + "." + info->name();
		for (char& c : name) {
			// Parameterised test names contain slashes, which a path would take for folders:
			// "A/B.C/x2" becomes "A_B.C_x2".
			if (c == '/')
				c = '_';
		}
		fDriver->SavePng(fWindow, std::string(MORVAX_UI_ARTIFACTS) + "/" + name + ".png");
	}
	if (fGame && fDriver->IsRunning()) {
		EXPECT_TRUE(fDriver->Quit());
	}
	fGame.reset();
}

void GameFixture::_Place(const Board& board, int cursorX, int cursorY)
{
	// Cells must lie column by column, as in fBoard: (1, 13) is at 1 * BOARD_ROWS + 13.
	memcpy(fView->fBoard, board.AllCells().data(), sizeof(fView->fBoard));
	fView->fCursorX = int8(cursorX);
	fView->fCursorY = int8(cursorY);
	fView->fScore = 0;
}

void GameFixture::StartPuzzleWith(const std::vector<std::string>& picture, int cursorX, int cursorY)
{
	Board board = Board::FromPicture(picture);
	OnWindow([&] {
		// Must precede _Place, which overwrites the round's board, cursor and score.
		fView->PuzzleStart();
		_Place(board, cursorX, cursorY);
		fView->Redraw();
	});
	fDriver->WaitIdle();
	ASSERT_EQ(Now().mode, MODE_PUZZLE);
}

void GameFixture::SetBoard(const std::vector<std::string>& picture, int cursorX, int cursorY)
{
	Board board = Board::FromPicture(picture);
	// Nothing is redrawn here; a test that compares pixels must repaint first.
	OnWindow([&] { _Place(board, cursorX, cursorY); });
}

std::string GameFixture::ScoreFile() const
{
	return fGame->ScoreFile().value_or("<none>");
}

void GameFixture::WriteScoreFile(const std::string& content) const
{
	fGame->WriteScoreFile(content);
}
