// Tests of a move: the group test, the removal, the three settling passes, the points and
// the end test of a puzzle round.
#include <gtest/gtest.h>

#include "HeadlessGame.h"
#include "MorvaxView.h"

#include <cmath>
#include <cstring>

namespace {

typedef std::vector<std::string> Rows;

// A full board of crosses, triangles and circles in which no two neighbours match, so that
// only the squares a test puts in can move.
Rows Filler()
{
	Rows rows(BOARD_ROWS, std::string(BOARD_COLUMNS, ' '));
	for (int y = 0; y < BOARD_ROWS; y++) {
		for (int x = 0; x < BOARD_COLUMNS; x++)
			rows[y][x] = "XTC"[(x + y) % 3];
	}
	return rows;
}

struct Cell {
	int x;
	int y;
	char letter;
};

Rows With(Rows rows, const std::vector<Cell>& cells)
{
	for (const Cell& cell : cells)
		rows[cell.y][cell.x] = cell.letter;
	return rows;
}

struct GroupCase {
	const char* name;
	std::vector<Cell> squares;
	int cursorX;
	int cursorY;
	bool moves;
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
	*os << c.name;
}

class GroupTest : public ::testing::TestWithParam<GroupCase> {};

// The cells next to the board in memory are filled with the square's code, so that a
// neighbour looked up past an edge would be taken for a match.
TEST_P(GroupTest, OnlyAnEqualNeighbourOnTheBoardMakesAMove)
{
	const GroupCase& c = GetParam();
	HeadlessGame game;
	Rows before = With(Filler(), c.squares);
	game.SetRound(MODE_PUZZLE, Board::FromPicture(before), c.cursorX, c.cursorY, 100);
	game.OnWindow([&] {
		MorvaxView* view = game.View();
		view->fActionHigh = 0x01010101;
		memset(view->fText, CELL_SQUARE, sizeof(view->fText));
	});
	uint64 frames = game.Driver().FrameCount(game.Window());

	game.OnWindow([&] { game.View()->Trigger(); });

	GameState after = game.Now();
	if (c.moves) {
		EXPECT_NE(Board::FromPicture(before).Picture(), after.board.Picture());
		EXPECT_EQ(108, after.score);
	} else {
		EXPECT_EQ(Board::FromPicture(before).Picture(), after.board.Picture());
		EXPECT_EQ(100, after.score);
		EXPECT_EQ(MODE_PUZZLE, after.mode);
		EXPECT_EQ(frames, game.Driver().FrameCount(game.Window())) << "nothing is repainted";
	}
}

INSTANTIATE_TEST_SUITE_P(Edges, GroupTest,
	::testing::Values(GroupCase{"LoneBlock", {{7, 6, 'S'}}, 7, 6, false},
		GroupCase{"EmptyCell", {{7, 6, '.'}, {7, 7, 'S'}, {8, 6, 'S'}}, 7, 6, false},
		GroupCase{"BottomToNextTop", {{0, 13, 'S'}, {1, 0, 'S'}}, 0, 13, false},
		GroupCase{"TopToPreviousBottom", {{0, 13, 'S'}, {1, 0, 'S'}}, 1, 0, false},
		GroupCase{"LeftEdge", {{0, 13, 'S'}, {15, 13, 'S'}}, 0, 13, false},
		GroupCase{"RightEdge", {{15, 5, 'S'}, {0, 5, 'S'}}, 15, 5, false},
		GroupCase{"LeftEdgeTopCorner", {{0, 0, 'S'}}, 0, 0, false},
		GroupCase{"RightEdgeBottomCorner", {{15, 13, 'S'}}, 15, 13, false},
		GroupCase{"PairAcrossColumns", {{14, 13, 'S'}, {15, 13, 'S'}}, 15, 13, true},
		GroupCase{"PairInOneColumn", {{0, 0, 'S'}, {0, 1, 'S'}}, 0, 0, true},
		GroupCase{"PairBelow", {{3, 12, 'S'}, {3, 13, 'S'}}, 3, 12, true},
		GroupCase{"PairAbove", {{3, 12, 'S'}, {3, 13, 'S'}}, 3, 13, true}),
	[](const ::testing::TestParamInfo<GroupCase>& item) { return item.param.name; });

struct SettleCase {
	const char* name;
	Rows before;
	int cursorX;
	int cursorY;
	Rows after;
};

void PrintTo(const SettleCase& c, std::ostream* os)
{
	*os << c.name;
}

class SettleTest : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SettleTest, ThreePassesOfDropAndClose)
{
	const SettleCase& c = GetParam();
	HeadlessGame game;
	game.SetRound(MODE_ACTION, Board::FromPicture(c.before), c.cursorX, c.cursorY);
	game.OnWindow([&] { game.View()->Trigger(); });
	EXPECT_EQ(Board::FromPicture(c.after).Picture(), game.Now().board.Picture());
}

