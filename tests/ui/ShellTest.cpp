// Tests of the shell: the menu commands by their shortcuts, the About alert and the two ways
// to quit, on the real window with its menus.
#include "GameFixture.h"

#include <Alert.h>
#include <InterfaceDefs.h>
#include <Window.h>

#include <render/Surface.h>

#include <string>
#include <vector>

#include "MorvaxView.h"
#include "MorvaxWindow.h"

namespace {

const std::vector<std::string> kPairs = {
	"CC..............",
	"SSTTXXCCSSTTXXCC",
};

int CountBlocks(const std::vector<int8>& board)
{
	int blocks = 0;
	for (int8 cell : board)
		blocks += cell != CELL_EMPTY;
	return blocks;
}

}  // namespace

class ShellTest : public GameFixture {
protected:
	void Shortcut(char key) { fDriver->PressKey(fWindow, std::string(1, key), B_COMMAND_KEY); }

	BAlert* FindAlert()
	{
		for (BWindow* window : fDriver->Windows()) {
			if (BAlert* alert = dynamic_cast<BAlert*>(window))
				return alert;
		}
		return nullptr;
	}
};

// Starts with best scores already on file, to see what is, and is not, written over them.
class ShellWithScoresTest : public ShellTest {
protected:
	const char* InitialScores() const override { return "5 7"; }
};

TEST_F(ShellTest, CommandCodesAreTheirFourCharacters)
{
	EXPECT_EQ(MSG_NEW_PUZZLE, 0x474D707Au);
	EXPECT_EQ(MSG_NEW_ACTION, 0x474D6163u);
	EXPECT_EQ(MSG_END_GAME, 0x474D6564u);
	EXPECT_EQ(MSG_RESET_SCORES, 0x474D7273u);
	EXPECT_EQ(MSG_QUIT, 0x474D7174u);
	EXPECT_EQ(MSG_ABOUT, 0x484C6162u);
}

TEST_F(ShellTest, WindowHasItsSettingsAndTheViewSitsUnderTheBar)
{
	BRect frame, bounds, viewFrame;
	uint32 flags = 0;
	bigtime_t pulse = 0;
	std::string title;
	OnWindow([&] {
		frame = fWindow->Frame();
		bounds = fWindow->Bounds();
		flags = fWindow->Flags();
		pulse = fWindow->PulseRate();
		title = fWindow->Title();
		viewFrame = fView->Frame();
	});
	EXPECT_EQ(frame, BRect(100, 100, 420, 420));
	EXPECT_EQ(bounds, BRect(0, 0, 320, 320));
	EXPECT_EQ(title, "Morvax");
	EXPECT_EQ(flags, uint32(B_NOT_ZOOMABLE | B_NOT_RESIZABLE));
	EXPECT_EQ(pulse, 1000000);
	EXPECT_EQ(viewFrame, BRect(0, 20, 320, 320));
}

TEST_F(ShellTest, StartCommandsStartARoundAndChangeNothingDuringOne)
{
	struct Case {
		char key;
		int mode;
	};
	for (const Case& c : {Case{'p', MODE_PUZZLE}, Case{'a', MODE_ACTION}}) {
		SCOPED_TRACE(std::string("shortcut ") + c.key);
		OnWindow([&] {
			if (fView->fMode != MODE_NONE)
				fView->CompleteRound();
		});
		fDriver->WaitIdle();
		Shortcut(c.key);
		State started = Now();
		ASSERT_EQ(started.mode, c.mode);
		kit::Surface before = Screen();
		for (char again : {'p', 'a'}) {
			Shortcut(again);
			State now = Now();
			EXPECT_EQ(now.mode, started.mode) << again;
			EXPECT_EQ(now.board, started.board) << again;
			EXPECT_EQ(now.score, started.score) << again;
			EXPECT_TRUE(SameScreen(before, Screen())) << again;
		}
	}
}

TEST_F(ShellTest, EndCurrentGameOnTheTitleScreenDoesNothing)
{
	kit::Surface before = Screen();
	Shortcut('e');
	EXPECT_EQ(Now().mode, MODE_NONE);
	EXPECT_EQ(ScoreFile(), "<none>");
	EXPECT_TRUE(SameScreen(before, Screen()));
}

