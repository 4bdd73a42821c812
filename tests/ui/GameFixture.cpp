// GameFixture: starts and stops the game around each test and saves a failing test's screen.
#include "GameFixture.h"

#include <Window.h>

#include <render/Surface.h>

#include <filesystem>

#include "GameView.h"
#include "MorvaxView.h"
#include "WholeFile.h"

namespace fs = std::filesystem;

void
GameFixture::SetUp()
{
	fFolder = std::make_unique<TempFolder>("morvax-ui");
	fDir = fFolder->Path();
	if (const char* scores = InitialScores())
		WriteScoreFile(scores);
	_StartApp();
}


void
GameFixture::_StartApp()
{
	fDriver = std::make_unique<kit::testing::HeadlessDriver>();
	fDriver->SetExecutablePath(fDir + "/morvax");
	fApp = std::make_unique<MorvaxApp>();
	fDriver->Start(fApp.get());
	fWindow = fDriver->FindWindow("Morvax");
	ASSERT_NE(fWindow, nullptr);
	OnWindow([this] { fView = GameViewIn(fWindow); });
	ASSERT_NE(fView, nullptr);
}


void
GameFixture::RestartApp()
{
	if (fDriver->IsRunning()) {
		ASSERT_TRUE(fDriver->Quit());
	}
	fApp.reset();
	fDriver.reset();
	fWindow = nullptr;
	fView = nullptr;
	std::error_code error;
	fs::remove(fDir + "/Scores.txt", error);
	if (const char* scores = InitialScores())
		WriteScoreFile(scores);
	_StartApp();
}


void
GameFixture::TearDown()
{
	if (HasFailure() && fDriver && fDriver->IsRunning() && fWindow != nullptr) {
		const ::testing::TestInfo* info
			= ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(info->test_suite_name()) + "." + info->name();
		for (char& c : name) {
			if (c == '/')
				c = '_';
		}
		fDriver->SavePng(fWindow, std::string(MORVAX_UI_ARTIFACTS) + "/" + name + ".png");
	}
	if (fDriver && fDriver->IsRunning()) {
		EXPECT_TRUE(fDriver->Quit());
	}
	fApp.reset();
	fDriver.reset();
	fFolder.reset();
}


void
GameFixture::OnWindow(const std::function<void()>& fn)
{
	fDriver->RunOnWindow(fWindow, fn);
}


GameFixture::State
GameFixture::Now()
{
	State state{};
	OnWindow([&] {
		state.mode = fView->fMode;
		state.cursorX = fView->fCursorX;
		state.cursorY = fView->fCursorY;
		state.score = fView->fScore;
		state.puzzleHigh = fView->fPuzzleHigh;
		state.actionHigh = fView->fActionHigh;
		state.board.assign(fView->fBoard, fView->fBoard + BOARD_COLUMNS * BOARD_ROWS);
	});
	return state;
}


void
GameFixture::_Place(const std::vector<std::string>& picture, int cursorX, int cursorY)
{
	ASSERT_LE(picture.size(), size_t(BOARD_ROWS));
	for (int i = 0; i < BOARD_COLUMNS * BOARD_ROWS; i++)
		fView->fBoard[i] = CELL_EMPTY;
	int firstRow = BOARD_ROWS - int(picture.size());
	for (size_t r = 0; r < picture.size(); r++) {
		ASSERT_EQ(picture[r].size(), size_t(BOARD_COLUMNS)) << picture[r];
		for (int x = 0; x < BOARD_COLUMNS; x++) {
			int8 code = CELL_EMPTY;
			switch (picture[r][x]) {
				case 'S': code = CELL_SQUARE; break;
				case 'C': code = CELL_CIRCLE; break;
				case 'X': code = CELL_CROSS; break;
				case 'T': code = CELL_TRIANGLE; break;
				default: break;
			}
			fView->fBoard[x * BOARD_ROWS + firstRow + int(r)] = code;
		}
	}
	fView->fCursorX = int8(cursorX);
	fView->fCursorY = int8(cursorY);
	fView->fScore = 0;
}


void
GameFixture::StartPuzzleWith(const std::vector<std::string>& picture, int cursorX, int cursorY)
{
	OnWindow([&] {
		fView->PuzzleStart();
		_Place(picture, cursorX, cursorY);
		fView->Redraw();
	});
	fDriver->WaitIdle();
	ASSERT_EQ(Now().mode, MODE_PUZZLE);
}


void
GameFixture::SetBoard(const std::vector<std::string>& picture, int cursorX, int cursorY)
{
	OnWindow([&] { _Place(picture, cursorX, cursorY); });
}


uint32
GameFixture::Pixel(int x, int y) const
{
	return fDriver->Pixel(fWindow, x, y + kViewTop) & 0xffffff;
}


kit::Surface
GameFixture::Screen() const
{
	return fDriver->Screenshot(fWindow);
}


bool
GameFixture::SameScreen(const kit::Surface& a, const kit::Surface& b) const
{
	if (a.Width() != b.Width() || a.Height() != b.Height())
		return false;
	for (int32 y = 0; y < a.Height(); y++) {
		for (int32 x = 0; x < a.Width(); x++) {
			if (a.Pixel(x, y) != b.Pixel(x, y))
				return false;
		}
	}
	return true;
}


std::string
GameFixture::ScoreFile() const
{
	return ReadWholeFile(fDir + "/Scores.txt").value_or("<none>");
}


void
GameFixture::WriteScoreFile(const std::string& content) const
{
	WriteWholeFile(fDir + "/Scores.txt", content);
}
