// Plays random puzzle rounds to their end through Trigger alone and checks every move against
// the rules written afresh in the tests' board model.
#include <gtest/gtest.h>

#include "Board.h"
#include "HeadlessGame.h"
#include "MorvaxView.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Each move is first played on a copied Board, then made in the view through OnWindow, and the
// snapshot from Now must match the copy, the running score and the mode. The matched snapshot is
// the start of the next move, so a difference shows at the move that caused it. One game serves
// all rounds, which lets the best score carry over.
TEST(RandomPlayTest, PuzzleRoundsAgreeWithTheReference)
{
	const int kRounds = 100;
	HeadlessGame game;
	uint32 best = 0;
	for (int round = 0; round < kRounds; round++) {
		// The seeds differ by round but repeat in every run: round 2 uses 15855.
		unsigned seed = 7919u * (unsigned)round + 17u;
		SCOPED_TRACE("seed " + std::to_string(seed));
		std::mt19937 chooser(seed);

		game.OnWindow([&] {
			srand(seed);
			game.View()->PuzzleStart();
		});
		GameState state = game.Now();
		ASSERT_EQ(MODE_PUZZLE, state.mode);
		Board board = state.board;
		int64 score = 0;

		for (int move = 0; state.mode == MODE_PUZZLE; move++) {
			ASSERT_LT(move, 1000) << "the round does not end";
			// Mostly a cell of some group, now and then any cell, lone or empty.
			std::vector<std::pair<int, int>> cells;
			bool anyCell = chooser() % 5 == 0;
			for (int x = 0; x < BOARD_COLUMNS; x++) {
				for (int y = 0; y < BOARD_ROWS; y++) {
					if (anyCell || board.CanPlay(x, y))
						cells.push_back({x, y});
				}
			}
			auto [cx, cy] = cells[chooser() % cells.size()];

			Board expected = board;
			int64 points = Board::PuzzlePoints(expected.Play(cx, cy));

			game.OnWindow([&] {
				game.View()->fCursorX = (int8)cx;
				game.View()->fCursorY = (int8)cy;
				game.View()->Trigger();
			});
			state = game.Now();
			const Board& actual = state.board;

			SCOPED_TRACE("move " + std::to_string(move) + " at (" + std::to_string(cx) + ", "
				+ std::to_string(cy) + ") on\n" + board.Picture());
			for (int8 cell : actual.AllCells())
				ASSERT_TRUE(cell >= CELL_EMPTY && cell <= CELL_TRIANGLE);
			ASSERT_TRUE(state.cursorX >= 0 && state.cursorX < BOARD_COLUMNS);
			ASSERT_TRUE(state.cursorY >= 0 && state.cursorY < BOARD_ROWS);
			ASSERT_EQ(expected.Picture(), actual.Picture());
			score += points;
			ASSERT_EQ(score, state.score);
			ASSERT_EQ(actual.HasMove() ? MODE_PUZZLE : MODE_NONE, state.mode);
			board = actual;
		}
		// The best is the maximum of the rounds finished so far: scores of 300, 250 and 410 must
		// leave it at 300, 300 and 410.
		best = std::max(best, (uint32)score);
		EXPECT_EQ(best, state.puzzleHigh);
	}
}

}  // namespace