INSTANTIATE_TEST_SUITE_P(Examples, SettleTest,
	::testing::Values(
		// A run of eight under a block keeps one empty cell: eight, four, two, one.
		SettleCase{"RunOfEight",
			{
				"CTCXTCXTCXTCXTCX",
				"SCXTCXTCXTCXTCXT",
				"SXTCXTCXTCXTCXTC",
				"STCXTCXTCXTCXTCX",
				"SCXTCXTCXTCXTCXT",
				"SXTCXTCXTCXTCXTC",
				"STCXTCXTCXTCXTCX",
				"SCXTCXTCXTCXTCXT",
				"SXTCXTCXTCXTCXTC",
				"XTCXTCXTCXTCXTCX",
				"TCXTCXTCXTCXTCXT",
				"XXTCXTCXTCXTCXTC",
				"TTCXTCXTCXTCXTCX",
				"XCXTCXTCXTCXTCXT",
			},
			0, 4,
			{
				".TCXTCXTCXTCXTCX",
				".CXTCXTCXTCXTCXT",
				".XTCXTCXTCXTCXTC",
				".TCXTCXTCXTCXTCX",
				".CXTCXTCXTCXTCXT",
				".XTCXTCXTCXTCXTC",
				".TCXTCXTCXTCXTCX",
				"CCXTCXTCXTCXTCXT",
				".XTCXTCXTCXTCXTC",
				"XTCXTCXTCXTCXTCX",
				"TCXTCXTCXTCXTCXT",
				"XXTCXTCXTCXTCXTC",
				"TTCXTCXTCXTCXTCX",
				"XCXTCXTCXTCXTCXT",
			}},
		// Column 1 moves into the emptied column 0 in the first pass and is dropped only twice:
		// of its run of five it keeps one empty cell.
		SettleCase{"MovedColumnDroppedTwice",
			{
				"SCCXTCXTCXTCXTCX",
				"SSXTCXTCXTCXTCXT",
				"SSTCXTCXTCXTCXTC",
				"SSCXTCXTCXTCXTCX",
				"SSXTCXTCXTCXTCXT",
				"SSTCXTCXTCXTCXTC",
				"STCXTCXTCXTCXTCX",
				"SCXTCXTCXTCXTCXT",
				"SXTCXTCXTCXTCXTC",
				"STCXTCXTCXTCXTCX",
				"SCXTCXTCXTCXTCXT",
				"SXTCXTCXTCXTCXTC",
				"STCXTCXTCXTCXTCX",
				"SCXTCXTCXTCXTCXT",
			},
			0, 0,
			{
				".CXTCXTCXTCXTCX.",
				".XTCXTCXTCXTCXT.",
				".TCXTCXTCXTCXTC.",
				".CXTCXTCXTCXTCX.",
				"CXTCXTCXTCXTCXT.",
				".TCXTCXTCXTCXTC.",
				"TCXTCXTCXTCXTCX.",
				"CXTCXTCXTCXTCXT.",
				"XTCXTCXTCXTCXTC.",
				"TCXTCXTCXTCXTCX.",
				"CXTCXTCXTCXTCXT.",
				"XTCXTCXTCXTCXTC.",
				"TCXTCXTCXTCXTCX.",
				"CXTCXTCXTCXTCXT.",
			}},
		// Eight emptied columns: three passes close seven, column 0 stays empty.
		SettleCase{"EightEmptiedColumns",
			{
				"SSSSSSSSCXTCXTCX",
				"SSSSSSSSXTCXTCXT",
				"SSSSSSSSTCXTCXTC",
				"SSSSSSSSCXTCXTCX",
				"SSSSSSSSXTCXTCXT",
				"SSSSSSSSTCXTCXTC",
				"SSSSSSSSCXTCXTCX",
				"SSSSSSSSXTCXTCXT",
				"SSSSSSSSTCXTCXTC",
				"SSSSSSSSCXTCXTCX",
				"SSSSSSSSXTCXTCXT",
				"SSSSSSSSTCXTCXTC",
				"SSSSSSSSCXTCXTCX",
				"SSSSSSSSXTCXTCXT",
			},
			3, 7,
			{
				".CXTCXTCX.......",
				".XTCXTCXT.......",
				".TCXTCXTC.......",
				".CXTCXTCX.......",
				".XTCXTCXT.......",
				".TCXTCXTC.......",
				".CXTCXTCX.......",
				".XTCXTCXT.......",
				".TCXTCXTC.......",
				".CXTCXTCX.......",
				".XTCXTCXT.......",
				".TCXTCXTC.......",
				".CXTCXTCX.......",
				".XTCXTCXT.......",
			}}),
	[](const ::testing::TestParamInfo<SettleCase>& item) { return item.param.name; });

