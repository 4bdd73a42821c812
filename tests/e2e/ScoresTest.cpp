// "Reset high scores": the file holds two zeros at once; on the title screen it is repainted
// with them, exactly as a start from a file of zeros shows it, and a round stays on screen.
#include "GameTest.h"

namespace {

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

	ASSERT_TRUE(Game().ChooseGameItem(3));
	EXPECT_TRUE(Game().WaitFor("the title screen with best scores of 0",
		[&](const GameFrame& frame, std::string* why) {
			if (!frame.IsTitleScreen(why))
				return false;
			if (frame.Rows(kPuzzleLine[0], kPuzzleLine[1]) != zeros.Rows(kPuzzleLine[0], kPuzzleLine[1])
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
	ASSERT_TRUE(Game().ChooseGameItem(3));
	ASSERT_TRUE(Game().Keys({"Right"}));
	ASSERT_TRUE(Game().WaitForBoard("the same round after the reset", round->board, 1, 0));
	EXPECT_EQ(Game().ScoreFile(), "0 0");
	ASSERT_TRUE(Game().Keys({"Escape"}));
	ASSERT_TRUE(Game().WaitForTitle("the title screen after Escape"));
	EXPECT_EQ(Game().ScoreFile(), "0 0");
}

}  // namespace
