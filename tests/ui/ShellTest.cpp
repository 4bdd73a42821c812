// Tests of the shell: every menu command chosen from its menu and by its shortcut, the About
// alert and the two ways to quit, on the real window with its menus.
#include "GameFixture.h"

#include <Alert.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <MenuDriver.h>
#include <cstring>
#include <string>
#include <vector>

#include "MorvaxView.h"
#include "MorvaxWindow.h"

namespace {

const std::vector<std::string> kPairs = {
	"CC..............",
	"SSTTXXCCSSTTXXCC",
};

enum class Way { kItem, kShortcut };

const char* Name(Way way)
{
	return way == Way::kItem ? "menu item" : "shortcut";
}

// The menus as the player sees them: label, command, shortcut; an empty label a separator.
struct Entry {
	const char* menu;
	const char* label;
	uint32 command;
	char shortcut;
};

const Entry kEntries[] = {
	{"Game", "New puzzle game", 'GMpz', 'P'},
	{"Game", "New action game", 'GMac', 'A'},
	{"Game", "", 0, 0},
	{"Game", "End current game", 'GMed', 'E'},
	{"Game", "Reset high scores", 'GMrs', 'S'},
	{"Game", "", 0, 0},
	{"Game", "Quit", 'GMqt', 'Q'},
	{"Help", "About", 'HLab', 'H'},
};

}  // namespace

class ShellTest : public GameFixture {
protected:
	void SetUp() override
	{
		GameFixture::SetUp();
		fMenus = std::make_unique<kit::testing::MenuDriver>(*fDriver);
	}

	void RestartGame()
	{
		fMenus.reset();
		RestartApp();
		fMenus = std::make_unique<kit::testing::MenuDriver>(*fDriver);
	}

	// Gives the command the way the player would: from its menu, or by its shortcut.
	void Command(Way way, const char* label)
	{
		for (const Entry& entry : kEntries) {
			if (strcmp(entry.label, label) != 0)
				continue;
			if (way == Way::kItem)
				ASSERT_TRUE(fMenus->ChooseItem(fWindow, entry.menu, label)) << label;
			else
				fMenus->PressShortcut(fWindow, char(entry.shortcut - 'A' + 'a'));
			fDriver->WaitIdle();
			return;
		}
		FAIL() << "no command " << label;
	}

