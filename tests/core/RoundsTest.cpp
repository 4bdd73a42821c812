// Tests of the rounds: the state before the first round, dealing, start commands during a
// round, and the end of a round with the best scores it records.
#include <gtest/gtest.h>

#include <Window.h>

#include "HeadlessGame.h"
#include "MorvaxView.h"

#include <cstdlib>
#include <cstring>

namespace {

// Drives the view's start and end-of-round calls on a headless game and checks the GameState
// snapshots that Now returns. Each test builds its own HeadlessGame and prepares the round inside
// OnWindow or through SetRound, so no state passes between tests. Deals are checked by seeding
// rand() twice and repeating the draws in the same order. The parameterised tests cover a start
// command during a running round and the scores, file and mode after CompleteRound.
TEST(RoundsTest, BeforeTheFirstRound)
{
	HeadlessGame game;
	GameState state = game.Now();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(0, state.score);
	EXPECT_EQ(0, state.cursorX);
	EXPECT_EQ(0, state.cursorY);
	EXPECT_EQ(0, state.board.CountBlocks());
	EXPECT_EQ(0u, state.puzzleHigh);
	EXPECT_EQ(0u, state.actionHigh);
	EXPECT_EQ(1000000, state.pulseRate);
}

// Both deals take rand() column by column, each column from the top.
TEST(RoundsTest, PuzzleStartDealsTheWholeBoard)
{
	HeadlessGame game;
	int8 expected[BOARD_COLUMNS * BOARD_ROWS];
	game.OnWindow([&] {
		MorvaxView* view = game.View();
		// Leftovers as from an earlier round; without them the zeros expected below would hold
		// even if the start reset nothing.
		view->fScore = 77;
		view->fCursorX = 5;
		view->fCursorY = 9;
		srand(1234);
		// Index order is column by column, since cell (x, y) sits at x * BOARD_ROWS + y. One extra
		// or missing rand() call in the deal would shift all later cells and fail the comparison.
		for (int8& cell : expected)
			cell = (int8)(rand() % 4 + 1);
		srand(1234);
		view->PuzzleStart();
	});
	GameState state = game.Now();
	EXPECT_EQ(MODE_PUZZLE, state.mode);
	EXPECT_EQ(0, state.score);
	EXPECT_EQ(0, state.cursorX);
	EXPECT_EQ(0, state.cursorY);
	EXPECT_EQ(Board::FromCells(expected).Picture(), state.board.Picture());
}

TEST(RoundsTest, ActionStartDealsTheLowerSixRowsOverAnOldBoard)
{
	HeadlessGame game;
	int8 expected[BOARD_COLUMNS * BOARD_ROWS] = {};
	// The old board is full, so the rows above the deal match the zeros in expected only if
	// ActionStart clears them.
	game.SetRound(MODE_NONE,
		Board::FromPicture(std::vector<std::string>(BOARD_ROWS, "SCXTSCXTSCXTSCXT")), 7, 3, 55);
	game.OnWindow([&] {
		srand(99);
		for (int x = 0; x < BOARD_COLUMNS; x++) {
			// Row 0 is the top, so the dealt rows start at 8; cell (2, 8) goes to index 2 *
			// BOARD_ROWS + 8.
			for (int y = 8; y < BOARD_ROWS; y++)
				expected[x * BOARD_ROWS + y] = (int8)(rand() % 4 + 1);
		}
		game.View()->fPulseInterval = 12345;
		srand(99);
		game.View()->ActionStart();
	});
	GameState state = game.Now();
	EXPECT_EQ(MODE_ACTION, state.mode);
	EXPECT_EQ(0, state.score);
	EXPECT_EQ(0, state.cursorX);
	EXPECT_EQ(0, state.cursorY);
	EXPECT_EQ(1000000u, state.pulseInterval);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(Board::FromCells(expected).Picture(), state.board.Picture());
}

struct StartCase {
	const char* name;
	// The mode of the round already under way, MODE_PUZZLE or MODE_ACTION.
	int running;
	// True sends PuzzleStart as the second command, false sends ActionStart.
	bool puzzleCommand;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
	*os << c.name;
}

class StartDuringRoundTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartDuringRoundTest, ChangesNothing)
{
	const StartCase& c = GetParam();
	HeadlessGame game;
	game.OnWindow([&] {
		MorvaxView* view = game.View();
		if (c.running == MODE_PUZZLE)
			view->PuzzleStart();
		else
			view->ActionStart();
		// None of these values is what a start leaves behind, so a second start that took effect
		// would show in at least one of them.
		view->fScore = 321;
		view->fCursorX = 11;
		view->fCursorY = 4;
		view->fPulseInterval = 500000;
		// Index 3 is column 0, row 3: a hole in a puzzle deal, but already above the dealt rows in
		// an action deal.
		view->fBoard[3] = CELL_EMPTY;
	});
	// The deal is not seeded here, so the board can only be compared with this snapshot and not
	// with a fixed picture.
	GameState before = game.Now();
	game.OnWindow([&] {
		if (c.puzzleCommand)
			game.View()->PuzzleStart();
		else
			game.View()->ActionStart();
	});
	GameState after = game.Now();
	EXPECT_EQ(before.mode, after.mode);
	EXPECT_EQ(before.board.Picture(), after.board.Picture());
	EXPECT_EQ(321, after.score);
	EXPECT_EQ(11, after.cursorX);
	EXPECT_EQ(4, after.cursorY);
	EXPECT_EQ(500000u, after.pulseInterval);
}

