// Board: the game's rules written afresh for the end-to-end tests, to foretell what a move
// must leave on the screen from the board read off it just before.
#ifndef MORVAX_E2E_BOARD_H
#define MORVAX_E2E_BOARD_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Board {
public:
	static constexpr int kColumns = 16;
	static constexpr int kRows = 14;

	enum Code : int8_t { kEmpty = 0, kSquare = 1, kCircle = 2, kCross = 3, kTriangle = 4 };

	Board();
	// Rows top to bottom, one character a cell: '.' empty, 'S' square, 'C' circle, 'X' cross,
	// 'T' triangle. Fewer rows than 14 fill the board's bottom; the rows above stay empty.
	static Board FromPicture(const std::vector<std::string>& rows);
	std::string Picture() const;

	int At(int x, int y) const { return fCells[x * kRows + y]; }
	void Set(int x, int y, int code) { fCells[x * kRows + y] = int8_t(code); }
	int CountEmpty() const;

	// The cells of the group holding (x, y); none for an empty cell.
	std::vector<std::pair<int, int>> GroupCells(int x, int y) const;
	int GroupSize(int x, int y) const { return int(GroupCells(x, y).size()); }
	// A move at (x, y) removes something: the block has an equal neighbour.
	bool CanPlay(int x, int y) const;
	// Plays the move at (x, y) and returns how many blocks it removed, 0 when it is refused.
	int Play(int x, int y);
	// Some two neighbouring cells hold the same block.
	bool HasMove() const;

	// The order in which an action round's feed fills the cells above the dealt rows: the
	// bottom row first, each row from the left.
	static std::vector<std::pair<int, int>> FeedOrder();
	// How many cells of that order, from its start, hold a block while all the others above
	// the dealt rows are empty; -1 when a block lies out of that order.
	int FedCount() const;

	static int64_t PuzzlePoints(int removed);
	static int64_t ActionPoints(int removed);

	bool operator==(const Board& other) const = default;

private:
	void _Settle();

	std::array<int8_t, kColumns * kRows> fCells;
};

#endif