TEST_F(ShellTest, EndCurrentGameRecordsTheRoundAndShowsTheTitle)
{
	StartPuzzleWith(kPairs, 0, 13);
	fDriver->PressKey(fWindow, "\n");
	ASSERT_EQ(Now().score, 8);
	Shortcut('e');
	State now = Now();
	EXPECT_EQ(now.mode, MODE_NONE);
	EXPECT_EQ(now.puzzleHigh, 8u);
	EXPECT_EQ(ScoreFile(), "8 0");
	// The title screen has replaced the board: the cursor's dark cell is gone.
	EXPECT_EQ(Pixel(5, 13 * CELL_SIZE + 5), kWhite);
}

TEST_F(ShellWithScoresTest, ResetOnTheTitleScreenWritesZerosAndRepaints)
{
	ASSERT_EQ(Now().puzzleHigh, 5u);
	Shortcut('s');
	State now = Now();
	EXPECT_EQ(now.puzzleHigh, 0u);
	EXPECT_EQ(now.actionHigh, 0u);
	EXPECT_EQ(ScoreFile(), "0 0");
	// The title was drawn again, its last line with the new best score.
	std::string text;
	OnWindow([&] { text = fView->fText; });
	EXPECT_EQ(text, "Action mode high score: 0");
}

TEST_F(ShellWithScoresTest, ResetDuringARoundWritesZerosAndLeavesTheBoard)
{
	StartPuzzleWith(kPairs, 0, 13);
	fDriver->PressKey(fWindow, "\n");
	State played = Now();
	kit::Surface before = Screen();
	Shortcut('s');
	State now = Now();
	EXPECT_EQ(ScoreFile(), "0 0");
	EXPECT_EQ(now.mode, MODE_PUZZLE);
	EXPECT_EQ(now.board, played.board);
	EXPECT_TRUE(SameScreen(before, Screen()));

	// The round's 8 points now beat the reset best score.
	Shortcut('e');
	EXPECT_EQ(Now().puzzleHigh, 8u);
	EXPECT_EQ(ScoreFile(), "8 0");
}

TEST_F(ShellTest, AboutShowsTheVersionAndHoldsThePulsesWhileOpen)
{
	Shortcut('a');
	ASSERT_EQ(Now().mode, MODE_ACTION);
	int dealt = CountBlocks(Now().board);

	Shortcut('h');
	BAlert* alert = FindAlert();
	ASSERT_NE(alert, nullptr);
	std::string text = alert->Text();
	EXPECT_EQ(text.rfind("Morvax v1.00: ", 0), 0u) << text;
	EXPECT_LT(text.size(), 100u);
	EXPECT_EQ(alert->CountButtons(), 1);
	EXPECT_STREQ(alert->ButtonLabel(0), "Cool");
	EXPECT_EQ(alert->Type(), B_INFO_ALERT);

	fDriver->AdvanceClock(3000000);
	EXPECT_EQ(CountBlocks(Now().board), dealt) << "blocks arrived while the alert was open";

	// Enter presses the one button, the default.
	fDriver->PressKey(alert, "\n");
	fDriver->WaitIdle();
	EXPECT_EQ(FindAlert(), nullptr);
	fDriver->AdvanceClock(1000000);
	EXPECT_GT(CountBlocks(Now().board), dealt) << "the pulse did not come back";
}

TEST_F(ShellWithScoresTest, QuittingDuringARoundEndsRunAndWritesNothing)
{
	struct Case {
		const char* name;
		bool closeBox;
	};
	for (const Case& c : {Case{"shortcut", false}, Case{"close box", true}}) {
		SCOPED_TRACE(c.name);
		if (!fDriver->IsRunning())
			RestartApp();
		StartPuzzleWith(kPairs, 0, 13);
		fDriver->PressKey(fWindow, "\n");
		fDriver->PressKey(fWindow, "\n");
		ASSERT_EQ(Now().score, 16);
		if (c.closeBox)
			fDriver->CloseWindow(fWindow);
		else
			Shortcut('q');
		EXPECT_TRUE(fDriver->WaitForRunToReturn());
		EXPECT_EQ(ScoreFile(), "5 7");
	}
}
