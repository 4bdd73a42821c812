// The tests' own rules model, held to the settling and scoring the game promises, so that a
// disagreement with the game points at the game and not at the oracle.
#include "Board.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct MoveCase {
	const char* name;
	std::vector<std::string> before;
	int x;
	int y;
	int removed;
	std::vector<std::string> after;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
	*os << c.name;
}

class BoardMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(BoardMoveTest, SettlesInThreePasses)
{
	const MoveCase& c = GetParam();
	Board board = Board::FromPicture(c.before);
	EXPECT_EQ(board.Play(c.x, c.y), c.removed);
	EXPECT_EQ(board.Picture(), Board::FromPicture(c.after).Picture());
}

// Rows are the bottom of the board; the last one is row 13.
INSTANTIATE_TEST_SUITE_P(Cases, BoardMoveTest,
	::testing::Values(MoveCase{"LoneBlockIsRefused", {"SC..............", "CS.............."}, 0,
						  13, 0, {"SC..............", "CS.............."}},
		MoveCase{"BottomAndNextColumnTopAreNoNeighbours",
			{"C...............", "T...............", "TT..............", "TTT.............",
				"TTTT............", "TTTTT...........", "TTTTTT..........", "TTTTTTT.........",
				"TTTTTTTT........", "TTTTTTTTT.......", "TTTTTTTTTT......", "TTTTTTTTTTT.....",
				"TTTTTTTTTTTT....", "STTTTTTTTTTTT..."},
			0, 13, 0,
			{"C...............", "T...............", "TT..............", "TTT.............",
				"TTTT............", "TTTTT...........", "TTTTTT..........", "TTTTTTT.........",
				"TTTTTTTT........", "TTTTTTTTT.......", "TTTTTTTTTT......", "TTTTTTTTTTT.....",
				"TTTTTTTTTTTT....", "STTTTTTTTTTTT..."}},
		// A block in row 0 over a run of eight removed blocks keeps one empty cell below it.
		MoveCase{"RunOfEightLeavesOneGap",
			{"X", "S", "S", "S", "S", "S", "S", "S", "S", "C", "C", "T", "C", "T"}, 0, 1, 8,
			{".", ".", ".", ".", ".", ".", ".", "X", ".", "C", "C", "T", "C", "T"}},
		// The column that closes up into an emptied one is dropped in two passes only.
		MoveCase{"ClosedColumnDropsTwice",
			{"S", "S", "S", "S", "S", "S", "S", "S", "SX", "SS", "SS", "SS", "SS", "SC"}, 0, 0, 18,
			{"X", ".", "C"}},
		MoveCase{
			"EightEmptiedColumnsLeaveOne", {"SSSSSSSSCTCTCTCT"}, 0, 13, 8, {".CTCTCTCT......."}}),
	[](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

TEST(BoardTest, PointsForGroupSizes)
{
	const struct {
		int removed;
		int64_t puzzle;
		int64_t action;
	} cases[] = {
		{2, 8, 4},
		{3, 27, 11},
		{8, 512, 97},
		{10, 1000, 158},
		{32, 32768, 2048},
		{224, 11239424, 148096},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(Board::PuzzlePoints(c.removed), c.puzzle) << c.removed;
		EXPECT_EQ(Board::ActionPoints(c.removed), c.action) << c.removed;
	}
}

TEST(BoardTest, HasMoveSeesOnlySideBySideNeighbours)
{
	EXPECT_FALSE(Board::FromPicture({"SC", "CS"}).HasMove());
	EXPECT_TRUE(Board::FromPicture({"SC", "SX"}).HasMove());
	EXPECT_TRUE(Board::FromPicture({"TT"}).HasMove());
	EXPECT_FALSE(Board().HasMove());
}

// The core tests compare boards through pictures and Fits: a Fits that took too much would
// let a wrong board through unseen.
TEST(BoardTest, PicturesReadBackAndFitOnlyWhatTheySay)
{
	std::vector<std::string> rows(14, "SCXT............");
	rows[13] = "TTTTTTTTTTTTTTT.";
	Board board = Board::FromPicture(rows);
	std::string joined;
	for (const std::string& row : rows)
		joined += row + "\n";
	EXPECT_EQ(board.Picture(), joined);
	EXPECT_EQ(Board::FromCells(board.AllCells().data()), board);
	EXPECT_EQ(board.CountBlocks(), 13 * 4 + 15);

	EXPECT_TRUE(board.Fits(rows));
	std::vector<std::string> anyBlock = rows;
	anyBlock[0] = "####............";
	EXPECT_TRUE(board.Fits(anyBlock));
	anyBlock[0] = "#####...........";
	EXPECT_FALSE(board.Fits(anyBlock)) << "'#' is a block, not an empty cell";
	std::vector<std::string> otherBlock = rows;
	otherBlock[5][0] = 'C';
	EXPECT_FALSE(board.Fits(otherBlock));
	EXPECT_FALSE(board.Fits(std::vector<std::string>(rows.begin() + 1, rows.end())));

	EXPECT_THROW(Board::FromPicture({"SCXQ"}), std::invalid_argument);
	EXPECT_THROW(Board::FromPicture({"SCXTSCXTSCXTSCXTS"}), std::invalid_argument);
	EXPECT_THROW(Board::FromPicture(std::vector<std::string>(15, "S")), std::invalid_argument);
}

}  // namespace
