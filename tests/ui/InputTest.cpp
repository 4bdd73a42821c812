// Tests of the pointer and key hooks: where the pointer puts the cursor, the arrows at the
// board's edges, the keys that do nothing, the clicks and keys that play, and the title screen
// dropping everything.
#include "GameFixture.h"

#include <InterfaceDefs.h>
#include <Point.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MorvaxView.h"

namespace {

std::vector<std::string> EmptyBoard()
{
	return std::vector<std::string>(BOARD_ROWS, std::string(BOARD_COLUMNS, '.'));
}

// Pairs everywhere along the bottom: a move at (0, 13) removes two squares and leaves others.
const std::vector<std::string> kPairs = {
	"CC..............",
	"SSTTXXCCSSTTXXCC",
};

}  // namespace

class InputTest : public GameFixture {
protected:
	bool CellAll(int cx, int cy, uint32 color)
	{
		ViewShot shot = Screen();
		for (int y = 0; y < 20; y++) {
			for (int x = 0; x < 20; x++) {
				if (shot.Pixel(cx * CELL_SIZE + x, cy * CELL_SIZE + y) != color)
					return false;
			}
		}
		return true;
	}

	void Press(const std::string& bytes) { fDriver->PressKey(fWindow, bytes); }
};

TEST_F(InputTest, PointerPutsTheCursorOnTheCellUnderIt)
{
	struct Case {
		float x;
		float y;
		bool onBoard;
		int column;
		int row;
	};
	// View coordinates; off the board the cursor stays at (5, 5).
	const Case cases[] = {
		{319, 279, true, 15, 13},
		{19.9f, 0, true, 0, 0},
		{20, 0, true, 1, 0},
		{0, 0, true, 0, 0},
		{160, 139.9f, true, 8, 6},
		{320, 0, false, 0, 0},
		{0, 280, false, 0, 0},
		{150, 290, false, 0, 0},
		{-0.5f, 0, false, 0, 0},
		{0, -0.5f, false, 0, 0},
		{-25, -25, false, 0, 0},
		{400, 10, false, 0, 0},
	};
	StartPuzzleWith(EmptyBoard(), 5, 5);
	for (const Case& c : cases) {
		SCOPED_TRACE("pointer at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
		OnWindow([&] {
			fView->fCursorX = 5;
			fView->fCursorY = 5;
			fView->Redraw();
		});
		ViewShot before = Screen();
		OnWindow([&] {
			fView->MouseMoved(BPoint(c.x, c.y), B_INSIDE_VIEW, nullptr);
			fView->Sync();
		});
		State now = Now();
		if (!c.onBoard) {
			EXPECT_EQ(now.cursorX, 5);
			EXPECT_EQ(now.cursorY, 5);
			EXPECT_TRUE(before == Screen()) << "drew while off the board";
			continue;
		}
		EXPECT_EQ(now.cursorX, c.column);
		EXPECT_EQ(now.cursorY, c.row);
		EXPECT_TRUE(CellAll(c.column, c.row, kDark));
		if (c.column != 5 || c.row != 5) {
			EXPECT_TRUE(CellAll(5, 5, kWhite)) << "the cell left keeps the cursor";
		}
	}
}

TEST_F(InputTest, PointerThroughTheWindowMovesTheCursorAndRepaintsBothCells)
{
	StartPuzzleWith({"S...............", "................"}, 0, 12);
	// Window coordinates: the view starts 20 below the window's top.
	fDriver->MoveMouse(fWindow, 30, 12 * CELL_SIZE + 5 + kViewTop);
	State now = Now();
	EXPECT_EQ(now.cursorX, 1);
	EXPECT_EQ(now.cursorY, 12);
	// The square's cell comes out without the cursor background, the empty new one dark.
	ViewShot shot = Screen();
	EXPECT_EQ(shot.Pixel(0, 12 * CELL_SIZE), kWhite);
	EXPECT_EQ(shot.Pixel(10, 12 * CELL_SIZE + 10), Rgb(20, 20, 160));
	EXPECT_TRUE(CellAll(1, 12, kDark));

	fDriver->MoveMouse(fWindow, 5, 12 * CELL_SIZE + 5 + kViewTop);
	now = Now();
	EXPECT_EQ(now.cursorX, 0);
	EXPECT_EQ(now.cursorY, 12);
	shot = Screen();
	EXPECT_EQ(shot.Pixel(0, 12 * CELL_SIZE), kDark);
	EXPECT_EQ(shot.Pixel(10, 12 * CELL_SIZE + 10), Rgb(20, 20, 160));
	EXPECT_TRUE(CellAll(1, 12, kWhite));

	// Over the score band the pointer is off the board.
	fDriver->MoveMouse(fWindow, 100, 290 + kViewTop);
	now = Now();
	EXPECT_EQ(now.cursorX, 0);
	EXPECT_EQ(now.cursorY, 12);
}

TEST_F(InputTest, ArrowsStepOneCellAndStopAtTheEdges)
{
	struct Case {
		const char* key;
		int fromX;
		int fromY;
		int toX;
		int toY;
	};
	const Case cases[] = {
		{"\x1c", 0, 4, 0, 4},  // left in column 0
		{"\x1d", 15, 4, 15, 4},  // right in column 15
		{"\x1e", 6, 0, 6, 0},  // up in row 0
		{"\x1f", 6, 13, 6, 13},  // down in row 13
		{"\x1c", 1, 4, 0, 4},
		{"\x1d", 14, 4, 15, 4},
		{"\x1e", 6, 1, 6, 0},
		{"\x1f", 6, 12, 6, 13},
	};
	StartPuzzleWith(EmptyBoard(), 0, 0);
	for (const Case& c : cases) {
		SCOPED_TRACE("key " + std::to_string(int(c.key[0])) + " from (" + std::to_string(c.fromX)
			+ ", " + std::to_string(c.fromY) + ")");
		OnWindow([&] {
			fView->fCursorX = int8(c.fromX);
			fView->fCursorY = int8(c.fromY);
			fView->Redraw();
			// Blanked, so that only the key's own repaint can make the cursor cell dark again.
			fView->DrawBlank(c.fromX, c.fromY);
			fView->Sync();
		});
		ASSERT_TRUE(CellAll(c.fromX, c.fromY, kWhite));
		Press(c.key);
		State now = Now();
		EXPECT_EQ(now.cursorX, c.toX);
		EXPECT_EQ(now.cursorY, c.toY);
		EXPECT_TRUE(CellAll(c.toX, c.toY, kDark));
		if (c.toX != c.fromX || c.toY != c.fromY) {
			EXPECT_TRUE(CellAll(c.fromX, c.fromY, kWhite));
		}
	}
}

TEST_F(InputTest, ArrowOntoABlockShowsItOverTheCursorBackground)
{
	StartPuzzleWith({"SX..............", "................"}, 0, 12);
	Press("\x1d");
	State now = Now();
	EXPECT_EQ(now.cursorX, 1);
	// The cross's corner pixel is cursor background; its middle is the bar's grey.
	ViewShot shot = Screen();
	EXPECT_EQ(shot.Pixel(CELL_SIZE, 12 * CELL_SIZE), kDark);
	EXPECT_EQ(shot.Pixel(CELL_SIZE + 10, 12 * CELL_SIZE + 10), Rgb(100, 100, 100));
	// The square left behind is back on white.
	EXPECT_EQ(shot.Pixel(0, 12 * CELL_SIZE), kWhite);
	EXPECT_EQ(shot.Pixel(10, 12 * CELL_SIZE + 10), Rgb(20, 20, 160));
}

TEST_F(InputTest, KeysOutsideTheTableDoNothing)
{
	const std::vector<std::string> keys = {
		"a",
		"Z",
		"l",
		"u",
		"5",
		"0",
		"\t",
		"\x08",
		"\x7f",
		"\x01",
		"\x04",
		"\x0b",
		"\x0c",
		"\x05",
		"\x10",
		"\xc3\xa9",
		"\xe2\x82\xac",
		"\xf0\x9f\x98\x80",
	};
	// The cursor sits on a pair: a key taken for Enter or Space would remove it.
	StartPuzzleWith(kPairs, 0, 13);
	Board board = Now().board;
	ViewShot before = Screen();
	for (const std::string& key : keys) {
		SCOPED_TRACE("key bytes of length " + std::to_string(key.size()) + ": " + key);
		Press(key);
		State now = Now();
		EXPECT_EQ(now.cursorX, 0);
		EXPECT_EQ(now.cursorY, 13);
		EXPECT_EQ(now.board, board);
		EXPECT_EQ(now.score, 0);
		EXPECT_EQ(now.mode, MODE_PUZZLE);
		EXPECT_TRUE(before == Screen());
	}
	// Two bytes, or none, even when the first would be a key of the table.
	for (const char* bytes : {"\n\n", "  ", "\x1b\x1b", "\x1d\x1d", "\x1c"}) {
		int32 length = bytes[1] == '\0' ? 0 : 2;
		OnWindow([&] { fView->KeyDown(bytes, length); });
		State now = Now();
		EXPECT_EQ(now.cursorX, 0) << length;
		EXPECT_EQ(now.board, board) << length;
		EXPECT_EQ(now.mode, MODE_PUZZLE) << length;
	}
}

TEST_F(InputTest, EnterSpaceAndClicksPlayAtTheCursorAndEscapeEnds)
{
	struct Case {
		const char* name;
		std::function<void()> act;
		int score;
		int mode;
	};
	// The band's middle, view (160, 290): a click there must not move the cursor.
	const float bandX = 160, bandY = 290 + kViewTop;
	const Case cases[] = {
		{"enter", [this] { Press("\n"); }, 8, MODE_PUZZLE},
		{"space", [this] { Press(" "); }, 8, MODE_PUZZLE},
		{"click on the band", [&] { fDriver->Click(fWindow, bandX, bandY); }, 8, MODE_PUZZLE},
		{"secondary button",
			[&] { fDriver->Click(fWindow, bandX, bandY, B_SECONDARY_MOUSE_BUTTON); }, 8,
			MODE_PUZZLE},
		// The circles above fall into the gap: the second click of the pair removes them.
		{"double click",
			[&] {
				fDriver->Click(fWindow, bandX, bandY, B_PRIMARY_MOUSE_BUTTON, 1);
				fDriver->Click(fWindow, bandX, bandY, B_PRIMARY_MOUSE_BUTTON, 2);
			},
			16, MODE_PUZZLE},
		{"escape", [this] { Press("\x1b"); }, 0, MODE_NONE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		OnWindow([&] {
			if (fView->fMode != MODE_NONE)
				fView->CompleteRound();
		});
		fDriver->WaitIdle();
		StartPuzzleWith(kPairs, 0, 13);
		c.act();
		State now = Now();
		EXPECT_EQ(now.score, c.score);
		EXPECT_EQ(now.mode, c.mode);
		if (c.mode == MODE_PUZZLE) {
			EXPECT_EQ(now.cursorX, 0);
			EXPECT_EQ(now.cursorY, 13);
		}
	}
}

TEST_F(InputTest, TitleScreenDropsEveryInput)
{
	SetBoard(kPairs, 3, 13);
	OnWindow([&] { fView->Invalidate(); });
	fDriver->WaitIdle();
	Board board = Now().board;
	ViewShot before = Screen();

	fDriver->MoveMouse(fWindow, 10, 10 + kViewTop);
	fDriver->MoveMouse(fWindow, 200, 150 + kViewTop);
	fDriver->Click(fWindow, 70, 270 + kViewTop);
	fDriver->Click(fWindow, 70, 270 + kViewTop, B_SECONDARY_MOUSE_BUTTON);
	for (const char* key : {"\n", " ", "\x1b", "\x1c", "\x1d", "\x1e", "\x1f"})
		Press(key);
	OnWindow([&] {
		fView->MouseMoved(BPoint(25, 25), B_INSIDE_VIEW, nullptr);
		fView->MouseDown(BPoint(65, 265));
		fView->KeyDown("\n", 1);
		fView->KeyDown("\x1c", 1);
	});
	fDriver->WaitIdle();

	State now = Now();
	EXPECT_EQ(now.cursorX, 3);
	EXPECT_EQ(now.cursorY, 13);
	EXPECT_EQ(now.board, board);
	EXPECT_EQ(now.mode, MODE_NONE);
	EXPECT_EQ(now.score, 0);
	EXPECT_TRUE(before == Screen());
	EXPECT_EQ(ScoreFile(), "<none>");
}
