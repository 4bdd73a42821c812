// A puzzle round played as a player plays it: starting it, steering the cursor with the
// pointer and the arrows, moves by click, Enter and Space checked against the rules, ending it.
#include "GameTest.h"

namespace {

struct StartCase {
	const char* name;
	const char* keys;  // the shortcut, or null for the menu
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StartCase& c, std::ostream* os)
{
	*os << c.name;
}

class PuzzleStartTest : public GameTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PuzzleStartTest, DealsTheWholeBoardWithTheCursorAtTheTopLeft)
{
	ASSERT_TRUE(Game().Launch());
	if (GetParam().keys != nullptr)
		ASSERT_TRUE(Game().Keys({GetParam().keys}));
	else
		ASSERT_TRUE(Game().ChooseGameItem(0));
	std::optional<GameFrame::Reading> round = Game().WaitForNewRound(true);
	ASSERT_TRUE(round);

	// Asked again while the round runs, it changes nothing (the item is greyed): the arrow
	// after it moves the cursor on the same board.
	if (GetParam().keys != nullptr)
		ASSERT_TRUE(Game().Keys({GetParam().keys, "Right"}));
	else
		ASSERT_TRUE(Game().ClickGreyedGameItem(0) && Game().Keys({"Right"}));
	EXPECT_TRUE(Game().WaitForBoard("the same round after a second start", round->board, 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Ways, PuzzleStartTest,
	::testing::Values(StartCase{"Menu", nullptr}, StartCase{"CtrlShortcut", "ctrl+p"},
		StartCase{"AltShortcut", "alt+p"}),
	[](const ::testing::TestParamInfo<StartCase>& param) { return std::string(param.param.name); });

// One input and where the cursor must be afterwards. Pointer positions are the window's
// pixels; the view, and with it the board, starts at row 20.
struct CursorStep {
	const char* key;  // an xdotool key, or null for a pointer move to (x, y)
	int x;
	int y;
	int cursorX;
	int cursorY;
};

void RunCursorSteps(GameSession& game, const std::vector<CursorStep>& steps)
{
	std::optional<GameFrame::Reading> now = game.WaitForNewRound(true);
	ASSERT_TRUE(now);
	for (const CursorStep& step : steps) {
		SCOPED_TRACE(step.key != nullptr
				? std::string(step.key)
				: "pointer at " + std::to_string(step.x) + ", " + std::to_string(step.y));
		if (step.key != nullptr)
			ASSERT_TRUE(game.Keys({step.key}));
		else
			ASSERT_TRUE(game.MovePointer(step.x, step.y));
		ASSERT_TRUE(game.WaitForBoard("the cursor", now->board, step.cursorX, step.cursorY));
	}
}

TEST_F(GameTest, CursorFollowsThePointerOverTheBoardOnly)
{
	ASSERT_TRUE(Game().Launch());
	ASSERT_TRUE(Game().Keys({"ctrl+p"}));
	// A position that must leave the cursor alone is followed by an arrow, whose step from
	// the expected cell shows that the position was handled and ignored.
	RunCursorSteps(Game(),
		{
			{nullptr, 30, 50, 1, 1},
			{nullptr, 319, 299, 15, 13},
			{nullptr, 0, 20, 0, 0},
			{nullptr, 19, 39, 0, 0},
			{nullptr, 20, 20, 1, 0},
			{nullptr, 150, 310, 1, 0},
			{"Right", 0, 0, 2, 0},
			{nullptr, 150, 10, 2, 0},
			{"Down", 0, 0, 2, 1},
			{nullptr, 245, 175, 12, 7},
		});
}

// The pointer leaving the window in one jump, across any edge, is off the board: the cursor
// stays where it was, as the arrow after each exit shows, and Space plays there.
TEST_F(GameTest, CursorStaysWhenThePointerLeavesTheWindow)
{
	ASSERT_TRUE(Game().Launch());
	ASSERT_TRUE(Game().Keys({"ctrl+p"}));
	std::vector<CursorStep> steps;
	const std::pair<int, int> exits[] = {
		{-1, 100}, {-40, 100}, {400, 100}, {130, -30}, {130, 400}, {-1, -1}};
	for (auto [x, y] : exits) {
		steps.push_back({nullptr, 130, 100, 6, 4});
		steps.push_back({nullptr, x, y, 6, 4});
		steps.push_back({"Up", 0, 0, 6, 3});
	}
	steps.push_back({nullptr, 130, 100, 6, 4});
	steps.push_back({nullptr, -1, 100, 6, 4});
	RunCursorSteps(Game(), steps);
}

TEST_F(GameTest, CursorFollowsTheArrowsUpToTheEdges)
{
	ASSERT_TRUE(Game().Launch());
	ASSERT_TRUE(Game().Keys({"ctrl+p"}));
	std::vector<CursorStep> steps = {
		{"Left", 0, 0, 0, 0},
		{"Up", 0, 0, 0, 0},
		{"Right", 0, 0, 1, 0},
		{"Down", 0, 0, 1, 1},
	};
	for (int x = 2; x <= 15; x++)
		steps.push_back({"Right", 0, 0, x, 1});
	steps.push_back({"Right", 0, 0, 15, 1});
	for (int y = 2; y <= 13; y++)
		steps.push_back({"Down", 0, 0, 15, y});
	steps.push_back({"Down", 0, 0, 15, 13});
	steps.push_back({"Left", 0, 0, 14, 13});
	steps.push_back({"Up", 0, 0, 14, 12});
	RunCursorSteps(Game(), steps);
}

struct MoveCase {
	const char* name;
	GameSession::Trigger trigger;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
	*os << c.name;
}

class PuzzleMoveTest : public GameTest, public ::testing::WithParamInterface<MoveCase> {};

// Two moves on the largest groups, each screen checked against the rules; then Escape, and
// the round's better score is in the file, the other mode's best kept.
TEST_P(PuzzleMoveTest, PlaysTheGroupAtTheCursorAndRecordsABetterScore)
{
	// Not the way the game writes it: a rewrite is told apart from an untouched file.
	Game().WriteScoreFile("1\n7\n");
	ASSERT_TRUE(Game().Launch());
	std::optional<GameFrame::Reading> now = StartPuzzle();
	ASSERT_TRUE(now);
	bool keys = GetParam().trigger != GameSession::Trigger::kClick;
	int64_t score = 0;
	bool over = false;
	for (int move = 0; move < 2 && !over; move++) {
		std::optional<std::pair<int, int>> target = GameSession::LargestGroup(now->board);
		ASSERT_TRUE(target) << now->board.Picture();
		now = keys ? Game().StepTo(*now, target->first, target->second)
				   : Game().PointAt(*now, target->first, target->second);
		ASSERT_TRUE(now);
		std::optional<GameSession::Outcome> outcome = Game().Play(*now, GetParam().trigger, true);
		ASSERT_TRUE(outcome);
		score += outcome->points;
		over = outcome->roundOver;
		now = outcome->reading;
	}
	if (!over) {
		ASSERT_TRUE(Game().Keys({"Escape"}));
		ASSERT_TRUE(Game().WaitForTitle("the title screen after Escape"));
	}
	EXPECT_EQ(Game().ScoreFile(), std::to_string(score) + " 7");
}

INSTANTIATE_TEST_SUITE_P(Ways, PuzzleMoveTest,
	::testing::Values(MoveCase{"Click", GameSession::Trigger::kClick},
		MoveCase{"Enter", GameSession::Trigger::kEnter},
		MoveCase{"Space", GameSession::Trigger::kSpace}),
	[](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

TEST_F(GameTest, ClickOnALoneBlockChangesNothing)
{
	ASSERT_TRUE(Game().Launch());
	std::optional<GameFrame::Reading> now = StartPuzzle();
	ASSERT_TRUE(now);
	std::optional<std::pair<int, int>> lone = GameSession::GroupOfSize(now->board, 1);
	ASSERT_TRUE(lone) << now->board.Picture();
	now = Game().PointAt(*now, lone->first, lone->second);
	ASSERT_TRUE(now);
	GameFrame before = Game().Grab();

	// The arrow after the click is handled after it: once its step shows, the click has been
	// handled too, and must have left the board and the score band as they were.
	int stepX = lone->first < 15 ? lone->first + 1 : lone->first - 1;
	ASSERT_TRUE(Game().ClickHere());
	ASSERT_TRUE(Game().Keys({lone->first < 15 ? "Right" : "Left"}));
	ASSERT_TRUE(Game().WaitForBoard("the unchanged board", now->board, stepX, lone->second));
	EXPECT_EQ(Game().Grab().Rows(GameFrame::kBandTop, GameFrame::kBandBottom),
		before.Rows(GameFrame::kBandTop, GameFrame::kBandBottom));
}

TEST_F(GameTest, EscapeAndEndCurrentGameShowTheTitleScreen)
{
	Game().WriteScoreFile("0\n0\n");
	ASSERT_TRUE(Game().Launch());
	ASSERT_TRUE(StartPuzzle());
	ASSERT_TRUE(Game().Keys({"Escape"}));
	ASSERT_TRUE(Game().WaitForTitle("the title screen after Escape"));

	ASSERT_TRUE(Game().ChooseGameItem(0));
	ASSERT_TRUE(Game().WaitForNewRound(true));
	ASSERT_TRUE(Game().ChooseGameItem(3));
	ASSERT_TRUE(Game().WaitForTitle("the title screen after \"End current game\""));
	// A score of 0 beats no best score: nothing was written.
	EXPECT_EQ(Game().ScoreFile(), "0\n0\n");
}

TEST_F(GameTest, ScoreThatOnlyTiesTheBestIsNotWritten)
{
	Game().WriteScoreFile("8\n7\n");
	ASSERT_TRUE(Game().Launch());
	std::optional<GameFrame::Reading> now;
	std::optional<std::pair<int, int>> pair;
	// A board with a group of exactly two is all but certain; deal again in the rare other case.
	for (int round = 0; round < 5 && !pair; round++) {
		if (round > 0) {
			ASSERT_TRUE(Game().Keys({"Escape"}));
			ASSERT_TRUE(Game().WaitForTitle("the title screen"));
		}
		now = StartPuzzle();
		ASSERT_TRUE(now);
		pair = GameSession::GroupOfSize(now->board, 2);
	}
	ASSERT_TRUE(pair);
	now = Game().PointAt(*now, pair->first, pair->second);
	ASSERT_TRUE(now);
	std::optional<GameSession::Outcome> outcome =
		Game().Play(*now, GameSession::Trigger::kClick, true);
	ASSERT_TRUE(outcome);
	ASSERT_EQ(outcome->points, 8);
	if (!outcome->roundOver) {
		ASSERT_TRUE(Game().Keys({"Escape"}));
		ASSERT_TRUE(Game().WaitForTitle("the title screen after Escape"));
	}
	EXPECT_EQ(Game().ScoreFile(), "8\n7\n");
}

}  // namespace
