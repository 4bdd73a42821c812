// Tests of the board's drawing: every pixel of the shapes, the cursor and blank cells, the score
// band and the title screen, against the coordinates and colours the game must paint.
#include "GameFixture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "MorvaxView.h"

namespace {

// The picture one cell must show, [row][column] relative to its top-left pixel.
struct CellPicture {
	uint32 pixel[20][20];

	explicit CellPicture(uint32 background)
	{
		for (auto& row : pixel) {
			for (uint32& p : row)
				p = background;
		}
	}
	void Fill(int l, int t, int r, int b, uint32 color)
	{
		for (int y = t; y <= b; y++) {
			for (int x = l; x <= r; x++)
				pixel[y][x] = color;
		}
	}
	void Stroke(int l, int t, int r, int b, uint32 color)
	{
		for (int x = l; x <= r; x++)
			pixel[t][x] = pixel[b][x] = color;
		for (int y = t; y <= b; y++)
			pixel[y][l] = pixel[y][r] = color;
	}
};

CellPicture Square(uint32 background)
{
	CellPicture c(background);
	c.Stroke(2, 2, 17, 17, Rgb(20, 20, 220));
	c.Stroke(3, 3, 16, 16, Rgb(20, 20, 200));
	c.Stroke(4, 4, 15, 15, Rgb(20, 20, 180));
	c.Fill(5, 5, 14, 14, Rgb(20, 20, 160));
	return c;
}

CellPicture Cross(uint32 background)
{
	CellPicture c(background);
	c.Fill(5, 1, 14, 18, Rgb(100, 100, 100));
	c.Fill(1, 5, 18, 14, Rgb(100, 100, 100));
	c.Stroke(6, 2, 13, 17, Rgb(80, 80, 80));
	c.Stroke(2, 6, 17, 13, Rgb(80, 80, 80));
	c.Stroke(7, 3, 12, 16, Rgb(60, 60, 60));
	c.Stroke(3, 7, 16, 12, Rgb(60, 60, 60));
	return c;
}

CellPicture Triangle(uint32 background)
{
	CellPicture c(background);
	for (int k = 1; k <= 18; k++) {
		int h = k / 2;
		c.Fill(9 - h, k, 9 + h, k, Rgb(40 + 5 * (k - 1), 220 - 5 * (k - 1), 70 - 2 * (k - 1)));
	}
	return c;
}

// Where a cell test puts its block: away from the edges, so all four neighbours exist.
constexpr int kCellX = 3;
constexpr int kCellY = 4;

// A board, 16 characters a row, with one block at (kCellX, kCellY) and nothing else.
std::vector<std::string> OneBlock(char block)
{
	std::vector<std::string> rows(BOARD_ROWS, std::string(BOARD_COLUMNS, '.'));
	rows[kCellY][kCellX] = block;
	return rows;
}

}  // namespace

class DrawTest : public GameFixture {
protected:
	// Every pixel of cell (cx, cy) against the picture, and the one-pixel ring around it white.
	void ExpectCell(int cx, int cy, const CellPicture& expected)
	{
		ViewShot shot = Screen();
		int X = cx * CELL_SIZE;
		int Y = cy * CELL_SIZE;
		int wrong = 0;
		for (int y = 0; y < 20; y++) {
			for (int x = 0; x < 20; x++) {
				uint32 seen = shot.Pixel(X + x, Y + y);
				if (seen != expected.pixel[y][x] && wrong++ < 5) {
					ADD_FAILURE() << "cell pixel (" << x << ", " << y << "): seen " << std::hex
								  << seen << ", expected " << expected.pixel[y][x];
				}
			}
		}
		EXPECT_EQ(wrong, 0) << "pixels wrong in cell (" << cx << ", " << cy << ")";
		for (int i = -1; i <= 20; i++) {
			EXPECT_EQ(shot.Pixel(X + i, Y - 1), kWhite) << "above, " << i;
			EXPECT_EQ(shot.Pixel(X + i, Y + 20), kWhite) << "below, " << i;
			EXPECT_EQ(shot.Pixel(X - 1, Y + i), kWhite) << "left, " << i;
			EXPECT_EQ(shot.Pixel(X + 20, Y + i), kWhite) << "right, " << i;
		}
	}

	// Leftmost and rightmost non-white columns among view rows top..bottom, or (-1, -1).
	std::pair<int, int> InkExtent(int top, int bottom)
	{
		ViewShot shot = Screen();
		int left = -1;
		int right = -1;
		for (int y = top; y <= bottom; y++) {
			for (int x = 0; x <= 320; x++) {
				if (shot.Pixel(x, y) == kWhite)
					continue;
				if (left < 0 || x < left)
					left = x;
				if (x > right)
					right = x;
			}
		}
		return {left, right};
	}

