// Tests of the action round's feed, driven by the headless display's pulse clock: where the
// blocks go, how the period shrinks, and how a full board ends the round.
#include <gtest/gtest.h>

#include <Window.h>

#include "HeadlessGame.h"
#include "MorvaxView.h"

#include <cstdlib>
#include <map>

namespace {

// Plays action rounds in a headless game by stepping the pulse clock, and checks the board, mode,
// period and score file that result. A test starts a round with ActionStart or lays out a board
// with SetRound, calls NextPulse, then reads a copy of the state with Now. Changes to the view and
// the window's pulse rate go through OnWindow, because pulses run on the window's thread. A pulse
// in play tries three additions, and an addition that finds no free cell ends the round.
typedef std::vector<std::string> Rows;

// Every row is the same, so each column holds a single shape and all 224 cells are taken.
const Rows kFull(BOARD_ROWS, "SCXTCXTSXTSCTSCX");

// Holes are (x, y) pairs, while rows are indexed row first. The default mark makes a starting
// board; '#' makes an expected picture in which the filled holes may hold any shape.
Rows WithHoles(const std::vector<std::pair<int, int>>& holes, char mark = '.')
{
	Rows rows = kFull;
	for (auto [x, y] : holes)
		rows[y][x] = mark;
	return rows;
}

// The clock moves on by the period now set, which lands on the next pulse: each pulse sets
// the new period from its own moment.
void NextPulse(const HeadlessGame& game)
{
	// Read anew on each call, since near the floor a stale one-second step would run through about
	// a hundred pulses of 10000.
	bigtime_t rate = game.Now().pulseRate;
	game.Driver().AdvanceClock(rate);
}

// Leaves rows 8 to 13, which is 6 x 16 = 96 blocks, the same number a new action round starts
// with. Without this the board would be full by pulse 43.
void EmptyUpperRows(const HeadlessGame& game)
{
	game.OnWindow([&] {
		for (int x = 0; x < BOARD_COLUMNS; x++) {
			for (int y = 0; y < 8; y++)
				game.View()->fBoard[x * BOARD_ROWS + y] = CELL_EMPTY;
		}
	});
}

TEST(FeedTest, PeriodShrinksByStepsDownToTheFloor)
{
	HeadlessGame game;
	game.OnWindow([&] { game.View()->ActionStart(); });
	for (int pulse = 1; pulse <= 400; pulse++) {
		// Moves would keep room on the board; here the test clears it.
		EmptyUpperRows(game);
		NextPulse(game);
		GameState state = game.Now();
		ASSERT_EQ(MODE_ACTION, state.mode) << "pulse " << pulse;
		ASSERT_EQ(96 + 3, state.board.CountBlocks()) << "one pulse, three blocks; pulse " << pulse;
		// Pulse 40 gives 1000000 - 100000 = 900000, and pulse 396 gives exactly 10000. The last
		// four pulses of the loop check that the period stays there.
		int64 expected = pulse <= 396 ? 1000000 - 2500 * pulse : 10000;
		ASSERT_EQ((uint32)expected, state.pulseInterval) << "pulse " << pulse;
		ASSERT_EQ(expected, state.pulseRate) << "pulse " << pulse;
	}
}

TEST(FeedTest, NamedPointsOfTheSchedule)
{
	const std::map<int, bigtime_t> schedule = {{1, 997500}, {2, 995000}, {40, 900000},
		{100, 750000}, {200, 500000}, {300, 250000}, {395, 12500}, {396, 10000}, {397, 10000}};
	HeadlessGame game;
	game.OnWindow([&] { game.View()->ActionStart(); });
	for (int pulse = 1; pulse <= 397; pulse++) {
		EmptyUpperRows(game);
		NextPulse(game);
		auto point = schedule.find(pulse);
		if (point != schedule.end()) {
			EXPECT_EQ(point->second, game.Now().pulseRate) << "after pulse " << pulse;
		}
	}
}

// The round starts with 96 blocks, and 42 pulses bring it to 96 + 126 = 222 of 224. Pulse 43
// places two more, and its third addition finds no room.
TEST(FeedTest, WithNoMoveTheRoundEndsAtTheThirdAdditionOfPulse43)
{
	HeadlessGame game;
	game.OnWindow([&] { game.View()->ActionStart(); });
	for (int pulse = 1; pulse <= 42; pulse++) {
		NextPulse(game);
		GameState state = game.Now();
		ASSERT_EQ(MODE_ACTION, state.mode) << "pulse " << pulse;
		ASSERT_EQ(96 + 3 * pulse, state.board.CountBlocks()) << "pulse " << pulse;
	}
	NextPulse(game);
	GameState state = game.Now();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(BOARD_COLUMNS * BOARD_ROWS, state.board.CountBlocks());
	EXPECT_EQ(1000000, state.pulseRate);
	// The pulse that ends the round doesn't shorten the interval: it stays at 895000 from pulse
	// 42, while the window's rate returns to one second.
	EXPECT_EQ(1000000u - 2500 * 42, state.pulseInterval);
	// Zero beats nothing: no file.
	EXPECT_EQ(std::nullopt, game.ScoreFile());
}

TEST(FeedTest, ThreeLowestFreeCellsLeftmostFirstThenTheFullBoardEndsAtTheNextPulse)
{
	HeadlessGame game;
	game.SetRound(
		MODE_ACTION, Board::FromPicture(WithHoles({{7, 0}, {3, 2}, {15, 12}, {0, 12}, {5, 13}})));
	// The next period is worked out from this field, so 1000000 becomes the 997500 checked below.
	game.OnWindow([&] { game.View()->fPulseInterval = 1000000; });
	NextPulse(game);
	GameState state = game.Now();
	Rows expected = WithHoles({{7, 0}, {3, 2}});
	// The lowest holes go first: (5, 13), then the two in row 12. The holes in rows 0 and 2 must
	// still be empty.
	for (auto [x, y] : {std::pair{15, 12}, std::pair{0, 12}, std::pair{5, 13}})
		expected[y][x] = '#';
	EXPECT_TRUE(state.board.Fits(expected)) << state.board.Picture();
	EXPECT_EQ(MODE_ACTION, state.mode);
	EXPECT_EQ(997500, state.pulseRate);

	// Two more fill the board with the pulse's second addition; its third ends the round.
	NextPulse(game);
	state = game.Now();
	EXPECT_TRUE(state.board.Fits(WithHoles({{7, 0}, {3, 2}, {15, 12}, {0, 12}, {5, 13}}, '#')))
		<< state.board.Picture();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(997500u, state.pulseInterval);
}

TEST(FeedTest, BoardFilledByTheThirdAdditionEndsOnlyAtTheNextPulse)
{
	HeadlessGame game;
	game.SetRound(MODE_ACTION, Board::FromPicture(WithHoles({{1, 0}, {2, 0}, {14, 5}})), 0, 0, 30);
	// The field and the window's rate are set to the same value: the feed shortens the field,
	// while NextPulse advances by the window's rate.
	game.OnWindow([&] { game.View()->fPulseInterval = 600000; });
	game.OnWindow([&] { game.Window()->SetPulseRate(600000); });
	NextPulse(game);
	GameState state = game.Now();
	EXPECT_TRUE(state.board.Fits(WithHoles({{1, 0}, {2, 0}, {14, 5}}, '#')))
		<< state.board.Picture();
	// Three holes take exactly three additions, so none has yet met a full board. The round goes
	// on and the period still drops by 2500.
	EXPECT_EQ(MODE_ACTION, state.mode);
	EXPECT_EQ(597500, state.pulseRate);

	NextPulse(game);
	state = game.Now();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(0u, state.puzzleHigh);
	EXPECT_EQ(30u, state.actionHigh);
	EXPECT_EQ(std::optional<std::string>("0 30"), game.ScoreFile());
}

class FewFreeCellsTest : public ::testing::TestWithParam<std::vector<std::pair<int, int>>> {};

// With one or two holes, the same pulse fills the board and then fails an addition, so the round
// ends at once and the interval keeps its 800000.
TEST_P(FewFreeCellsTest, FilledThenTheNextAdditionEndsTheRound)
{
	HeadlessGame game;
	game.SetRound(MODE_ACTION, Board::FromPicture(WithHoles(GetParam())));
	game.OnWindow([&] { game.View()->fPulseInterval = 800000; });
	game.OnWindow([&] { game.Window()->SetPulseRate(800000); });
	NextPulse(game);
	GameState state = game.Now();
	EXPECT_TRUE(state.board.Fits(WithHoles(GetParam(), '#'))) << state.board.Picture();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(800000u, state.pulseInterval);
}

INSTANTIATE_TEST_SUITE_P(Holes, FewFreeCellsTest,
	::testing::Values(std::vector<std::pair<int, int>>{{9, 4}},
		std::vector<std::pair<int, int>>{{2, 7}, {14, 7}},
		std::vector<std::pair<int, int>>{{0, 0}, {15, 13}}));

// A full board when a pulse comes: no block, one-second pulses, the title screen, and the
// file only for a better action score.
struct FullCase {
	const char* name;
	int32 score;
	std::optional<std::string> fileBefore;
	// The tie and worse cases expect the old text unchanged; the tie's trailing newline would show
	// up a rewrite, as a written file has none.
	std::optional<std::string> fileAfter;
};

void PrintTo(const FullCase& c, std::ostream* os)
{
	*os << c.name;
}

class FullBoardTest : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullBoardTest, EndsTheRoundAtTheFirstAddition)
{
	const FullCase& c = GetParam();
	HeadlessGame game(GameSetup::WithScores(c.fileBefore));
	game.SetRound(MODE_ACTION, Board::FromPicture(kFull), 4, 4, c.score);
	game.OnWindow([&] {
		game.View()->fPulseInterval = 400000;
		game.Window()->SetPulseRate(400000);
	});
	NextPulse(game);
	GameState state = game.Now();
	EXPECT_EQ(Board::FromPicture(kFull).Picture(), state.board.Picture());
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(400000u, state.pulseInterval);
	EXPECT_EQ(c.fileAfter, game.ScoreFile());
	// The title screen is drawn: the board's last shape is gone from the window.
	game.Driver().WaitIdle();
	// The middle of the bottom right cell, (15, 13), at 20 pixels a cell.
	EXPECT_EQ(0xFFFFFFFFu, game.Shot().Argb(15 * 20 + 10, 13 * 20 + 10));
}