	std::unique_ptr<kit::testing::MenuDriver> fMenus;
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

TEST_F(ShellTest, MenusHoldTheirItemsInOrder)
{
	std::vector<std::string> seen;
	OnWindow([&] {
		BMenuBar* bar = fWindow->KeyMenuBar();
		ASSERT_NE(bar, nullptr);
		EXPECT_STREQ(bar->Name(), "menu_bar");
		EXPECT_EQ(bar->Layout(), B_ITEMS_IN_ROW);
		for (int32 m = 0; m < bar->CountItems(); m++) {
			BMenu* menu = bar->ItemAt(m)->Submenu();
			ASSERT_NE(menu, nullptr);
			EXPECT_EQ(menu->Layout(), B_ITEMS_IN_COLUMN);
			for (int32 i = 0; i < menu->CountItems(); i++) {
				BMenuItem* item = menu->ItemAt(i);
				uint32 modifiers = 1;
				char key = item->Shortcut(&modifiers);
				std::string row = std::string(menu->Name()) + "|" + item->Label();
				if (item->IsSeparator())
					row = std::string(menu->Name()) + "|";
				else
					row += "|" + std::to_string(item->Command()) + "|" + key + "|"
						+ std::to_string(modifiers);
				seen.push_back(row);
			}
		}
	});
	std::vector<std::string> expected;
	for (const Entry& entry : kEntries) {
		std::string row = std::string(entry.menu) + "|" + entry.label;
		if (entry.command != 0)
			row += "|" + std::to_string(entry.command) + "|" + entry.shortcut + "|0";
		expected.push_back(row);
	}
	EXPECT_EQ(seen, expected);
}

TEST_F(ShellTest, WindowHasItsSettingsAndTheViewSitsUnderTheBar)
{
	BRect frame, bounds, viewFrame;
	uint32 flags = 0;
	window_type type = B_UNTYPED_WINDOW;
	bigtime_t pulse = 0;
	std::string title;
	OnWindow([&] {
		frame = fWindow->Frame();
		bounds = fWindow->Bounds();
		flags = fWindow->Flags();
		type = fWindow->Type();
		pulse = fWindow->PulseRate();
		title = fWindow->Title();
		viewFrame = fView->Frame();
	});
	EXPECT_EQ(frame, BRect(100, 100, 420, 420));
	EXPECT_EQ(bounds, BRect(0, 0, 320, 320));
	EXPECT_EQ(title, "Morvax");
	EXPECT_EQ(type, B_TITLED_WINDOW);
	EXPECT_EQ(flags, uint32(B_NOT_ZOOMABLE | B_NOT_RESIZABLE));
	EXPECT_EQ(pulse, 1000000);
	EXPECT_EQ(viewFrame, BRect(0, 20, 320, 320));
}

TEST_F(ShellTest, StartCommandsStartARoundAndChangeNothingDuringOne)
{
	struct Case {
		const char* label;
		int mode;
	};
	const Case cases[] = {{"New puzzle game", MODE_PUZZLE}, {"New action game", MODE_ACTION}};
	for (Way way : {Way::kItem, Way::kShortcut}) {
		for (const Case& c : cases) {
			SCOPED_TRACE(std::string(c.label) + " by " + Name(way));
			OnWindow([&] {
				if (fView->fMode != MODE_NONE)
					fView->CompleteRound();
			});
			fDriver->WaitIdle();
			Command(way, c.label);
			State started = Now();
			ASSERT_EQ(started.mode, c.mode);
			ViewShot before = Screen();
			for (const Case& again : cases) {
				Command(way, again.label);
				State now = Now();
				EXPECT_EQ(now.mode, started.mode) << again.label;
				EXPECT_EQ(now.board, started.board) << again.label;
				EXPECT_EQ(now.score, started.score) << again.label;
				EXPECT_TRUE(before == Screen()) << again.label;
			}
		}
	}
}

TEST_F(ShellTest, EndCurrentGameOnTheTitleScreenDoesNothing)
{
	for (Way way : {Way::kItem, Way::kShortcut}) {
		SCOPED_TRACE(Name(way));
		ViewShot before = Screen();
		uint64 frames = fDriver->FrameCount(fWindow);
		Command(way, "End current game");
		EXPECT_EQ(Now().mode, MODE_NONE);
		EXPECT_EQ(ScoreFile(), "<none>");
		// Choosing from the menu repaints where the menu was; the shortcut repaints nothing.
		if (way == Way::kShortcut) {
			EXPECT_EQ(fDriver->FrameCount(fWindow), frames);
		}
		EXPECT_TRUE(before == Screen());
	}
}

TEST_F(ShellTest, EndCurrentGameRecordsTheRoundAndShowsTheTitle)
{
	for (Way way : {Way::kItem, Way::kShortcut}) {
		SCOPED_TRACE(Name(way));
		RestartGame();
		StartPuzzleWith(kPairs, 0, 13);
		fDriver->PressKey(fWindow, "\n");
		ASSERT_EQ(Now().score, 8);
		Command(way, "End current game");
		State now = Now();
		EXPECT_EQ(now.mode, MODE_NONE);
		EXPECT_EQ(now.puzzleHigh, 8u);
		EXPECT_EQ(ScoreFile(), "8 0");
		// The title screen has replaced the board: the cursor's dark cell is gone.
		EXPECT_EQ(Screen().Pixel(5, 13 * CELL_SIZE + 5), kWhite);
	}
}

TEST_F(ShellWithScoresTest, ResetOnTheTitleScreenWritesZerosAndRepaints)
{
	for (Way way : {Way::kItem, Way::kShortcut}) {
		SCOPED_TRACE(Name(way));
		RestartGame();
		ASSERT_EQ(Now().puzzleHigh, 5u);
		Command(way, "Reset high scores");
		State now = Now();
		EXPECT_EQ(now.puzzleHigh, 0u);
		EXPECT_EQ(now.actionHigh, 0u);
		EXPECT_EQ(ScoreFile(), "0 0");
		// The title was drawn again, its last line with the new best score.
		std::string text;
		OnWindow([&] { text = fView->fText; });
		EXPECT_EQ(text, "Action mode high score: 0");
	}
}

TEST_F(ShellWithScoresTest, ResetDuringARoundWritesZerosAndLeavesTheBoard)
{
	for (Way way : {Way::kItem, Way::kShortcut}) {
		SCOPED_TRACE(Name(way));
		RestartGame();
		StartPuzzleWith(kPairs, 0, 13);
		fDriver->PressKey(fWindow, "\n");
		State played = Now();
		ViewShot before = Screen();
		Command(way, "Reset high scores");
		State now = Now();
		EXPECT_EQ(ScoreFile(), "0 0");
		EXPECT_EQ(now.mode, MODE_PUZZLE);
		EXPECT_EQ(now.board, played.board);
		EXPECT_TRUE(before == Screen());

		// The round's 8 points now beat the reset best score.
		Command(way, "End current game");
		EXPECT_EQ(Now().puzzleHigh, 8u);
		EXPECT_EQ(ScoreFile(), "8 0");
	}
}

TEST_F(ShellTest, AboutShowsTheVersionAndHoldsThePulsesWhileOpen)
{
	for (Way way : {Way::kItem, Way::kShortcut}) {
		SCOPED_TRACE(Name(way));
		RestartGame();
		Command(way, "New action game");
		ASSERT_EQ(Now().mode, MODE_ACTION);
		int dealt = Now().board.CountBlocks();

		Command(way, "About");
		BAlert* alert = fMenus->FindAlert();
		ASSERT_NE(alert, nullptr);
		kit::testing::AlertContent content = fMenus->ReadAlert(alert);
		EXPECT_EQ(content.title, "About");
		EXPECT_EQ(content.text.rfind("Morvax v1.00: ", 0), 0u) << content.text;
		EXPECT_GT(content.text.size(), strlen("Morvax v1.00: "));
		EXPECT_LT(content.text.size(), 100u);
		EXPECT_EQ(content.buttons, std::vector<std::string>{"Cool"});

		// The window's thread waits in the alert: its screen and its board stay as they are.
		// The board is read from here, as nothing on the blocked thread can change it.
		ViewShot before = Screen();
		fDriver->AdvanceClock(3000000);
		EXPECT_TRUE(before == Screen()) << "the board changed while the alert was open";
		EXPECT_EQ(Board::FromCells(fView->fBoard).CountBlocks(), dealt)
			<< "blocks arrived while the alert was open";

		fMenus->ClickButton(alert, 0);
		ASSERT_TRUE(fMenus->WaitForAlertToClose());
		fDriver->AdvanceClock(1000000);
		EXPECT_GT(Now().board.CountBlocks(), dealt) << "the pulse did not come back";
	}
}

TEST_F(ShellWithScoresTest, QuittingDuringARoundEndsRunAndWritesNothing)
{
	enum How { kMenuItem, kShortcut, kCloseBox };
	for (How how : {kMenuItem, kShortcut, kCloseBox}) {
		SCOPED_TRACE(how == kMenuItem ? "menu item" : how == kShortcut ? "shortcut" : "close box");
		RestartGame();
		StartPuzzleWith(kPairs, 0, 13);
		fDriver->PressKey(fWindow, "\n");
		fDriver->PressKey(fWindow, "\n");
		ASSERT_EQ(Now().score, 16);
		if (how == kCloseBox)
			fDriver->CloseWindow(fWindow);
		else
			Command(how == kMenuItem ? Way::kItem : Way::kShortcut, "Quit");
		EXPECT_TRUE(fDriver->WaitForRunToReturn());
		EXPECT_EQ(ScoreFile(), "5 7");
	}
}
