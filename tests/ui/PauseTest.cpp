// Tests of pausing an action round: every way in and out, the cover over the board, no blocks
// while paused, the period after going on, and the rounds and screens that cannot pause.
#include "GameFixture.h"

#include <InterfaceDefs.h>
#include <Window.h>

#include <MenuDriver.h>

#include <functional>
#include <string>
#include <vector>

#include "MorvaxView.h"
#include "MorvaxWindow.h"

namespace {

constexpr uint32 kCover = Rgb(222, 222, 222);
constexpr int kBoardRight = BOARD_COLUMNS * CELL_SIZE - 1;
constexpr int kBoardBottom = BOARD_ROWS * CELL_SIZE - 1;

}  // namespace

class PauseTest : public GameFixture {
protected:
	void SetUp() override
	{
		GameFixture::SetUp();
		fMenus = std::make_unique<kit::testing::MenuDriver>(*fDriver);
	}

	void TearDown() override
	{
		fMenus.reset();
		GameFixture::TearDown();
	}

	// A fresh game; the menu driver goes with the old one's driver.
	void Restart()
	{
		fMenus.reset();
		RestartApp();
		fMenus = std::make_unique<kit::testing::MenuDriver>(*fDriver);
	}

	void StartAction()
	{
		fWindow->PostMessage(MSG_NEW_ACTION);
		fDriver->WaitIdle();
		ASSERT_EQ(Now().mode, MODE_ACTION);
	}

	bool Paused()
	{
		bool paused = false;
		OnWindow([&] { paused = fView->fPaused; });
		return paused;
	}

	bigtime_t PulseRate()
	{
		bigtime_t rate = -1;
		OnWindow([&] { rate = fWindow->PulseRate(); });
		return rate;
	}

	void PressFunctionKey(int32 key) { fDriver->PressKey(fWindow, "\x10", 0, key); }

	// The board is under the cover: nothing but the cover's grey and the text's ink, and
	// "Paused" written across the middle.
	::testing::AssertionResult ShowsCover()
	{
		ViewShot shot = Screen();
		int ink = 0;
		for (int y = 0; y <= kBoardBottom; y++) {
			for (int x = 0; x <= kBoardRight; x++) {
				uint32 pixel = shot.Pixel(x, y);
				if (pixel == kCover)
					continue;
				// The text's antialiased edges lie between ink and cover, grey all the way.
				uint32 red = pixel >> 16, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
				if (red != green || green != blue || red > 222 || red < 20) {
					return ::testing::AssertionFailure()
						<< "pixel (" << x << ", " << y << ") is " << std::hex << pixel;
				}
				ink += y >= 80 && y <= 140;
			}
		}
		if (ink < 200)
			return ::testing::AssertionFailure() << "no \"Paused\" on the cover";
		return ::testing::AssertionSuccess();
	}

	// The score band's pixels.
	std::vector<uint32> Band()
	{
		ViewShot shot = Screen();
		std::vector<uint32> band;
		for (int y = 280; y <= 300; y++) {
			for (int x = 0; x <= 320; x++)
				band.push_back(shot.Pixel(x, y));
		}
		return band;
	}

	std::unique_ptr<kit::testing::MenuDriver> fMenus;
};

struct Way {
	const char* name;
	std::function<void()> act;
};