INSTANTIATE_TEST_SUITE_P(Scores, FullBoardTest,
	::testing::Values(FullCase{"Better", 120, "700 100", "700 120"},
		FullCase{"Tie", 100, "700 100\n", "700 100\n"}, FullCase{"Worse", 99, "700 100", "700 100"},
		FullCase{"BetterThanNoFile", 1, std::nullopt, "0 1"}),
	[](const ::testing::TestParamInfo<FullCase>& item) { return item.param.name; });

TEST(FeedTest, NoEffectOnTheTitleScreenOrInAPuzzle)
{
	HeadlessGame game;
	game.OnWindow([&] { game.Window()->SetPulseRate(250000); });
	GameState before = game.Now();
	// Four pulse periods of 250000, so a feed that ran by mistake would have had several chances
	// to add blocks.
	game.Driver().AdvanceClock(1000000);
	GameState after = game.Now();
	EXPECT_EQ(before.board.Picture(), after.board.Picture());
	EXPECT_EQ(MODE_NONE, after.mode);
	EXPECT_EQ(250000, after.pulseRate);

	game.OnWindow([&] { game.View()->PuzzleStart(); });
	// Index 13 is column 0, row 13: the lowest, leftmost cell, which the feed would fill first if
	// it ran.
	game.OnWindow([&] { game.View()->fBoard[13] = CELL_EMPTY; });
	before = game.Now();
	game.Driver().AdvanceClock(1000000);
	after = game.Now();
	EXPECT_EQ(before.board.Picture(), after.board.Picture());
	EXPECT_EQ(MODE_PUZZLE, after.mode);
	EXPECT_EQ(250000, after.pulseRate);
	EXPECT_EQ(before.pulseInterval, after.pulseInterval);
}

