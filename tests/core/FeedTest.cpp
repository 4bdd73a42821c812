// Tests of the action round's feed, driven by the headless display's pulse clock: where the
// blocks go, how the period shrinks, and how a full board ends the round.
#include <gtest/gtest.h>

#include <Window.h>

#include "BoardPicture.h"
#include "GameTable.h"
#include "HeadlessDriver.h"
#include "MorvaxView.h"

#include <cstdlib>
#include <map>

namespace {

typedef std::vector<std::string> Rows;

const Rows kFull(BOARD_ROWS, "SCXTCXTSXTSCTSCX");

Rows
WithHoles(const std::vector<std::pair<int, int>>& holes, char mark = '.')
{
	Rows rows = kFull;
	for (auto [x, y] : holes)
		rows[y][x] = mark;
	return rows;
}


// The clock moves on by the period now set, which lands on the next pulse: each pulse sets
// the new period from its own moment.
void
NextPulse(const GameTable& table)
{
	bigtime_t rate = table.State().pulseRate;
	table.Driver().AdvanceClock(rate);
}


void
EmptyUpperRows(const GameTable& table)
{
	table.OnWindow([&] {
		for (int x = 0; x < BOARD_COLUMNS; x++) {
			for (int y = 0; y < 8; y++)
				table.View()->fBoard[x * BOARD_ROWS + y] = CELL_EMPTY;
		}
	});
}


TEST(FeedTest, PeriodShrinksByStepsDownToTheFloor)
{
	GameTable table;
	table.OnWindow([&] { table.View()->ActionStart(); });
	for (int pulse = 1; pulse <= 400; pulse++) {
		// Moves would keep room on the board; here the test clears it.
		EmptyUpperRows(table);
		NextPulse(table);
		GameState state = table.State();
		ASSERT_EQ(MODE_ACTION, state.mode) << "pulse " << pulse;
		ASSERT_EQ(96 + 3, state.Filled()) << "one pulse, three blocks; pulse " << pulse;
		int64 expected = pulse <= 396 ? 1000000 - 2500 * pulse : 10000;
		ASSERT_EQ((uint32)expected, state.pulseInterval) << "pulse " << pulse;
		ASSERT_EQ(expected, state.pulseRate) << "pulse " << pulse;
	}
}


TEST(FeedTest, NamedPointsOfTheSchedule)
{
	const std::map<int, bigtime_t> schedule = {{1, 997500}, {2, 995000}, {40, 900000},
		{100, 750000}, {200, 500000}, {300, 250000}, {395, 12500}, {396, 10000},
		{397, 10000}};
	GameTable table;
	table.OnWindow([&] { table.View()->ActionStart(); });
	for (int pulse = 1; pulse <= 397; pulse++) {
		EmptyUpperRows(table);
		NextPulse(table);
		auto point = schedule.find(pulse);
		if (point != schedule.end()) {
			EXPECT_EQ(point->second, table.State().pulseRate) << "after pulse " << pulse;
		}
	}
}


TEST(FeedTest, WithNoMoveTheRoundEndsAtTheThirdAdditionOfPulse43)
{
	GameTable table;
	table.OnWindow([&] { table.View()->ActionStart(); });
	for (int pulse = 1; pulse <= 42; pulse++) {
		NextPulse(table);
		GameState state = table.State();
		ASSERT_EQ(MODE_ACTION, state.mode) << "pulse " << pulse;
		ASSERT_EQ(96 + 3 * pulse, state.Filled()) << "pulse " << pulse;
	}
	NextPulse(table);
	GameState state = table.State();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(BOARD_COLUMNS * BOARD_ROWS, state.Filled());
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(1000000u - 2500 * 42, state.pulseInterval);
	// Zero beats nothing: no file.
	EXPECT_EQ(std::nullopt, table.Scores());
}


TEST(FeedTest, ThreeLowestFreeCellsLeftmostFirstThenTheFullBoardEndsAtTheNextPulse)
{
	GameTable table;
	table.SetRound(MODE_ACTION, WithHoles({{7, 0}, {3, 2}, {15, 12}, {0, 12}, {5, 13}}));
	table.OnWindow([&] { table.View()->fPulseInterval = 1000000; });
	NextPulse(table);
	GameState state = table.State();
	Rows expected = WithHoles({{7, 0}, {3, 2}});
	for (auto [x, y] : {std::pair{15, 12}, std::pair{0, 12}, std::pair{5, 13}})
		expected[y][x] = '#';
	EXPECT_TRUE(board::Fits(expected, state.board)) << state.Picture();
	EXPECT_EQ(MODE_ACTION, state.mode);
	EXPECT_EQ(997500, state.pulseRate);

	// Two more fill the board with the pulse's second addition; its third ends the round.
	NextPulse(table);
	state = table.State();
	EXPECT_TRUE(board::Fits(WithHoles({{7, 0}, {3, 2}, {15, 12}, {0, 12}, {5, 13}}, '#'),
		state.board)) << state.Picture();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(997500u, state.pulseInterval);
}


TEST(FeedTest, BoardFilledByTheThirdAdditionEndsOnlyAtTheNextPulse)
{
	GameTable table;
	table.SetRound(MODE_ACTION, WithHoles({{1, 0}, {2, 0}, {14, 5}}), 0, 0, 30);
	table.OnWindow([&] { table.View()->fPulseInterval = 600000; });
	table.OnWindow([&] { table.Window()->SetPulseRate(600000); });
	NextPulse(table);
	GameState state = table.State();
	EXPECT_TRUE(board::Fits(WithHoles({{1, 0}, {2, 0}, {14, 5}}, '#'), state.board))
		<< state.Picture();
	EXPECT_EQ(MODE_ACTION, state.mode);
	EXPECT_EQ(597500, state.pulseRate);

	NextPulse(table);
	state = table.State();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(0u, state.puzzleHigh);
	EXPECT_EQ(30u, state.actionHigh);
	EXPECT_EQ(std::optional<std::string>("0 30"), table.Scores());
}


class FewFreeCellsTest : public ::testing::TestWithParam<std::vector<std::pair<int, int>>> {};

TEST_P(FewFreeCellsTest, FilledThenTheNextAdditionEndsTheRound)
{
	GameTable table;
	table.SetRound(MODE_ACTION, WithHoles(GetParam()));
	table.OnWindow([&] { table.View()->fPulseInterval = 800000; });
	table.OnWindow([&] { table.Window()->SetPulseRate(800000); });
	NextPulse(table);
	GameState state = table.State();
	EXPECT_TRUE(board::Fits(WithHoles(GetParam(), '#'), state.board)) << state.Picture();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(800000u, state.pulseInterval);
}

INSTANTIATE_TEST_SUITE_P(Holes, FewFreeCellsTest, ::testing::Values(
	std::vector<std::pair<int, int>>{{9, 4}},
	std::vector<std::pair<int, int>>{{2, 7}, {14, 7}},
	std::vector<std::pair<int, int>>{{0, 0}, {15, 13}}));


// A full board when a pulse comes: no block, one-second pulses, the title screen, and the
// file only for a better action score.
struct FullCase {
	const char* name;
	int32 score;
	std::optional<std::string> fileBefore;
	std::optional<std::string> fileAfter;
};

void
PrintTo(const FullCase& c, std::ostream* os)
{
	*os << c.name;
}

class FullBoardTest : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullBoardTest, EndsTheRoundAtTheFirstAddition)
{
	const FullCase& c = GetParam();
	GameTable table(c.fileBefore);
	table.SetRound(MODE_ACTION, kFull, 4, 4, c.score);
	table.OnWindow([&] {
		table.View()->fPulseInterval = 400000;
		table.Window()->SetPulseRate(400000);
	});
	NextPulse(table);
	GameState state = table.State();
	EXPECT_EQ(board::Join(kFull), state.Picture());
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(400000u, state.pulseInterval);
	EXPECT_EQ(c.fileAfter, table.Scores());
	// The title screen is drawn: the board's last shape is gone from the window.
	table.Driver().WaitIdle();
	EXPECT_EQ(0xFFFFFFFFu, table.Driver().Pixel(table.Window(), 15 * 20 + 10, 13 * 20 + 10));
}