// Every way in pauses, covers the board and keeps the band; then no block comes however long
// the round waits, also after the focus or the window comes back.
TEST_F(PauseTest, EveryWayInStopsTheClockAndCoversTheBoard)
{
	const Way ways[] = {
		{"the Pause item", [this] { ASSERT_TRUE(fMenus->ChooseItem(fWindow, "Game", "Pause")); }},
		{"P", [this] { fDriver->PressKey(fWindow, "p"); }},
		{"shift+P", [this] { fDriver->PressKey(fWindow, "P", B_SHIFT_KEY); }},
		{"the Pause key", [this] { PressFunctionKey(B_PAUSE_KEY); }},
		{"the focus lost", [this] { fDriver->SetActive(fWindow, false); }},
		{"minimised", [this] { fDriver->SetMinimized(fWindow, true); }},
	};
	for (const Way& way : ways) {
		SCOPED_TRACE(way.name);
		Restart();
		StartAction();
		fDriver->AdvanceClock(2000000);
		State running = Now();
		ASSERT_GT(running.board.CountBlocks(), 96) << "no pulse before the pause";
		std::vector<uint32> band = Band();

		way.act();
		fDriver->WaitIdle();
		ASSERT_TRUE(Paused());
		EXPECT_EQ(PulseRate(), 0);
		EXPECT_TRUE(ShowsCover());
		EXPECT_EQ(Band(), band) << "the score band changed";
		ViewShot covered = Screen();

		fDriver->AdvanceClock(5000000);
		// The window manager hands the keyboard and the window back: still paused.
		fDriver->SetActive(fWindow, true);
		fDriver->SetMinimized(fWindow, false);
		fDriver->AdvanceClock(5000000);
		State now = Now();
		EXPECT_TRUE(Paused());
		EXPECT_EQ(now.board, running.board) << "blocks arrived while paused";
		EXPECT_EQ(now.score, running.score);
		EXPECT_TRUE(covered == Screen());
	}
}

// Every way out shows the board as it was and plays no move; the next blocks come a whole
// period later, at the period the round had reached.
TEST_F(PauseTest, EveryWayOutShowsTheBoardAndTheNextPulseIsAPeriodLater)
{
	const Way ways[] = {
		{"a click", [this] { fDriver->Click(fWindow, 100, 100); }},
		{"a click on the score band", [this] { fDriver->Click(fWindow, 5, 305); }},
		{"Enter", [this] { fDriver->PressKey(fWindow, "\n"); }},
		{"Space", [this] { fDriver->PressKey(fWindow, " "); }},
		{"an arrow", [this] { fDriver->PressKey(fWindow, "\x1d"); }},
		{"a letter", [this] { fDriver->PressKey(fWindow, "x"); }},
		{"P", [this] { fDriver->PressKey(fWindow, "p"); }},
		{"the Pause key", [this] { PressFunctionKey(B_PAUSE_KEY); }},
		{"the Resume item", [this] { ASSERT_TRUE(fMenus->ChooseItem(fWindow, "Game", "Resume")); }},
	};
	for (const Way& way : ways) {
		SCOPED_TRACE(way.name);
		Restart();
		// A round whose pair at the cursor would be played by a click, Enter or Space.
		StartAction();
		OnWindow([&] {
			fView->fBoard[0 * BOARD_ROWS + 13] = CELL_SQUARE;
			fView->fBoard[1 * BOARD_ROWS + 13] = CELL_SQUARE;
			fView->fCursorX = 0;
			fView->fCursorY = 13;
			fView->Redraw();
		});
		// Two pulses: the period is 995,000 now, and the pause falls in the middle of one.
		fDriver->AdvanceClock(1000000);
		fDriver->AdvanceClock(1000000);
		uint32 period = 0;
		OnWindow([&] { period = fView->fPulseInterval; });
		ASSERT_EQ(period, 995000u);
		fDriver->AdvanceClock(400000);
		State before = Now();
		ViewShot shown = Screen();

		fDriver->PressKey(fWindow, "p");
		ASSERT_TRUE(Paused());
		fDriver->AdvanceClock(3000000);

		way.act();
		fDriver->WaitIdle();
		EXPECT_FALSE(Paused());
		State now = Now();
		EXPECT_EQ(now.board, before.board) << "a move was played or blocks came";
		EXPECT_EQ(now.score, before.score);
		EXPECT_EQ(now.cursorX, before.cursorX);
		EXPECT_EQ(now.cursorY, before.cursorY);
		EXPECT_TRUE(shown == Screen()) << "the board did not come back as it was";
		EXPECT_EQ(PulseRate(), bigtime_t(period));

		fDriver->AdvanceClock(period - 1);
		EXPECT_EQ(Now().board, before.board) << "a pulse came before a whole period";
		fDriver->AdvanceClock(1);
		EXPECT_EQ(Now().board.CountBlocks(), before.board.CountBlocks() + BLOCKS_PER_PULSE)
			<< "no pulse a whole period after going on";
	}
}