TEST(FeedTest, BlockOnTheCursorCellIsDrawnWithTheCursorMark)
{
	HeadlessGame game;
	game.OnWindow([&] {
		game.View()->ActionStart();
		game.View()->fCursorX = 1;
		game.View()->fCursorY = 7;
	});
	NextPulse(game);
	game.Driver().WaitIdle();
	GameState state = game.Now();
	EXPECT_EQ(1, state.cursorX);
	EXPECT_EQ(7, state.cursorY);
	// The starting blocks fill rows 8 to 13, so the first three additions land in row 7, columns 0
	// to 2, with the cursor on the middle one.
	for (int x = 0; x < 3; x++)
		EXPECT_NE(CELL_EMPTY, state.board.At(x, 7)) << "column " << x;
	// The cell's corner shows the background: dark grey under the cursor, white elsewhere.
	ViewShot shot = game.Shot();
	EXPECT_EQ(0xFF2D2D2Du, shot.Argb(1 * 20, 7 * 20));
	EXPECT_EQ(0xFFFFFFFFu, shot.Argb(0 * 20, 7 * 20));
	EXPECT_EQ(0xFFFFFFFFu, shot.Argb(2 * 20, 7 * 20));
}

TEST(FeedTest, NewRoundRightAfterAnEndStartsFromOneSecond)
{
	HeadlessGame game;
	game.OnWindow([&] { game.View()->ActionStart(); });
	for (int pulse = 1; pulse <= 5; pulse++)
		NextPulse(game);
	ASSERT_EQ(987500, game.Now().pulseRate);

	// Both calls share one visit to the window's thread, so no pulse can come between the end and
	// the new start.
	game.OnWindow([&] {
		game.View()->CompleteRound();
		game.View()->ActionStart();
	});
	GameState state = game.Now();
	EXPECT_EQ(MODE_ACTION, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(96, state.board.CountBlocks());

	NextPulse(game);
	state = game.Now();
	EXPECT_EQ(99, state.board.CountBlocks());
	// Had the old interval of 987500 carried over, this would be 985000.
	EXPECT_EQ(997500, state.pulseRate);
}

}  // namespace