// A column dropped in all three passes keeps L / 8 of a run of L empty cells under a block.
class RunTest : public ::testing::TestWithParam<int> {};

TEST_P(RunTest, ThreeDropsLeaveAnEighthOfTheRun)
{
	int run = GetParam();
	const int column = 4;
	// The run is a group of circles; no other circle touches it.
	std::vector<Cell> cells;
	for (int y = 0; y < BOARD_ROWS; y++) {
		cells.push_back({column - 1, y, y % 2 ? 'X' : 'T'});
		cells.push_back({column + 1, y, y % 2 ? 'X' : 'T'});
		cells.push_back({column, y, y == 0 ? 'S' : y <= run ? 'C' : y % 2 ? 'X' : 'T'});
	}
	Rows before = With(Filler(), cells);

	Rows expected = before;
	int left = run / 8;
	for (int y = 0; y <= run; y++)
		expected[y][column] = '.';
	expected[run - left][column] = 'S';

	HeadlessGame game;
	game.SetRound(MODE_PUZZLE, Board::FromPicture(before), column, 1);
	game.OnWindow([&] { game.View()->Trigger(); });
	GameState state = game.Now();
	EXPECT_EQ(Board::FromPicture(expected).Picture(), state.board.Picture()) << "run of " << run;
	EXPECT_EQ(run * run * run, state.score);
}

INSTANTIATE_TEST_SUITE_P(Lengths, RunTest, ::testing::Range(2, 14));

// Emptied neighbouring columns close completely up to seven; of eight or more one stays.
struct CloseCase {
	int first;
	int count;
	int emptyLeft;
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
	*os << "columns " << c.first << " to " << c.first + c.count - 1;
}

class CloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseTest, EmptiedColumnsCloseTowardsTheLeft)
{
	const CloseCase& c = GetParam();
	Rows before = Filler();
	for (int x = c.first; x < c.first + c.count; x++) {
		for (int y = 0; y < BOARD_ROWS; y++)
			before[y][x] = 'S';
	}

	// The columns right of the emptied ones move left, past all but emptyLeft of them.
	Rows expected(BOARD_ROWS, std::string(BOARD_COLUMNS, '.'));
	int to = 0;
	for (int x = 0; x < BOARD_COLUMNS; x++) {
		if (x == c.first)
			to += c.emptyLeft;
		if (x >= c.first && x < c.first + c.count)
			continue;
		for (int y = 0; y < BOARD_ROWS; y++)
			expected[y][to] = before[y][x];
		to++;
	}

	HeadlessGame game;
	game.SetRound(MODE_ACTION, Board::FromPicture(before), c.first, 13);
	game.OnWindow([&] { game.View()->Trigger(); });
	EXPECT_EQ(Board::FromPicture(expected).Picture(), game.Now().board.Picture())
		<< "columns " << c.first << " to " << c.first + c.count - 1 << " emptied";
}

INSTANTIATE_TEST_SUITE_P(Runs, CloseTest,
	::testing::Values(CloseCase{5, 1, 0}, CloseCase{0, 1, 0}, CloseCase{14, 1, 0},
		CloseCase{15, 1, 0}, CloseCase{3, 7, 0}, CloseCase{0, 7, 0}, CloseCase{8, 7, 0},
		CloseCase{0, 8, 1}, CloseCase{2, 8, 1}, CloseCase{1, 12, 1}));

// Points for a group of n: n cubed in a puzzle round, n to the 2.2 truncated otherwise.
struct PointsCase {
	int size;
	int32 puzzle;
	int32 action;
};

void PrintTo(const PointsCase& c, std::ostream* os)
{
	*os << "group of " << c.size;
}

class PointsTest : public ::testing::TestWithParam<PointsCase> {};

