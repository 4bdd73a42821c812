// Plays random puzzle rounds to their end through Trigger alone and checks every move against
// a slow, plain reference of the rules written here.
#include <gtest/gtest.h>

#include "BoardPicture.h"
#include "GameTable.h"
#include "MorvaxView.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The reference board: board[x][y], columns left to right, rows top to bottom.
typedef std::array<std::array<int, BOARD_ROWS>, BOARD_COLUMNS> Board;

Board
FromCells(const int8* cells)
{
	Board board;
	for (int x = 0; x < BOARD_COLUMNS; x++) {
		for (int y = 0; y < BOARD_ROWS; y++)
			board[x][y] = cells[x * BOARD_ROWS + y];
	}
	return board;
}


// The group of (x, y) by flood fill: every cell reachable through equal side neighbours.
std::vector<std::pair<int, int>>
Group(const Board& board, int x, int y)
{
	std::vector<std::pair<int, int>> group;
	int code = board[x][y];
	if (code == CELL_EMPTY)
		return group;
	std::array<std::array<bool, BOARD_ROWS>, BOARD_COLUMNS> seen = {};
	std::vector<std::pair<int, int>> open = {{x, y}};
	seen[x][y] = true;
	while (!open.empty()) {
		auto [cx, cy] = open.back();
		open.pop_back();
		group.push_back({cx, cy});
		const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
		for (const auto& step : steps) {
			int nx = cx + step[0];
			int ny = cy + step[1];
			if (nx < 0 || nx >= BOARD_COLUMNS || ny < 0 || ny >= BOARD_ROWS)
				continue;
			if (seen[nx][ny] || board[nx][ny] != code)
				continue;
			seen[nx][ny] = true;
			open.push_back({nx, ny});
		}
	}
	return group;
}


bool
HasMove(const Board& board)
{
	for (int x = 0; x < BOARD_COLUMNS; x++) {
		for (int y = 0; y < BOARD_ROWS; y++) {
			if (Group(board, x, y).size() >= 2)
				return true;
		}
	}
	return false;
}


bool
ColumnEmpty(const std::array<int, BOARD_ROWS>& column)
{
	for (int cell : column) {
		if (cell != CELL_EMPTY)
			return false;
	}
	return true;
}


// Three passes; in each, every place j from the left is dropped once from the bottom (a cell
// that falls into the row just looked at is not looked at again) and, if it is then empty and
// not the last, closed by moving the columns to its right one place left.
void
Settle(Board& board)
{
	for (int pass = 0; pass < 3; pass++) {
		for (int j = 0; j < BOARD_COLUMNS; j++) {
			std::array<int, BOARD_ROWS>& column = board[j];
			for (int k = BOARD_ROWS - 1; k >= 1; k--) {
				if (column[k] != CELL_EMPTY)
					continue;
				std::rotate(column.begin(), column.begin() + k, column.begin() + k + 1);
			}
			if (j < BOARD_COLUMNS - 1 && ColumnEmpty(column)) {
				std::rotate(board.begin() + j, board.begin() + j + 1, board.end());
				board[BOARD_COLUMNS - 1].fill(CELL_EMPTY);
			}
		}
	}
}


std::string
Show(const Board& board)
{
	int8 cells[BOARD_COLUMNS * BOARD_ROWS];
	for (int x = 0; x < BOARD_COLUMNS; x++) {
		for (int y = 0; y < BOARD_ROWS; y++)
			cells[x * BOARD_ROWS + y] = (int8)board[x][y];
	}
	return board::Picture(cells);
}


TEST(RandomPlayTest, PuzzleRoundsAgreeWithTheReference)
{
	const int kRounds = 100;
	GameTable table;
	uint32 best = 0;
	for (int round = 0; round < kRounds; round++) {
		unsigned seed = 7919u * (unsigned)round + 17u;
		SCOPED_TRACE("seed " + std::to_string(seed));
		std::mt19937 chooser(seed);

		table.OnWindow([&] {
			srand(seed);
			table.View()->PuzzleStart();
		});
		GameState state = table.State();
		ASSERT_EQ(MODE_PUZZLE, state.mode);
		Board board = FromCells(state.board);
		int64 score = 0;

		for (int move = 0; state.mode == MODE_PUZZLE; move++) {
			ASSERT_LT(move, 1000) << "the round does not end";
			// Mostly a cell of some group, now and then any cell, lone or empty.
			std::vector<std::pair<int, int>> cells;
			bool anyCell = chooser() % 5 == 0;
			for (int x = 0; x < BOARD_COLUMNS; x++) {
				for (int y = 0; y < BOARD_ROWS; y++) {
					if (anyCell || Group(board, x, y).size() >= 2)
						cells.push_back({x, y});
				}
			}
			auto [cx, cy] = cells[chooser() % cells.size()];

			std::vector<std::pair<int, int>> group = Group(board, cx, cy);
			Board expected = board;
			int64 points = 0;
			if (group.size() >= 2) {
				for (auto [gx, gy] : group)
					expected[gx][gy] = CELL_EMPTY;
				Settle(expected);
				points = (int64)group.size() * (int64)group.size() * (int64)group.size();
			}

			table.OnWindow([&] {
				table.View()->fCursorX = (int8)cx;
				table.View()->fCursorY = (int8)cy;
				table.View()->Trigger();
			});
			state = table.State();
			Board actual = FromCells(state.board);

			SCOPED_TRACE("move " + std::to_string(move) + " at (" + std::to_string(cx) + ", "
				+ std::to_string(cy) + ") on\n" + Show(board));
			for (int i = 0; i < BOARD_COLUMNS * BOARD_ROWS; i++)
				ASSERT_TRUE(state.board[i] >= CELL_EMPTY && state.board[i] <= CELL_TRIANGLE);
			ASSERT_TRUE(state.cursorX >= 0 && state.cursorX < BOARD_COLUMNS);
			ASSERT_TRUE(state.cursorY >= 0 && state.cursorY < BOARD_ROWS);
			ASSERT_EQ(Show(expected), Show(actual));
			score += points;
			ASSERT_EQ(score, state.score);
			ASSERT_EQ(HasMove(actual) ? MODE_PUZZLE : MODE_NONE, state.mode);
			board = actual;
		}
		best = std::max(best, (uint32)score);
		EXPECT_EQ(best, state.puzzleHigh);
	}
}

}  // namespace
