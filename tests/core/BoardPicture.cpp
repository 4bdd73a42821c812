// BoardPicture: converting between boards and their pictures.
#include "BoardPicture.h"

#include "MorvaxView.h"

#include <stdexcept>

namespace board {

// Translates between cell codes and picture letters, for single cells and whole boards. Set and
// Fits read letters through Code, and Picture writes them through Letter. Column x, row y sits at
// x * BOARD_ROWS + y, so (1, 7) is index 21. A picture of the wrong shape makes Set throw, while
// Fits returns false.
char
Letter(int code)
{
	switch (code) {
		case CELL_EMPTY: return '.';
		case CELL_SQUARE: return 'S';
		case CELL_CIRCLE: return 'C';
		case CELL_CROSS: return 'X';
		case CELL_TRIANGLE: return 'T';
	}
	return '?';
}


int
Code(char letter)
{
	switch (letter) {
		case '.': return CELL_EMPTY;
		case 'S': return CELL_SQUARE;
		case 'C': return CELL_CIRCLE;
		case 'X': return CELL_CROSS;
		case 'T': return CELL_TRIANGLE;
	}
	throw std::invalid_argument(std::string("no cell is drawn as '") + letter + "'");
}


// Rows are checked as they are read, so an exception at a later row leaves the earlier ones
// already written to cells.
void
Set(int8* cells, const std::vector<std::string>& rows)
{
	if (rows.size() != BOARD_ROWS)
		throw std::invalid_argument("a board picture has 14 rows");
	for (int y = 0; y < BOARD_ROWS; y++) {
		if (rows[y].size() != BOARD_COLUMNS)
			throw std::invalid_argument("a board row has 16 cells: " + rows[y]);
		for (int x = 0; x < BOARD_COLUMNS; x++)
			cells[x * BOARD_ROWS + y] = (int8)Code(rows[y][x]);
	}
}


std::string
Picture(const int8* cells)
{
	std::string picture;
	for (int y = 0; y < BOARD_ROWS; y++) {
		for (int x = 0; x < BOARD_COLUMNS; x++)
			picture += Letter(cells[x * BOARD_ROWS + y]);
		picture += '\n';
	}
	return picture;
}


std::string
Join(const std::vector<std::string>& rows)
{
	std::string picture;
	for (const std::string& row : rows)
		picture += row + '\n';
	return picture;
}


bool
Fits(const std::vector<std::string>& expected, const int8* cells)
{
	if (expected.size() != BOARD_ROWS)
		return false;
	for (int y = 0; y < BOARD_ROWS; y++) {
		if (expected[y].size() != BOARD_COLUMNS)
			return false;
		for (int x = 0; x < BOARD_COLUMNS; x++) {
			char want = expected[y][x];
			int code = cells[x * BOARD_ROWS + y];
			// '#' accepts the codes from CELL_SQUARE to CELL_TRIANGLE; a letter unknown to Code
			// throws rather than counting as a mismatch.
			if (want == '#' ? (code < CELL_SQUARE || code > CELL_TRIANGLE) : Code(want) != code)
				return false;
		}
	}
	return true;
}

}  // namespace board