	uint32 Darkest(int top, int bottom)
	{
		ViewShot shot = Screen();
		uint32 darkest = kWhite;
		for (int y = top; y <= bottom; y++) {
			for (int x = 0; x <= 320; x++) {
				uint32 p = shot.Pixel(x, y);
				if ((p & 0xff) < (darkest & 0xff))
					darkest = p;
			}
		}
		return darkest;
	}
};

TEST_F(DrawTest, ShapeCellsMatchTheirTablesPixelForPixel)
{
	struct Case {
		char block;
		bool onCursor;
		CellPicture (*picture)(uint32 background);
	};
	const Case cases[] = {
		{'S', false, Square},
		{'S', true, Square},
		{'X', false, Cross},
		{'X', true, Cross},
		{'T', false, Triangle},
		{'T', true, Triangle},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string("block ") + c.block + (c.onCursor ? " on the cursor" : ""));
		// Off the cursor, the cursor sits on an empty cell far from the block.
		StartPuzzleWith(OneBlock(c.block), c.onCursor ? kCellX : 12, c.onCursor ? kCellY : 10);
		ExpectCell(kCellX, kCellY, c.picture(c.onCursor ? kDark : kWhite));
	}
}

TEST_F(DrawTest, CircleHasItsRingsOnBothAxesAndIsSymmetric)
{
	for (bool onCursor : {false, true}) {
		SCOPED_TRACE(onCursor ? "on the cursor" : "off the cursor");
		StartPuzzleWith(OneBlock('C'), onCursor ? kCellX : 12, onCursor ? kCellY : 10);
		uint32 background = onCursor ? kDark : kWhite;
		ViewShot shot = Screen();
		const int cx = kCellX * CELL_SIZE + 10;
		const int cy = kCellY * CELL_SIZE + 10;

		// Outermost first: the stroke at 8, the fill out to 7, the stroke at 6, the fill to 5.
		const std::pair<int, uint32> rings[] = {
			{0, Rgb(220, 20, 20)},
			{5, Rgb(220, 20, 20)},
			{6, Rgb(200, 20, 20)},
			{7, Rgb(180, 20, 20)},
			{8, Rgb(160, 20, 20)},
			{9, background},
		};
		for (const auto& [d, color] : rings) {
			EXPECT_EQ(shot.Pixel(cx + d, cy), color) << "right " << d;
			EXPECT_EQ(shot.Pixel(cx - d, cy), color) << "left " << d;
			EXPECT_EQ(shot.Pixel(cx, cy + d), color) << "down " << d;
			EXPECT_EQ(shot.Pixel(cx, cy - d), color) << "up " << d;
		}

		for (int dy = -10; dy <= 9; dy++) {
			for (int dx = -10; dx <= 9; dx++) {
				uint32 p = shot.Pixel(cx + dx, cy + dy);
				int d2 = dx * dx + dy * dy;
				if (d2 <= 16) {
					EXPECT_EQ(p, Rgb(220, 20, 20)) << dx << ", " << dy;
				}
				if (d2 >= 90) {
					EXPECT_EQ(p, background) << dx << ", " << dy;
				}
				if (dx < -9 || dy < -9)
					continue;
				EXPECT_EQ(p, shot.Pixel(cx - dx, cy + dy)) << "mirror across, " << dx << ", " << dy;
				EXPECT_EQ(p, shot.Pixel(cx + dx, cy - dy)) << "mirror down, " << dx << ", " << dy;
				EXPECT_EQ(p, shot.Pixel(cx + dy, cy + dx)) << "diagonal, " << dx << ", " << dy;
			}
		}
	}
}

TEST_F(DrawTest, EmptyCursorCellIsDarkAfterRedrawAndWhiteAfterDrawAtAlone)
{
	StartPuzzleWith(OneBlock('S'), 7, 2);
	ExpectCell(7, 2, CellPicture(kDark));
	ExpectCell(8, 9, CellPicture(kWhite));

	OnWindow([&] {
		fView->DrawAt(7, 2, CELL_EMPTY);
		fView->Sync();
	});
	ExpectCell(7, 2, CellPicture(kWhite));
}

TEST_F(DrawTest, CodesOutsideOneToFourPaintAWhiteCell)
{
	for (int code : {0, -1, -128, 5, 127}) {
		SCOPED_TRACE("code " + std::to_string(code));
		// The block sits under the cursor, so the cell starts dark with a square on it.
		StartPuzzleWith(OneBlock('S'), kCellX, kCellY);
		ASSERT_EQ(Screen().Pixel(kCellX * CELL_SIZE, kCellY * CELL_SIZE), kDark);
		OnWindow([&] {
			fView->DrawAt(kCellX, kCellY, code);
			fView->Sync();
		});
		ExpectCell(kCellX, kCellY, CellPicture(kWhite));
	}
}