TEST_F(PauseTest, WhilePausedThePointerDoesNothingAndEscapeStillEndsTheRound)
{
	StartAction();
	OnWindow([&] { fView->fScore = 40; });
	fDriver->PressKey(fWindow, "p");
	ASSERT_TRUE(Paused());
	ViewShot covered = Screen();
	State before = Now();
	fDriver->MoveMouse(fWindow, 150, 150);
	fDriver->MoveMouse(fWindow, 10, 250);
	EXPECT_TRUE(covered == Screen()) << "the pointer drew on the cover";
	EXPECT_EQ(Now().cursorX, before.cursorX);
	// A held key repeating neither goes on nor pauses again.
	fDriver->KeyDown(fWindow, "x", 0, 0, 1);
	fDriver->KeyDown(fWindow, "p", 0, 0, 2);
	EXPECT_TRUE(Paused());

	fDriver->PressKey(fWindow, "\x1b");
	State now = Now();
	EXPECT_EQ(now.mode, MODE_NONE);
	EXPECT_EQ(now.actionHigh, 40u) << "the paused round's score was not recorded";
	EXPECT_FALSE(Paused());
	EXPECT_EQ(PulseRate(), 1000000);
	EXPECT_EQ(ScoreFile(), "0 40");

	// The next round runs from its start.
	StartAction();
	EXPECT_FALSE(Paused());
	int dealt = Now().board.CountBlocks();
	fDriver->AdvanceClock(1000000);
	EXPECT_EQ(Now().board.CountBlocks(), dealt + BLOCKS_PER_PULSE);
}

// Only action rounds have a clock: on the title screen and in a puzzle round nothing pauses,
// and nothing is drawn.
TEST_F(PauseTest, NothingPausesOnTheTitleScreenOrInAPuzzle)
{
	const Way ways[] = {
		{"P", [this] { fDriver->PressKey(fWindow, "p"); }},
		{"the Pause key", [this] { PressFunctionKey(B_PAUSE_KEY); }},
		{"the Pause command", [this] { fWindow->PostMessage(MSG_PAUSE); }},
		{"the greyed Pause item",
			[this] {
				ASSERT_TRUE(fMenus->ChooseItem(fWindow, "Game", "Pause"));
				EXPECT_EQ(fMenus->OpenTitle(fWindow), "Game");
				fDriver->PressKey(fWindow, "\x1b");
			}},
		{"the focus lost", [this] { fDriver->SetActive(fWindow, false); }},
		{"minimised", [this] { fDriver->SetMinimized(fWindow, true); }},
	};
	for (bool puzzle : {false, true}) {
		for (const Way& way : ways) {
			SCOPED_TRACE(std::string(puzzle ? "puzzle round, " : "title screen, ") + way.name);
			Restart();
			if (puzzle) {
				fWindow->PostMessage(MSG_NEW_PUZZLE);
				fDriver->WaitIdle();
			}
			State before = Now();
			ViewShot shown = Screen();
			way.act();
			fDriver->WaitIdle();
			EXPECT_FALSE(Paused());
			EXPECT_EQ(Now().mode, before.mode);
			EXPECT_EQ(Now().board, before.board);
			EXPECT_EQ(PulseRate(), 1000000);
			EXPECT_TRUE(shown == Screen());
		}
	}
}

// A window shown again repaints its paused round as paused: the cover, never the board.
TEST_F(PauseTest, ARepaintOfAPausedRoundShowsTheCover)
{
	StartAction();
	fDriver->SetActive(fWindow, false);
	ASSERT_TRUE(Paused());
	OnWindow([&] { fView->Invalidate(); });
	fDriver->WaitIdle();
	EXPECT_TRUE(ShowsCover());
}
