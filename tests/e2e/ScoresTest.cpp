// "Reset high scores": it asks first, in a dialog over the game's window, and Cancel, Enter
// and Escape leave everything as it was; "Reset" writes two zeros at once; on the title screen
// it is repainted with them, exactly as a start from a file of zeros shows it, and a round
// stays on screen.
#include "GameTest.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

enum class Answer {
	kReset,
	kCancel,
	kEnter,
	kEscape
};

// Gives the reset's alert, just asked for, its answer: a click on one of its two buttons, or
// a key. The buttons sit at its bottom right, "Cancel" rightmost: each 60 of the game's pixels
// wide at the usual label width, ten apart and nine in from the edges.
::testing::AssertionResult AnswerReset(
	GameSession& game, const std::vector<unsigned long>& before, Answer answer)
{
	unsigned long alert = game.WaitForNewWindow(before);
	if (alert == 0)
		return ::testing::AssertionFailure() << "no alert came up";
	std::optional<XServer::Geometry> geometry = game.Server().ViewableGeometry(alert);
	if (!geometry)
		return ::testing::AssertionFailure() << "the alert went at once";
	int scale = game.Scale();
	int width = geometry->width / scale;
	int height = geometry->height / scale;
	bool done = false;
	switch (answer) {
		case Answer::kReset:
			done = game.ClickWindowAt(alert, (width - 110) * scale, (height - 20) * scale);
			break;
		case Answer::kCancel:
			done = game.ClickWindowAt(alert, (width - 40) * scale, (height - 20) * scale);
			break;
		case Answer::kEnter:
		case Answer::kEscape:
			// Without a window manager the test gives the alert the keyboard, as one would.
			// SDL takes it over from X at a moment nobody outside can see, so a key that came
			// too early is pressed again; one that comes after the alert has gone reaches the
			// game, where Enter and Escape do nothing on the title screen.
			done = game.Focus(alert);
			for (int press = 0; done && press < 5 && game.Server().ViewableGeometry(alert);
				 press++) {
				done = game.Keys({answer == Answer::kEnter ? "Return" : "Escape"});
				auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
				while (game.Server().ViewableGeometry(alert)
					&& std::chrono::steady_clock::now() < deadline)
					std::this_thread::sleep_for(std::chrono::milliseconds(25));
			}
			break;
	}
	if (!done)
		return ::testing::AssertionFailure() << "could not answer the alert";
	if (!game.WaitForWindowGone(alert))
		return ::testing::AssertionFailure() << "the alert stayed open";
	// The keyboard back to the game, as the window manager would hand it back.
	if (!game.Focus(game.Window()))
		return ::testing::AssertionFailure() << "could not focus the game again";
	return ::testing::AssertionSuccess();
}

TEST_F(GameTest, ResetAsksInADialogOverTheWindowAndOnlyResetResets)
{
	Game().WriteScoreFile("512 97");
	ASSERT_TRUE(Game().Launch());
	GameFrame title = Game().Grab();
	std::optional<XServer::Geometry> window = Game().Server().ViewableGeometry(Game().Window());
	ASSERT_TRUE(window);

	// The first time, look at the dialog itself: what it is to the window manager, and where.
	std::vector<unsigned long> before = Game().Server().ViewableWindows();
	ASSERT_TRUE(Game().Keys({"ctrl+s"}));
	unsigned long alert = Game().WaitForNewWindow(before);
	ASSERT_NE(alert, 0u);
	EXPECT_EQ(Game().Server().WindowType(alert), "_NET_WM_WINDOW_TYPE_DIALOG");
	EXPECT_EQ(Game().Server().TransientFor(alert), Game().Window());
	std::optional<XServer::Geometry> dialog = Game().Server().ViewableGeometry(alert);
	ASSERT_TRUE(dialog);
	int scale = Game().Scale();
	EXPECT_LE(std::abs((dialog->x + dialog->width / 2) - (window->x + window->width / 2)), scale)
		<< "not centred across the window";
	EXPECT_LE(std::abs((dialog->y + dialog->height / 2) - (window->y + window->height / 2)), scale)
		<< "not centred down the window";
	EXPECT_EQ(Game().Server().WindowType(Game().Window()), "_NET_WM_WINDOW_TYPE_NORMAL");
	ASSERT_TRUE(AnswerReset(Game(), before, Answer::kEscape));
	EXPECT_EQ(Game().ScoreFile(), "512 97");

	// Enter and a click on Cancel leave the scores too, from the shortcut and the menu.
	for (Answer answer : {Answer::kEnter, Answer::kCancel}) {
		SCOPED_TRACE(answer == Answer::kEnter ? "Enter" : "Cancel");
		before = Game().Server().ViewableWindows();
		if (answer == Answer::kEnter)
			ASSERT_TRUE(Game().Keys({"ctrl+s"}));
		else
			ASSERT_TRUE(Game().ChooseGameItem(4));
		ASSERT_TRUE(AnswerReset(Game(), before, answer));
		EXPECT_EQ(Game().ScoreFile(), "512 97");
	}
	EXPECT_TRUE(
		Game().WaitFor("the title screen as it was", [&](const GameFrame& frame, std::string* why) {
			if (frame == title)
				return true;
			*why = "the title screen changed";
			return false;
		}));

	before = Game().Server().ViewableWindows();
	ASSERT_TRUE(Game().Keys({"ctrl+s"}));
	ASSERT_TRUE(AnswerReset(Game(), before, Answer::kReset));
	EXPECT_EQ(Game().ScoreFile(), "0 0");
}

