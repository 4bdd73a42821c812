// MoveCases: the boards the game's benchmarks play and draw, natively and in the page alike,
// so that the two sets of figures measure the same work: the seed, random positions with a
// move to make, and a dealt board turned into its twin.
#ifndef MORVAX_BENCH_MOVE_CASES_H
#define MORVAX_BENCH_MOVE_CASES_H

#include "MorvaxView.h"

#include <cstdlib>
#include <cstring>

namespace bench {

constexpr int kCells = BOARD_COLUMNS * BOARD_ROWS;
constexpr unsigned kSeed = 20240611;

// One position to play: a board and a cursor cell whose block has an equal neighbour.
struct MoveCase {
	int8 board[kCells];
	int8 x;
	int8 y;
};

// Whether the block at (x, y) has an equal neighbour, and so a group to remove.
inline bool HasMove(const int8* board, int x, int y)
{
	const int code = board[x * BOARD_ROWS + y];
	if (code == CELL_EMPTY)
		return false;
	return (x + 1 < BOARD_COLUMNS && board[(x + 1) * BOARD_ROWS + y] == code)
		|| (x > 0 && board[(x - 1) * BOARD_ROWS + y] == code)
		|| (y + 1 < BOARD_ROWS && board[x * BOARD_ROWS + y + 1] == code)
		|| (y > 0 && board[x * BOARD_ROWS + y - 1] == code);
}

// A board of random blocks and a random cell of it that has a move, drawn from rand().
inline MoveCase RandomMoveCase()
{
	MoveCase c;
	for (int i = 0; i < kCells; i++)
		c.board[i] = int8(rand() % 4 + 1);
	do {
		c.x = int8(rand() % BOARD_COLUMNS);
		c.y = int8(rand() % BOARD_ROWS);
	} while (!HasMove(c.board, c.x, c.y));
	return c;
}

// The case on the view, ready for Trigger(): its board, its cursor, no score yet.
inline void PlaceMove(MorvaxView& view, const MoveCase& c)
{
	std::memcpy(view.fBoard, c.board, sizeof(c.board));
	view.fCursorX = c.x;
	view.fCursorY = c.y;
	view.fScore = 0;
}

// The board with every block turned into the next shape: drawn after the board itself, every
// cell of it changes.
inline void TurnBoard(const int8* from, int8* to)
{
	for (int i = 0; i < kCells; i++)
		to[i] = from[i] >= 1 && from[i] <= 4 ? int8(from[i] % 4 + 1) : from[i];
}

}  // namespace bench

#endif