TEST_F(DrawTest, ScoreBandIsWipedWhenTheTextGetsShorter)
{
	StartPuzzleWith(OneBlock('S'), 12, 10);
	OnWindow([&] {
		fView->fScore = 2147483647;
		fView->Redraw();
	});
	std::pair<int, int> wide = InkExtent(280, 300);
	ASSERT_GE(wide.first, 0) << "no score text";

	OnWindow([&] {
		fView->fScore = 0;
		fView->Redraw();
	});
	std::string text;
	OnWindow([&] { text = fView->fText; });
	EXPECT_EQ(text, "Current score: 0");
	std::pair<int, int> narrow = InkExtent(280, 300);
	ASSERT_GE(narrow.first, 0) << "no score text";
	EXPECT_LT(narrow.second - narrow.first, (wide.second - wide.first) * 9 / 10);
	EXPECT_NEAR((narrow.first + narrow.second) / 2.0, 160, 2.0);
	EXPECT_EQ(Darkest(280, 300), kInk);
	// The band starts at row 280, right under the board: nothing of a cell shows in it.
	ViewShot shot = Screen();
	for (int x = 0; x <= 320; x++)
		EXPECT_EQ(shot.Pixel(x, 280), kWhite) << x;
}

TEST_F(DrawTest, DrawDuringARoundRepaintsTheBoard)
{
	StartPuzzleWith(OneBlock('S'), 7, 2);
	OnWindow([&] { fView->Invalidate(); });
	fDriver->WaitIdle();
	ExpectCell(kCellX, kCellY, Square(kWhite));
	ExpectCell(7, 2, CellPicture(kDark));
}

TEST_F(DrawTest, TitleScreenShowsTheNameAndThreeCentredLinesAndNoBoard)
{
	// A board full of blocks and a cursor that the title screen must not show.
	std::vector<std::string> full(BOARD_ROWS, "SCXTSCXTSCXTSCXT");
	SetBoard(full, 2, 2);
	OnWindow([&] {
		fView->fScore = 123456;
		fView->fPuzzleHigh = 7;
		fView->fActionHigh = 31337;
		fView->Invalidate();
	});
	fDriver->WaitIdle();
	ASSERT_EQ(Now().mode, MODE_NONE);

	// Text alone, in shades between the ink and white; no block colour anywhere.
	ViewShot shot = Screen();
	for (int y = 0; y <= 300; y++) {
		for (int x = 0; x <= 320; x++) {
			uint32 p = shot.Pixel(x, y);
			uint32 r = p >> 16, g = (p >> 8) & 0xff, b = p & 0xff;
			if (r != g || g != b || r < 20) {
				ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << p;
				y = 301;
				break;
			}
		}
	}
	// Above the name, and the band below the last line: all white, no cell, no cursor.
	EXPECT_EQ(InkExtent(0, 80).first, -1);
	EXPECT_EQ(InkExtent(270, 300).first, -1);

	std::pair<int, int> name = InkExtent(81, 150);
	EXPECT_GE(name.first, 10);
	EXPECT_LE(name.first, 20);
	EXPECT_GT(name.second, 160);
	EXPECT_EQ(Darkest(81, 150), kInk);

	for (int baseline : {200, 230, 260}) {
		SCOPED_TRACE("baseline " + std::to_string(baseline));
		std::pair<int, int> line = InkExtent(baseline - 18, baseline + 6);
		ASSERT_GE(line.first, 0);
		EXPECT_GT(line.first, 20);
		EXPECT_NEAR((line.first + line.second) / 2.0, 160, 2.0);
	}
}

TEST_F(DrawTest, TitleScreenShowsBestScoresAsUnsignedNumbers)
{
	// The last line drawn stays in fText: the action best, past 2^31 as well.
	struct Case {
		uint32 best;
		const char* line;
	};
	const Case cases[] = {
		{0, "Action mode high score: 0"},
		{2147483647u, "Action mode high score: 2147483647"},
		{2147483648u, "Action mode high score: 2147483648"},
		{4294967295u, "Action mode high score: 4294967295"},
	};
	for (const Case& c : cases) {
		std::string text;
		OnWindow([&] {
			fView->fActionHigh = c.best;
			fView->Draw(fView->Bounds());
			text = fView->fText;
		});
		EXPECT_EQ(text, c.line);
	}
}
