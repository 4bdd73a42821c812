// Board: the game's rules written afresh for the tests, apart from the game's code, to foretell
// what a move must leave; and boards written as pictures, one character a cell.
#ifndef MORVAX_TESTS_BOARD_H
#define MORVAX_TESTS_BOARD_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Board {
public:
	static constexpr int kColumns = 16;
	static constexpr int kRows = 14;

	enum Code : int8_t {
		kEmpty = 0,
		kSquare = 1,
		kCircle = 2,
		kCross = 3,
		kTriangle = 4
	};

	// The cells as the game keeps them: column by column, cell (x, y) at x * 14 + y.
	typedef std::array<int8_t, kColumns * kRows> Cells;

	Board();
	// Rows top to bottom, one character a cell: '.' empty, 'S' square, 'C' circle, 'X' cross,
	// 'T' triangle. Fewer rows than 14 fill the board's bottom; the rows above stay empty, as
	// does the right of a row shorter than 16. Anything else is a mistake in the test and
	// throws std::invalid_argument.
	static Board FromPicture(const std::vector<std::string>& rows);
	static Board FromCells(const int8_t* cells);
	// The board as 14 lines of 16 characters, each line ending in '\n'; '?' for a code that is
	// no block.
	std::string Picture() const;
	// Whether the board fits a picture of 14 rows in which '#' stands for any block.
	bool Fits(const std::vector<std::string>& rows) const;

	int At(int x, int y) const { return fCells[x * kRows + y]; }
	void Set(int x, int y, int code) { fCells[x * kRows + y] = int8_t(code); }
	const Cells& AllCells() const { return fCells; }
	int CountEmpty() const;
	int CountBlocks() const { return kColumns * kRows - CountEmpty(); }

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

	Cells fCells;
};

#endif
