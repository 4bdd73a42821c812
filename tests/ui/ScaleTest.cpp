// The game at scales 2 and 3 against scale 1: rectangles and lines on exactly their blocks,
// the circle and the text drawn at the screen's own pixels, every window at the one scale.
#include "HeadlessGame.h"

#include <Alert.h>
#include <MenuDriver.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MorvaxView.h"

namespace {

constexpr uint32 kWhite = Rgb(255, 255, 255);

// One of each shape, one on the cursor, and an empty cell.
const std::vector<std::string> kBoard = {
	"................",
	".SCXT...........",
	".TXCS...........",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"................",
	"..........C.S...",
};

struct Drawn {
	ViewShot shot;
	int32 windowWidth = 0;
	int32 windowHeight = 0;
};

// The board above at the scale, drawn by the game's own Redraw, with a score to show.
Drawn DrawAt(int32 scale)
{
	GameSetup setup = GameSetup::InMemory();
	setup.scale = scale;
	HeadlessGame game(setup);
	game.SetRound(MODE_PUZZLE, Board::FromPicture(kBoard), 1, 1, 1234);
	game.OnWindow([&] { game.View()->Redraw(); });
	game.Driver().WaitIdle();
	kit::Surface window = game.Driver().Screenshot(game.Window());
	return Drawn{game.Shot(), window.Width(), window.Height()};
}

// Whether every screen pixel of the view pixel's block shows the scale-1 pixel.
bool BlockIs(const ViewShot& shot, int32 scale, int x, int y, uint32 want)
{
	for (int dy = 0; dy < scale; dy++) {
		for (int dx = 0; dx < scale; dx++) {
			if (shot.DevicePixel(x * scale + dx, y * scale + dy) != want)
				return false;
		}
	}
	return true;
}

// View pixels of the area whose block holds more than one colour.
int MixedBlocks(const ViewShot& shot, int32 scale, int left, int top, int right, int bottom)
{
	int mixed = 0;
	for (int y = top; y <= bottom; y++) {
		for (int x = left; x <= right; x++) {
			if (!BlockIs(shot, scale, x, y, shot.DevicePixel(x * scale, y * scale)))
				mixed++;
		}
	}
	return mixed;
}

class GameScale : public testing::TestWithParam<int32> {};

TEST_P(GameScale, RectanglesAndLinesOnTheirBlocksCircleAndTextAtScreenPixels)
{
	const int32 scale = GetParam();
	const Drawn plain = DrawAt(1);
	const Drawn scaled = DrawAt(scale);
	EXPECT_EQ(scaled.windowWidth, plain.windowWidth * scale);
	EXPECT_EQ(scaled.windowHeight, plain.windowHeight * scale);

	// Squares, crosses, triangles (18 lines), blank cells and the cursor cell: block for
	// block what scale 1 shows.
	const Board board = Board::FromPicture(kBoard);
	for (int cx = 0; cx < BOARD_COLUMNS; cx++) {
		for (int cy = 0; cy < BOARD_ROWS; cy++) {
			if (board.At(cx, cy) == CELL_CIRCLE)
				continue;
			for (int y = cy * CELL_SIZE; y < (cy + 1) * CELL_SIZE; y++) {
				for (int x = cx * CELL_SIZE; x < (cx + 1) * CELL_SIZE; x++) {
					ASSERT_TRUE(BlockIs(scaled.shot, scale, x, y, plain.shot.Pixel(x, y)))
						<< "cell (" << cx << ", " << cy << ") pixel (" << x << ", " << y << ")";
				}
			}
		}
	}

	// The circle at (2, 1): its edge runs through blocks, in the rings' own colours only, and
	// it stays inside the blocks the scale-1 circle's bounding box covers.
	const std::set<uint32> rings = {
		Rgb(160, 20, 20), Rgb(180, 20, 20), Rgb(200, 20, 20), Rgb(220, 20, 20), kWhite};
	const int left = 2 * CELL_SIZE;
	const int top = 1 * CELL_SIZE;
	EXPECT_GT(MixedBlocks(scaled.shot, scale, left, top, left + 19, top + 19), 8);
	for (int y = top * scale; y < (top + 20) * scale; y++) {
		for (int x = left * scale; x < (left + 20) * scale; x++) {
			const uint32 p = scaled.shot.DevicePixel(x, y);
			EXPECT_TRUE(rings.count(p) == 1) << "pixel " << x << ", " << y;
			const bool inBox = x >= (left + 2) * scale && x < (left + 19) * scale
				&& y >= (top + 2) * scale && y < (top + 19) * scale;
			if (!inBox) {
				EXPECT_EQ(p, kWhite) << "outside the circle's box: " << x << ", " << y;
			}
		}
	}
	// Its middle and its rings on the axes are where they are at scale 1.
	for (int d : {0, 5, 6, 7, 8, 9}) {
		EXPECT_EQ(
			scaled.shot.Pixel(left + 10 + d, top + 10), plain.shot.Pixel(left + 10 + d, top + 10))
			<< "ring at " << d;
	}

	// The score band's text: glyph edges have pixels that differ inside a block.
	EXPECT_GT(MixedBlocks(scaled.shot, scale, 0, 281, 320, 300), 50);
	// And it sits where it does at scale 1: the same view pixels hold ink.
	int inkPlain = 0;
	int inkBoth = 0;
	for (int y = 281; y <= 300; y++) {
		for (int x = 0; x <= 320; x++) {
			if (plain.shot.Pixel(x, y) == Rgb(20, 20, 20)) {
				inkPlain++;
				if (scaled.shot.Pixel(x, y) != kWhite)
					inkBoth++;
			}
		}
	}
	EXPECT_GT(inkPlain, 100);
	EXPECT_GE(inkBoth * 10, inkPlain * 9) << "the text moved";
}

INSTANTIATE_TEST_SUITE_P(Scales, GameScale, testing::Values(2, 3),
	[](const testing::TestParamInfo<int32>& param) { return "x" + std::to_string(param.param); });

TEST(GameScale, AboutAlertIsItsLogicalSizeTimesTheApplicationsScale)
{
	GameSetup setup = GameSetup::InMemory();
	setup.scale = 3;
	HeadlessGame game(setup);
	kit::testing::HeadlessDriver& driver = game.Driver();
	kit::testing::MenuDriver menus(driver);
	ASSERT_TRUE(menus.ChooseItem(game.Window(), "Help", "About"));
	BAlert* alert = menus.FindAlert();
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(driver.Scale(alert), 3);
	EXPECT_EQ(driver.Scale(game.Window()), 3);
	const BRect frame = alert->Frame();
	const kit::Surface shot = driver.Screenshot(alert);
	EXPECT_EQ(shot.Width(), (frame.IntegerWidth() + 1) * 3);
	EXPECT_EQ(shot.Height(), (frame.IntegerHeight() + 1) * 3);
	// Still over the middle of its window, in the window's own pixels.
	const BRect owner = game.Window()->Frame();
	EXPECT_NEAR((frame.left + frame.right) / 2, (owner.left + owner.right) / 2, 1.0);
	menus.ClickButton(alert, 0);
	EXPECT_TRUE(menus.WaitForAlertToClose());
}

TEST(GameScale, OpenMenuIsDrawnAtTheWindowsScale)
{
	GameSetup setup = GameSetup::InMemory();
	setup.scale = 2;
	HeadlessGame game(setup);
	kit::testing::HeadlessDriver& driver = game.Driver();
	kit::testing::MenuDriver menus(driver);
	ASSERT_TRUE(menus.OpenMenu(game.Window(), "Game"));
	const BRect menu = menus.MenuFrame(game.Window(), "Game");
	ASSERT_TRUE(menu.IsValid());
	const kit::Surface shot = driver.Screenshot(game.Window());
	// The item labels' glyph edges run through blocks, the border does not.
	int mixed = 0;
	for (int y = int(menu.top) + 2; y < int(menu.bottom) - 1; y++) {
		for (int x = int(menu.left) + 2; x < int(menu.right) - 1; x++) {
			const uint32 first = shot.Pixel(2 * x, 2 * y);
			if (shot.Pixel(2 * x + 1, 2 * y) != first || shot.Pixel(2 * x, 2 * y + 1) != first
				|| shot.Pixel(2 * x + 1, 2 * y + 1) != first)
				mixed++;
		}
	}
	EXPECT_GT(mixed, 20);
	const uint32 border = driver.Pixel(game.Window(), int32(menu.left), int32(menu.top) + 5);
	for (int d = 0; d < 4; d++) {
		EXPECT_EQ(shot.Pixel(2 * int(menu.left) + d % 2, 2 * (int(menu.top) + 5) + d / 2), border);
	}
}

}  // namespace