INSTANTIATE_TEST_SUITE_P(Scores, FullBoardTest, ::testing::Values(
	FullCase{"Better", 120, "700 100", "700 120"},
	FullCase{"Tie", 100, "700 100\n", "700 100\n"},
	FullCase{"Worse", 99, "700 100", "700 100"},
	FullCase{"BetterThanNoFile", 1, std::nullopt, "0 1"}),
	[](const ::testing::TestParamInfo<FullCase>& item) { return item.param.name; });


TEST(FeedTest, NoEffectOnTheTitleScreenOrInAPuzzle)
{
	GameTable table;
	table.OnWindow([&] { table.Window()->SetPulseRate(250000); });
	GameState before = table.State();
	table.Driver().AdvanceClock(1000000);
	GameState after = table.State();
	EXPECT_EQ(before.Picture(), after.Picture());
	EXPECT_EQ(MODE_NONE, after.mode);
	EXPECT_EQ(250000, after.pulseRate);

	table.OnWindow([&] { table.View()->PuzzleStart(); });
	table.OnWindow([&] { table.View()->fBoard[13] = CELL_EMPTY; });
	before = table.State();
	table.Driver().AdvanceClock(1000000);
	after = table.State();
	EXPECT_EQ(before.Picture(), after.Picture());
	EXPECT_EQ(MODE_PUZZLE, after.mode);
	EXPECT_EQ(250000, after.pulseRate);
	EXPECT_EQ(before.pulseInterval, after.pulseInterval);
}