INSTANTIATE_TEST_SUITE_P(Commands, StartDuringRoundTest,
	::testing::Values(StartCase{"PuzzleDuringPuzzle", MODE_PUZZLE, true},
		StartCase{"ActionDuringPuzzle", MODE_PUZZLE, false},
		StartCase{"PuzzleDuringAction", MODE_ACTION, true},
		StartCase{"ActionDuringAction", MODE_ACTION, false}),
	[](const ::testing::TestParamInfo<StartCase>& item) { return item.param.name; });

// The end of a round: the best score of the round's mode, and the file, change only for a
// strictly greater score taken as unsigned; the other mode's best is never touched.
struct EndCase {
	const char* name;
	int mode;
	// Signed here but compared as unsigned: -1 counts as 4294967295 and beats a best of 40.
	int32 score;
	// Text of the score file before the game starts; nullopt means there is no file.
	std::optional<std::string> fileBefore;
	uint32 puzzleAfter;
	uint32 actionAfter;
	// Written files end without a newline, so an expected "500 40\n" also proves that the file was
	// not rewritten with equal numbers.
	std::optional<std::string> fileAfter;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
	*os << c.name;
}

class CompleteRoundTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(CompleteRoundTest, RecordsOnlyABetterScore)
{
	const EndCase& c = GetParam();
	HeadlessGame game(GameSetup::WithScores(c.fileBefore));
	std::vector<std::string> rows(BOARD_ROWS, "SCXTSCXTSCXTSCX.");
	game.SetRound(c.mode, Board::FromPicture(rows), 6, 2, c.score);
	game.OnWindow([&] {
		// Moves the rate away from 1000000 so that the check below shows CompleteRound restoring
		// it.
		game.Window()->SetPulseRate(20000);
		game.View()->CompleteRound();
	});
	GameState state = game.Now();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(c.puzzleAfter, state.puzzleHigh);
	EXPECT_EQ(c.actionAfter, state.actionHigh);
	EXPECT_EQ(c.fileAfter, game.ScoreFile());
	// The board, the cursor and the score stay for the title screen.
	EXPECT_EQ(Board::FromPicture(rows).Picture(), state.board.Picture());
	EXPECT_EQ(6, state.cursorX);
	EXPECT_EQ(2, state.cursorY);
	EXPECT_EQ(c.score, state.score);
}

INSTANTIATE_TEST_SUITE_P(Scores, CompleteRoundTest,
	::testing::Values(
		EndCase{"FirstPuzzleCreatesTheFile", MODE_PUZZLE, 512, std::nullopt, 512, 0, "512 0"},
		EndCase{"FirstActionCreatesTheFile", MODE_ACTION, 97, std::nullopt, 0, 97, "0 97"},
		EndCase{"ZeroOnNoFileWritesNothing", MODE_PUZZLE, 0, std::nullopt, 0, 0, std::nullopt},
		EndCase{"PuzzleTieKeepsTheFile", MODE_PUZZLE, 500, "500 40\n", 500, 40, "500 40\n"},
		EndCase{"ActionTieKeepsTheFile", MODE_ACTION, 40, "500 40\n", 500, 40, "500 40\n"},
		EndCase{"PuzzleBetter", MODE_PUZZLE, 501, "500 40\n", 501, 40, "501 40"},
		EndCase{"ActionBetterLeavesPuzzle", MODE_ACTION, 41, "500 40", 500, 41, "500 41"},
		EndCase{"PuzzleWorseLeavesAction", MODE_PUZZLE, 499, "500 40", 500, 40, "500 40"},
		EndCase{"ActionAboveThePuzzleBest", MODE_ACTION, 900, "500 40", 500, 900, "500 900"},
		EndCase{"NegativeScoreIsHugeUnsigned", MODE_ACTION, -1, "500 40", 500, 4294967295u,
			"500 4294967295"}),
	[](const ::testing::TestParamInfo<EndCase>& item) { return item.param.name; });

}  // namespace
