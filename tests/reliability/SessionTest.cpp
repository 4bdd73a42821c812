// Whole sessions of the real game on the headless display: one of everything a player does,
// with no leak left behind, and pulses that a busy window missed coming once, not in a burst.
#include <gtest/gtest.h>

#include <Alert.h>
#include <InterfaceDefs.h>

#include <MenuDriver.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "HeadlessGame.h"
#include "MorvaxView.h"
#include "MorvaxWindow.h"
#include "TempFolder.h"
#include "WholeFile.h"

#if defined(__SANITIZE_ADDRESS__)
#define MORVAX_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVAX_LEAK_CHECK 1
#endif
#endif

#ifdef MORVAX_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Plays a puzzle to its end with the pointer, an action round with clicks until its board
// fills, and opens and closes the About alert.
void PlayOneOfEverything(HeadlessGame& game)
{
	kit::testing::MenuDriver menus(game.Driver());
	BWindow* window = game.Window();

	menus.PressShortcut(window, 'p');
	ASSERT_EQ(game.Now().mode, MODE_PUZZLE);
	int moves = 0;
	while (game.Now().mode == MODE_PUZZLE) {
		ASSERT_TRUE(game.PlayAnyMove()) << "a puzzle with no move left did not end";
		moves++;
	}
	EXPECT_GT(moves, 0);
	GameState afterPuzzle = game.Now();
	EXPECT_GT(afterPuzzle.score, 0);
	EXPECT_EQ(uint32(afterPuzzle.score), afterPuzzle.puzzleHigh);

	ASSERT_TRUE(menus.ChooseItem(window, "Game", "New action game"));
	ASSERT_EQ(game.Now().mode, MODE_ACTION);
	game.Driver().PressKey(window, "\x1d");
	game.Driver().PressKey(window, "\x1f");
	game.Driver().PressKey(window, " ");
	// The feed speeds up and fills the board within a few hundred pulses.
	for (int pulses = 0; game.Now().mode == MODE_ACTION; pulses++) {
		ASSERT_LT(pulses, 1000) << "the action round never filled up";
		game.PlayAnyMove();
		game.Driver().AdvanceClock(1000000);
	}

	game.Driver().PressKey(window, "h", B_COMMAND_KEY);
	BAlert* alert = menus.FindAlert();
	ASSERT_NE(alert, nullptr);
	menus.ClickButton(alert, 0);
	ASSERT_TRUE(menus.WaitForAlertToClose());
}

}  // namespace

TEST(SessionTest, WholeSessionLeavesNothingBehindAndKeepsItsScores)
{
	TempFolder folder("morvax-session");
	GameState last;
	{
		HeadlessGame game(GameSetup::NamedAt(folder / "morvax"));
		ASSERT_TRUE(game.IsShown());
		PlayOneOfEverything(game);
		if (HasFatalFailure())
			return;
		last = game.Now();
		EXPECT_EQ(last.mode, MODE_NONE);
		ASSERT_TRUE(game.Quit());
	}
	// What the title screen showed is what the file holds.
	EXPECT_EQ(ReadWholeFile(folder / "Scores.txt").value_or(""),
		std::to_string(last.puzzleHigh) + " " + std::to_string(last.actionHigh));
	EXPECT_GT(last.actionHigh, 0u);

#ifdef MORVAX_LEAK_CHECK
	// Everything the game, its window, menus, view and alert took is given back by now.
	EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks are listed above";
#endif
}

// How a window can be kept from its pulses for a long while.
enum class Busy {
	kLongHook,
	kAboutAlert
};

void PrintTo(Busy busy, std::ostream* os)
{
	*os << (busy == Busy::kLongHook ? "a long hook" : "the About alert");
}

class BusyWindowTest : public ::testing::TestWithParam<Busy> {};

TEST_P(BusyWindowTest, MissedPulsesComeOnceNotAsABurst)
{
	TempFolder folder("morvax-busy");
	HeadlessGame game(GameSetup::NamedAt(folder / "morvax"));
	ASSERT_TRUE(game.IsShown());
	kit::testing::HeadlessDriver& driver = game.Driver();
	game.Command(MSG_NEW_ACTION);
	int dealt = game.Now().board.CountBlocks();

	// Thirty seconds pass while the window's thread is held: thirty pulses fall due.
	const bigtime_t kHeld = 30000000;
	if (GetParam() == Busy::kLongHook) {
		bigtime_t until = driver.Now() + kHeld;
		std::atomic<bool> holding{false};
		std::thread clock([&] {
			while (!holding)
				std::this_thread::yield();
			driver.JumpClock(kHeld);
		});
		driver.RunOnWindow(game.Window(), [&] {
			holding = true;
			while (driver.Now() < until)
				std::this_thread::yield();
		});
		clock.join();
	} else {
		kit::testing::MenuDriver menus(driver);
		menus.PressShortcut(game.Window(), 'h');
		BAlert* alert = menus.FindAlert();
		ASSERT_NE(alert, nullptr);
		driver.AdvanceClock(kHeld);
		menus.ClickButton(alert, 0);
		ASSERT_TRUE(menus.WaitForAlertToClose());
	}
	driver.WaitIdle();
	EXPECT_EQ(game.Now().board.CountBlocks(), dealt + BLOCKS_PER_PULSE)
		<< "the late pulse came " << (game.Now().board.CountBlocks() - dealt) / BLOCKS_PER_PULSE
		<< " times";

	// The feed goes on at its own pace: one pulse a period, nothing stored up.
	driver.AdvanceClock(1000000);
	EXPECT_EQ(game.Now().board.CountBlocks(), dealt + 2 * BLOCKS_PER_PULSE);
	EXPECT_EQ(game.Now().mode, MODE_ACTION);
}

INSTANTIATE_TEST_SUITE_P(Ways, BusyWindowTest,
	::testing::Values(Busy::kLongHook, Busy::kAboutAlert),
	[](const ::testing::TestParamInfo<Busy>& item) {
		return item.param == Busy::kLongHook ? "LongHook" : "AboutAlert";
	});