TEST(FeedTest, BlockOnTheCursorCellIsDrawnWithTheCursorMark)
{
	GameTable table;
	table.OnWindow([&] {
		table.View()->ActionStart();
		table.View()->fCursorX = 1;
		table.View()->fCursorY = 7;
	});
	NextPulse(table);
	table.Driver().WaitIdle();
	GameState state = table.State();
	EXPECT_EQ(1, state.cursorX);
	EXPECT_EQ(7, state.cursorY);
	for (int x = 0; x < 3; x++)
		EXPECT_NE(CELL_EMPTY, state.board[x * BOARD_ROWS + 7]) << "column " << x;
	// The cell's corner shows the background: dark grey under the cursor, white elsewhere.
	EXPECT_EQ(0xFF2D2D2Du, table.Driver().Pixel(table.Window(), 1 * 20, 7 * 20));
	EXPECT_EQ(0xFFFFFFFFu, table.Driver().Pixel(table.Window(), 0 * 20, 7 * 20));
	EXPECT_EQ(0xFFFFFFFFu, table.Driver().Pixel(table.Window(), 2 * 20, 7 * 20));
}


TEST(FeedTest, NewRoundRightAfterAnEndStartsFromOneSecond)
{
	GameTable table;
	table.OnWindow([&] { table.View()->ActionStart(); });
	for (int pulse = 1; pulse <= 5; pulse++)
		NextPulse(table);
	ASSERT_EQ(987500, table.State().pulseRate);

	table.OnWindow([&] {
		table.View()->CompleteRound();
		table.View()->ActionStart();
	});
	GameState state = table.State();
	EXPECT_EQ(MODE_ACTION, state.mode);
	EXPECT_EQ(1000000, state.pulseRate);
	EXPECT_EQ(96, state.Filled());

	NextPulse(table);
	state = table.State();
	EXPECT_EQ(99, state.Filled());
	EXPECT_EQ(997500, state.pulseRate);
}

}  // namespace