TEST_P(PointsTest, GroupOfNScores)
{
	const PointsCase& c = GetParam();
	// The first n cells, column by column from the top left, hold one connected group.
	Rows rows = Filler();
	for (int i = 0; i < c.size; i++)
		rows[i % BOARD_ROWS][i / BOARD_ROWS] = 'S';

	for (int mode : {MODE_PUZZLE, MODE_ACTION}) {
		HeadlessGame game;
		game.SetRound(mode, Board::FromPicture(rows), 0, 0, 1000);
		game.OnWindow([&] { game.View()->Trigger(); });
		GameState state = game.Now();
		EXPECT_EQ(1000 + (mode == MODE_PUZZLE ? c.puzzle : c.action), state.score)
			<< "group of " << c.size << (mode == MODE_PUZZLE ? " in a puzzle" : " in action");
		EXPECT_EQ(BOARD_COLUMNS * BOARD_ROWS - c.size, state.board.CountBlocks());
	}
}

INSTANTIATE_TEST_SUITE_P(Sizes, PointsTest,
	::testing::Values(PointsCase{2, 8, 4}, PointsCase{3, 27, 11}, PointsCase{4, 64, 21},
		PointsCase{5, 125, 34}, PointsCase{6, 216, 51}, PointsCase{7, 343, 72},
		PointsCase{8, 512, 97}, PointsCase{9, 729, 125}, PointsCase{10, 1000, 158},
		PointsCase{32, 32768, 2048}, PointsCase{224, 11239424, 148096}));

// The end test looks for two equal neighbours, and only in a puzzle round.
struct EndCase {
	const char* name;
	int mode;
	std::vector<Cell> cells;
	int cursorX;
	int cursorY;
	int modeAfter;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
	*os << c.name;
}

class EndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTest, RoundEndsWhenNoMoveIsLeft)
{
	const EndCase& c = GetParam();
	Rows rows = With(Filler(), c.cells);
	HeadlessGame game;
	game.SetRound(c.mode, Board::FromPicture(rows), c.cursorX, c.cursorY);
	game.OnWindow([&] { game.View()->Trigger(); });
	GameState state = game.Now();
	EXPECT_EQ(c.modeAfter, state.mode) << state.board.Picture();
	if (c.modeAfter == MODE_NONE) {
		// The end of the round records the score.
		EXPECT_EQ((uint32)state.score, c.mode == MODE_PUZZLE ? state.puzzleHigh : state.actionHigh);
		EXPECT_EQ(1000000, state.pulseRate);
	}
}

// The filler's only equal blocks meet across column boundaries, which makes no move.
INSTANTIATE_TEST_SUITE_P(Boards, EndTest,
	::testing::Values(
		EndCase{"OnlyLoneBlocksLeft", MODE_PUZZLE, {{0, 0, 'S'}, {1, 0, 'S'}}, 0, 0, MODE_NONE},
		EndCase{"ActionGoesOn", MODE_ACTION, {{0, 0, 'S'}, {1, 0, 'S'}}, 1, 0, MODE_ACTION},
		EndCase{"PairLeftBelow", MODE_PUZZLE,
			{{0, 0, 'S'}, {1, 0, 'S'}, {9, 12, 'S'}, {9, 13, 'S'}}, 0, 0, MODE_PUZZLE},
		EndCase{"PairLeftAcross", MODE_PUZZLE,
			{{0, 0, 'S'}, {1, 0, 'S'}, {14, 13, 'S'}, {15, 13, 'S'}}, 0, 0, MODE_PUZZLE},
		EndCase{"PairLeftUpTop", MODE_PUZZLE,
			{{0, 0, 'S'}, {1, 0, 'S'}, {15, 0, 'T'}, {15, 1, 'T'}}, 0, 0, MODE_PUZZLE}),
	[](const ::testing::TestParamInfo<EndCase>& item) { return item.param.name; });

TEST(EndTest, ClearedPuzzleEnds)
{
	HeadlessGame game;
	game.SetRound(
		MODE_PUZZLE, Board::FromPicture(Rows(BOARD_ROWS, std::string(BOARD_COLUMNS, 'T'))), 9, 9);
	game.OnWindow([&] { game.View()->Trigger(); });
	GameState state = game.Now();
	EXPECT_EQ(MODE_NONE, state.mode);
	EXPECT_EQ(0, state.board.CountBlocks());
	EXPECT_EQ(11239424, state.score);
	EXPECT_EQ(std::optional<std::string>("11239424 0"), game.ScoreFile());
}

}  // namespace
