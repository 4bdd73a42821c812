// Tests of the shell: every menu command chosen from its menu and by its shortcut, the items
// greyed while they can do nothing, the reset's question, the About alert, the menus from the
// keyboard and the two ways to quit, on the real window with its menus.
#include "GameFixture.h"

#include <Alert.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <MenuDriver.h>
#include <render/Surface.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MorvaxView.h"
#include "MorvaxWindow.h"

namespace {

const std::vector<std::string> kPairs = {
	"CC..............",
	"SSTTXXCCSSTTXXCC",
};

enum class Way {
	kItem,
	kShortcut
};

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
	{"Game", "Pause", 'GMps', 0},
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

	// Gives the command the way the player would: from its menu, or by its shortcut (P for
	// "Pause", which has no command key).
	void Command(Way way, const char* label)
	{
		for (const Entry& entry : kEntries) {
			if (strcmp(entry.label, label) != 0)
				continue;
			if (way == Way::kItem)
				ASSERT_TRUE(fMenus->ChooseItem(fWindow, entry.menu, label)) << label;
			else if (entry.shortcut == 0)
				fDriver->PressKey(fWindow, "p");
			else
				fMenus->PressShortcut(fWindow, char(entry.shortcut - 'A' + 'a'));
			fDriver->WaitIdle();
			return;
		}
		FAIL() << "no command " << label;
	}

	// The Game menu's items that depend on the game, enabled or not, as the window holds them.
	struct Enabled {
		bool newPuzzle;
		bool newAction;
		bool pause;
		bool end;
		std::string pauseLabel;
		bool operator==(const Enabled&) const = default;
		friend void PrintTo(const Enabled& e, std::ostream* os)
		{
			*os << "new puzzle " << e.newPuzzle << ", new action " << e.newAction << ", "
				<< e.pauseLabel << " " << e.pause << ", end " << e.end;
		}
	};
	Enabled GameItems()
	{
		Enabled enabled{};
		OnWindow([&] {
			BMenu* game = fWindow->KeyMenuBar()->ItemAt(0)->Submenu();
			enabled.newPuzzle = game->ItemAt(0)->IsEnabled();
			enabled.newAction = game->ItemAt(1)->IsEnabled();
			enabled.pause = game->ItemAt(3)->IsEnabled();
			enabled.pauseLabel = game->ItemAt(3)->Label();
			enabled.end = game->ItemAt(4)->IsEnabled();
		});
		return enabled;
	}

	// The darkest pixel of an item's label where the open menu shows it: black when it can be
	// chosen, the greyed ink when not.
	uint32 ItemInk(const char* label)
	{
		BRect frame = fMenus->ItemFrame(fWindow, "Game", label);
		kit::Surface shot = fDriver->Screenshot(fWindow);
		uint32 darkest = 0xffffff;
		for (int32 y = int32(frame.top); y <= int32(frame.bottom); y++) {
			for (int32 x = int32(frame.left); x < int32(frame.left) + 90; x++) {
				uint32 pixel = shot.Pixel(x, y) & 0xffffff;
				if ((pixel & 0xff) < (darkest & 0xff))
					darkest = pixel;
			}
		}
		return darkest;
	}

