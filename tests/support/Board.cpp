// Board: the game's rules written afresh for the tests, and boards read from pictures.
#include "Board.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Turns pictures into cell codes and back, and works out what moves, feeds and scores must come
// to. A letter's place in this string is its cell code, so the string must keep the order of the
// Code enum. A move gathers its group, empties those cells and then settles the board.
constexpr char kLetters[] = ".SCXT";

}  // namespace

Board::Board()
{
	fCells.fill(kEmpty);
}

Board Board::FromPicture(const std::vector<std::string>& rows)
{
	if (rows.size() > size_t(kRows))
		throw std::invalid_argument("a board picture has at most 14 rows");
	Board board;
	// Short pictures sit on the bottom: two rows give top 12 and fill rows 12 and 13.
	int top = kRows - int(rows.size());
	for (int row = 0; row < int(rows.size()); row++) {
		if (rows[row].size() > size_t(kColumns))
			throw std::invalid_argument("a board row has 16 cells: " + rows[row]);
		for (int x = 0; x < int(rows[row].size()); x++) {
			const char* letter = strchr(kLetters, rows[row][x]);
			// strchr also finds the closing NUL, so a '\0' in a row would otherwise become code 5.
			if (letter == nullptr || *letter == '\0')
				throw std::invalid_argument(
					std::string("no cell is drawn as '") + rows[row][x] + "'");
			board.Set(x, top + row, int(letter - kLetters));
		}
	}
	return board;
}

Board Board::FromCells(const int8_t* cells)
{
	Board board;
	memcpy(board.fCells.data(), cells, board.fCells.size());
	return board;
}

bool Board::Fits(const std::vector<std::string>& rows) const
{
	if (rows.size() != size_t(kRows))
		return false;
	for (int y = 0; y < kRows; y++) {
		if (rows[y].size() != size_t(kColumns))
			return false;
		for (int x = 0; x < kColumns; x++) {
			char want = rows[y][x];
			int code = At(x, y);
			bool block = code >= kSquare && code <= kTriangle;
			// The range test comes before the lookup, so that a stray code never indexes outside
			// kLetters.
			if (want == '#' ? !block : code < 0 || code > kTriangle || kLetters[code] != want)
				return false;
		}
	}
	return true;
}

std::string Board::Picture() const
{
	std::string text;
	for (int y = 0; y < kRows; y++) {
		for (int x = 0; x < kColumns; x++) {
			int code = At(x, y);
			text += code >= 0 && code <= kTriangle ? kLetters[code] : '?';
		}
		text += '\n';
	}
	return text;
}

int Board::CountEmpty() const
{
	int count = 0;
	for (int8_t cell : fCells)
		count += cell == kEmpty;
	return count;
}

std::vector<std::pair<int, int>> Board::GroupCells(int x, int y) const
{
	std::vector<std::pair<int, int>> cells;
	int code = At(x, y);
	if (code == kEmpty)
		return cells;
	std::array<bool, kColumns * kRows> seen{};
	seen[x * kRows + y] = true;
	cells.push_back({x, y});
	// The result doubles as the work list. Cells are marked when queued, so none enters twice, and
	// each pair is copied because push_back may move the vector.
	for (size_t next = 0; next < cells.size(); next++) {
		auto [cx, cy] = cells[next];
		const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
		for (const auto& step : steps) {
			int nx = cx + step[0];
			int ny = cy + step[1];
			// Without this test (0, 14) would land on index 14, which is the top cell of column 1.
			if (nx < 0 || nx >= kColumns || ny < 0 || ny >= kRows)
				continue;
			if (seen[nx * kRows + ny] || At(nx, ny) != code)
				continue;
			seen[nx * kRows + ny] = true;
			cells.push_back({nx, ny});
		}
	}
	return cells;
}

bool Board::CanPlay(int x, int y) const
{
	return GroupSize(x, y) >= 2;
}

int Board::Play(int x, int y)
{
	std::vector<std::pair<int, int>> group = GroupCells(x, y);
	// Covers an empty cell (no group) as well as a lone block; the board stays as it was.
	if (group.size() < 2)
		return 0;
	for (auto [cx, cy] : group)
		Set(cx, cy, kEmpty);
	_Settle();
	return int(group.size());
}

bool Board::HasMove() const
{
	for (int x = 0; x < kColumns; x++) {
		for (int y = 0; y < kRows; y++) {
			int code = At(x, y);
			if (code == kEmpty)
				continue;
			// Right and down are enough, as each pair is met from its left or upper cell.
			if ((x + 1 < kColumns && At(x + 1, y) == code)
				|| (y + 1 < kRows && At(x, y + 1) == code))
				return true;
		}
	}
	return false;
}

std::vector<std::pair<int, int>> Board::FeedOrder()
{
	std::vector<std::pair<int, int>> order;
	for (int y = 7; y >= 0; y--) {
		for (int x = 0; x < kColumns; x++)
			order.push_back({x, y});
	}
	return order;
}

int Board::FedCount() const
{
	const std::vector<std::pair<int, int>> order = FeedOrder();
	size_t count = 0;
	while (count < order.size() && At(order[count].first, order[count].second) != kEmpty)
		count++;
	// Blocks at (0, 7) and (1, 7) alone count 2; blocks at (0, 7) and (2, 7) alone give -1.
	for (size_t rest = count; rest < order.size(); rest++) {
		if (At(order[rest].first, order[rest].second) != kEmpty)
			return -1;
	}
	return int(count);
}

int64_t Board::PuzzlePoints(int removed)
{
	return int64_t(removed) * removed * removed;
}

int64_t Board::ActionPoints(int removed)
{
	// The cast drops the fraction: three blocks come to about 11.2 and score 11.
	return int64_t(std::pow(double(removed), 2.2));
}

// The game settles in exactly three passes of a single-step drop and a single close per column,
// so long gaps survive a move; the model repeats that literally rather than settling fully.
void Board::_Settle()
{
	for (int pass = 0; pass < 3; pass++) {
		for (int column = 0; column < kColumns; column++) {
			// k moves up after a drop even if another empty cell fell into it. An X in row 0 over
			// eight empty cells stands in rows 4, 6 and 7 after the three passes, so row 8 stays
			// empty.
			for (int k = kRows - 1; k >= 1; k--) {
				if (At(column, k) != kEmpty)
					continue;
				for (int n = k; n >= 1; n--)
					Set(column, n, At(column, n - 1));
				Set(column, 0, kEmpty);
			}
			bool empty = true;
			for (int y = 0; y < kRows; y++)
				empty = empty && At(column, y) == kEmpty;
			if (!empty || column == kColumns - 1)
				continue;
			// The column that arrives here is not looked at again in this pass: eight empty
			// columns at the left shrink to four, then two, then one.
			for (int m = column; m < kColumns - 1; m++) {
				for (int y = 0; y < kRows; y++)
					Set(m, y, At(m + 1, y));
			}
			for (int y = 0; y < kRows; y++)
				Set(kColumns - 1, y, kEmpty);
		}
	}
}