// The window rows of the two best-score lines (baselines 250 and 280, 18 points).
constexpr int kPuzzleLine[2] = {GameFrame::kViewTop + 212, GameFrame::kViewTop + 235};
constexpr int kActionLine[2] = {GameFrame::kViewTop + 242, GameFrame::kViewTop + 265};

TEST_F(GameTest, ResetHighScoresWritesZerosAndRepaintsTheTitleScreen)
{
	// What the two lines look like with best scores of 0, from a start on such a file.
	Game().WriteScoreFile("0 0");
	ASSERT_TRUE(Game().Launch());
	GameFrame zeros = Game().Grab();
	ASSERT_TRUE(Game().Keys({"ctrl+q"}));
	ASSERT_EQ(Game().WaitForExit(), 0);

	Game().WriteScoreFile("512 97");
	ASSERT_TRUE(Game().Launch());
	GameFrame high = Game().Grab();
	ASSERT_NE(high.Rows(kPuzzleLine[0], kPuzzleLine[1]), zeros.Rows(kPuzzleLine[0], kPuzzleLine[1]))
		<< "the puzzle best score of 512 was not shown";
	ASSERT_NE(high.Rows(kActionLine[0], kActionLine[1]), zeros.Rows(kActionLine[0], kActionLine[1]))
		<< "the action best score of 97 was not shown";

	std::vector<unsigned long> before = Game().Server().ViewableWindows();
	ASSERT_TRUE(Game().ChooseGameItem(4));
	ASSERT_TRUE(AnswerReset(Game(), before, Answer::kReset));
	EXPECT_TRUE(Game().WaitFor(
		"the title screen with best scores of 0", [&](const GameFrame& frame, std::string* why) {
			if (!frame.IsTitleScreen(why))
				return false;
			if (frame.Rows(kPuzzleLine[0], kPuzzleLine[1])
					!= zeros.Rows(kPuzzleLine[0], kPuzzleLine[1])
				|| frame.Rows(kActionLine[0], kActionLine[1])
					!= zeros.Rows(kActionLine[0], kActionLine[1])) {
				*why = "the best-score lines do not read 0";
				return false;
			}
			return true;
		}));
	EXPECT_EQ(Game().ScoreFile(), "0 0");
}

// During a round the zeros are written at once and the board stays as it was; the round's
// score of 0 then beats neither best score.
TEST_F(GameTest, ResetHighScoresDuringARoundKeepsTheBoard)
{
	Game().WriteScoreFile("512 97");
	ASSERT_TRUE(Game().Launch());
	std::optional<GameFrame::Reading> round = StartPuzzle();
	ASSERT_TRUE(round);
	std::vector<unsigned long> before = Game().Server().ViewableWindows();
	ASSERT_TRUE(Game().ChooseGameItem(4));
	ASSERT_TRUE(AnswerReset(Game(), before, Answer::kReset));
	// The click on "Reset" left the pointer over the board, where the cursor follows it.
	ASSERT_TRUE(Game().WaitFor(
		"the same round after the reset", [&](const GameFrame& frame, std::string* why) {
			GameFrame::Reading now;
			if (!frame.ReadBoard(&now, why))
				return false;
			if (now.board == round->board)
				return true;
			*why = "the board changed";
			return false;
		}));
	EXPECT_EQ(Game().ScoreFile(), "0 0");
	ASSERT_TRUE(Game().Keys({"Escape"}));
	ASSERT_TRUE(Game().WaitForTitle("the title screen after Escape"));
	EXPECT_EQ(Game().ScoreFile(), "0 0");
}

}  // namespace