	// Answers the reset's alert with "Reset", its first button.
	bool ConfirmReset()
	{
		BAlert* alert = fMenus->FindAlert();
		if (alert == nullptr)
			return false;
		fMenus->ClickButton(alert, 0);
		bool closed = fMenus->WaitForAlertToClose();
		fDriver->WaitIdle();
		return closed;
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

// A greyed item released on leaves its menu open with nothing chosen; Escape puts it away.
TEST_F(ShellTest, StartCommandsAreGreyedDuringARoundAndChangeNothing)
{
	struct Case {
		const char* label;
		int mode;
	};
	const Case cases[] = {{"New puzzle game", MODE_PUZZLE}, {"New action game", MODE_ACTION}};
	for (Way way : {Way::kItem, Way::kShortcut}) {
		for (const Case& c : cases) {
			SCOPED_TRACE(std::string(c.label) + " by " + Name(way));
			RestartGame();
			Command(way, c.label);
			State started = Now();
			ASSERT_EQ(started.mode, c.mode);
			ViewShot before = Screen();
			for (const Case& again : cases) {
				Command(way, again.label);
				if (way == Way::kItem) {
					EXPECT_EQ(fMenus->OpenTitle(fWindow), "Game") << again.label;
					EXPECT_EQ(fMenus->SelectedLabel(fWindow), "") << again.label;
					fDriver->PressKey(fWindow, "\x1b");
				}
				State now = Now();
				EXPECT_EQ(now.mode, started.mode) << again.label;
				EXPECT_EQ(now.board, started.board) << again.label;
				EXPECT_EQ(now.score, started.score) << again.label;
				EXPECT_TRUE(before == Screen()) << again.label;
			}
		}
	}
}

TEST_F(ShellTest, EndCurrentGameIsGreyedOnTheTitleScreenAndDoesNothing)
{
	for (Way way : {Way::kItem, Way::kShortcut}) {
		SCOPED_TRACE(Name(way));
		ViewShot before = Screen();
		uint64 frames = fDriver->FrameCount(fWindow);
		Command(way, "End current game");
		if (way == Way::kItem) {
			EXPECT_EQ(fMenus->OpenTitle(fWindow), "Game");
			fDriver->PressKey(fWindow, "\x1b");
		} else {
			// The shortcut repaints nothing at all.
			EXPECT_EQ(fDriver->FrameCount(fWindow), frames);
		}
		EXPECT_EQ(Now().mode, MODE_NONE);
		EXPECT_EQ(ScoreFile(), "<none>");
		EXPECT_TRUE(before == Screen());
	}
}

TEST_F(ShellTest, ItemsAreEnabledExactlyWhenTheyCanDoSomething)
{
	const Enabled title{true, true, false, false, "Pause"};
	const Enabled puzzle{false, false, false, true, "Pause"};
	const Enabled action{false, false, true, true, "Pause"};
	const Enabled paused{false, false, true, true, "Resume"};
	EXPECT_EQ(GameItems(), title) << "at start";

	struct Step {
		const char* what;
		std::function<void()> act;
		Enabled after;
	};
	const Step steps[] = {
		{"New puzzle game", [&] { Command(Way::kShortcut, "New puzzle game"); }, puzzle},
		{"P in a puzzle round", [&] { fDriver->PressKey(fWindow, "p"); }, puzzle},
		{"Escape", [&] { fDriver->PressKey(fWindow, "\x1b"); }, title},
		{"New action game", [&] { Command(Way::kItem, "New action game"); }, action},
		{"Pause", [&] { Command(Way::kItem, "Pause"); }, paused},
		{"Resume", [&] { ASSERT_TRUE(fMenus->ChooseItem(fWindow, "Game", "Resume")); }, action},
		{"P", [&] { fDriver->PressKey(fWindow, "p"); }, paused},
		{"a click", [&] { fDriver->Click(fWindow, 100, 100); }, action},
		{"the focus lost", [&] { fDriver->SetActive(fWindow, false); }, paused},
		{"End current game", [&] { Command(Way::kShortcut, "End current game"); }, title},
		{"New action game again", [&] { Command(Way::kShortcut, "New action game"); }, action},
		{"a full board at a pulse",
			[&] {
				OnWindow([&] {
					for (int i = 0; i < BOARD_COLUMNS * BOARD_ROWS; i++)
						fView->fBoard[i] = CELL_SQUARE;
				});
				fDriver->AdvanceClock(1000000);
			},
			title},
	};
	for (const Step& step : steps) {
		step.act();
		fDriver->WaitIdle();
		EXPECT_EQ(GameItems(), step.after) << "after " << step.what;
	}
}

// The round ends by itself while the Game menu is open: the open menu greys and ungreys its
// items at once, without being closed and opened again.
TEST_F(ShellTest, AnOpenMenuShowsTheItemsChangeAsTheRoundEnds)
{
	Command(Way::kShortcut, "New action game");
	ASSERT_TRUE(fMenus->OpenMenu(fWindow, "Game"));
	const uint32 kBlack = 0x000000;
	const uint32 kGreyed = 0x808080;
	EXPECT_EQ(ItemInk("New action game"), kGreyed);
	EXPECT_EQ(ItemInk("End current game"), kBlack);
	EXPECT_EQ(ItemInk("Pause"), kBlack);

	// The round stands still under the open menu: a full board does not end it.
	OnWindow([&] {
		for (int i = 0; i < BOARD_COLUMNS * BOARD_ROWS; i++)
			fView->fBoard[i] = CELL_CIRCLE;
	});
	fDriver->AdvanceClock(3000000);
	ASSERT_EQ(Now().mode, MODE_ACTION) << "the round went on under the open menu";
	// A command from elsewhere ends it while the menu stays open.
	fWindow->PostMessage(MSG_END_GAME);
	fDriver->WaitIdle();
	ASSERT_EQ(Now().mode, MODE_NONE);
	ASSERT_EQ(fMenus->OpenTitle(fWindow), "Game");
	EXPECT_EQ(ItemInk("New action game"), kBlack);
	EXPECT_EQ(ItemInk("End current game"), kGreyed);
	EXPECT_EQ(ItemInk("Pause"), kGreyed);

	// And what shows is what can be chosen.
	ASSERT_TRUE(fMenus->ClickItem(fWindow, "Game", "New action game"));
	fDriver->WaitIdle();
	EXPECT_EQ(Now().mode, MODE_ACTION);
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

// The reset asks first; only "Reset" resets. Cancel is the default button, and Enter and
// Escape cancel as a click on it does.
TEST_F(ShellWithScoresTest, ResetAsksAndOnlyResetResets)
{
	enum Answer {
		kClickCancel,
		kEnter,
		kEscape,
		kSpace
	};
	const Answer answers[] = {kClickCancel, kEnter, kEscape, kSpace};
	const char* const names[] = {"click Cancel", "Enter", "Escape", "Space"};
	for (Way way : {Way::kItem, Way::kShortcut}) {
		for (Answer answer : answers) {
			SCOPED_TRACE(std::string(Name(way)) + ", " + names[answer]);
			RestartGame();
			ViewShot before = Screen();
			Command(way, "Reset high scores");
			BAlert* alert = fMenus->FindAlert();
			ASSERT_NE(alert, nullptr);
			kit::testing::AlertContent content = fMenus->ReadAlert(alert);
			EXPECT_EQ(content.title, "Reset high scores");
			EXPECT_NE(content.text.find("both best scores to 0"), std::string::npos)
				<< content.text;
			EXPECT_EQ(content.buttons, (std::vector<std::string>{"Reset", "Cancel"}));
			if (answer == kClickCancel)
				fMenus->ClickButton(alert, 1);
			else
				fMenus->PressAlertKey(alert,
					answer == kEnter        ? "\n"
						: answer == kEscape ? "\x1b"
											: " ");
			ASSERT_TRUE(fMenus->WaitForAlertToClose());
			fDriver->WaitIdle();
			State now = Now();
			EXPECT_EQ(now.puzzleHigh, 5u);
			EXPECT_EQ(now.actionHigh, 7u);
			EXPECT_EQ(ScoreFile(), "5 7");
			EXPECT_TRUE(before == Screen());
		}
	}
}

TEST_F(ShellWithScoresTest, ResetOnTheTitleScreenWritesZerosAndRepaints)
{
	for (Way way : {Way::kItem, Way::kShortcut}) {
		SCOPED_TRACE(Name(way));
		RestartGame();
		ASSERT_EQ(Now().puzzleHigh, 5u);
		Command(way, "Reset high scores");
		ASSERT_TRUE(ConfirmReset());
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
		ASSERT_TRUE(ConfirmReset());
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

TEST_F(ShellWithScoresTest, WhileTheResetAlertIsOpenNothingReachesTheGame)
{
	Command(Way::kShortcut, "New action game");
	int dealt = Now().board.CountBlocks();
	Command(Way::kShortcut, "Reset high scores");
	BAlert* alert = fMenus->FindAlert();
	ASSERT_NE(alert, nullptr);

	// Pulses, the pause key, a click and a shortcut all stay away from the round: a key typed
	// into the window is the alert's, and P means nothing to it. The board is read from here,
	// as nothing on the blocked thread can change it.
	ViewShot before = Screen();
	fDriver->AdvanceClock(3000000);
	fDriver->PressKey(fWindow, "p");
	fDriver->Click(fWindow, 100, 100);
	fMenus->PressShortcut(fWindow, 'e');
	EXPECT_EQ(fMenus->FindAlert(0), alert);
	EXPECT_TRUE(before == Screen());
	EXPECT_EQ(Board::FromCells(fView->fBoard).CountBlocks(), dealt);
	EXPECT_EQ(fView->fMode, MODE_ACTION);

	fMenus->PressAlertKey(alert, "\x1b");
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
	fDriver->AdvanceClock(1000000);
	State now = Now();
	EXPECT_EQ(now.mode, MODE_ACTION);
	EXPECT_EQ(now.actionHigh, 7u);
	EXPECT_GT(now.board.CountBlocks(), dealt) << "the pulse did not come back";
}

TEST_F(ShellTest, F10OpensTheMenusAndTheArrowsEnterAndEscapeWorkThem)
{
	auto press = [&](const char* bytes) {
		if (bytes[0] == B_FUNCTION_KEY)
			fDriver->PressKey(fWindow, bytes, 0, B_F10_KEY);
		else
			fDriver->PressKey(fWindow, bytes);
	};
	const char* kF10 = "\x10";
	struct Step {
		const char* key;
		const char* open;  // the open menu afterwards, "" for none
		const char* selected;  // its highlighted item
	};
	// On the title screen: the greyed items are passed over.
	const Step title[] = {
		{kF10, "Game", "New puzzle game"},
		{"\x1f", "Game", "New action game"},
		{"\x1f", "Game", "Reset high scores"},
		{"\x1f", "Game", "Quit"},
		{"\x1e", "Game", "Reset high scores"},
		{"\x1d", "Help", "About"},
		{"\x1c", "Game", "New puzzle game"},
		{"\x1b", "", ""},
		{kF10, "Game", "New puzzle game"},
		{kF10, "", ""},
		{kF10, "Game", "New puzzle game"},
		{"\x1f", "Game", "New action game"},
		{"\n", "", ""},
	};
	for (const Step& step : title) {
		SCOPED_TRACE(std::string("title screen, then ") + step.selected);
		press(step.key);
		EXPECT_EQ(fMenus->OpenTitle(fWindow), step.open);
		EXPECT_EQ(fMenus->SelectedLabel(fWindow), step.selected);
	}
	State started = Now();
	ASSERT_EQ(started.mode, MODE_ACTION) << "Enter did not choose New action game";

	// In the round the first item that can be chosen is Pause.
	const Step round[] = {
		{kF10, "Game", "Pause"},
		{"\x1f", "Game", "End current game"},
		{"\x1e", "Game", "Pause"},
		{"\n", "", ""},
	};
	for (const Step& step : round) {
		SCOPED_TRACE(std::string("in the round, then ") + step.selected);
		press(step.key);
		EXPECT_EQ(fMenus->OpenTitle(fWindow), step.open);
		EXPECT_EQ(fMenus->SelectedLabel(fWindow), step.selected);
	}
	bool paused = false;
	OnWindow([&] { paused = fView->fPaused; });
	EXPECT_TRUE(paused) << "Enter did not choose Pause";
	// The keys were the menus': the cursor never moved and the round did not end.
	State now = Now();
	EXPECT_EQ(now.mode, MODE_ACTION);
	EXPECT_EQ(now.cursorX, started.cursorX);
	EXPECT_EQ(now.cursorY, started.cursorY);
}

TEST_F(ShellTest, F1OpensTheAboutAlertOnTheTitleScreenAndInAPausedRound)
{
	for (bool inRound : {false, true}) {
		SCOPED_TRACE(inRound ? "paused round" : "title screen");
		if (inRound) {
			Command(Way::kShortcut, "New action game");
			Command(Way::kShortcut, "Pause");
		}
		fDriver->PressKey(fWindow, "\x10", 0, B_F1_KEY);
		BAlert* alert = fMenus->FindAlert();
		ASSERT_NE(alert, nullptr);
		EXPECT_EQ(fMenus->ReadAlert(alert).title, "About");
		fMenus->PressAlertKey(alert, "\n");
		ASSERT_TRUE(fMenus->WaitForAlertToClose());
		bool paused = false;
		OnWindow([&] { paused = fView->fPaused; });
		EXPECT_EQ(paused, inRound) << "F1 went on with the round";
	}
	// Other function keys open nothing.
	fDriver->PressKey(fWindow, "\x10", 0, B_F2_KEY);
	EXPECT_EQ(fMenus->FindAlert(200000), nullptr);
}

TEST_F(ShellWithScoresTest, QuittingDuringARoundEndsRunAndWritesNothing)
{
	enum How {
		kMenuItem,
		kShortcut,
		kCloseBox
	};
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
