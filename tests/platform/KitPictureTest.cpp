// Every way of writing a window's pixels, between a board drawn and the same board drawn again:
// afterwards the screen shows the board as the rasterizer draws it straight (no patch copied or
// skipped over pixels something else wrote), and equals the window's frame (what was handed
// over covered every pixel that changed). Through a display that lends the window its buffer
// and through one that takes the window's frames.
#include "interface/Inside.h"
#include "interface/WindowPort.h"
#include "render/Patches.h"
#include "KitTestFixture.h"

#include <Alert.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <MenuDriver.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32 kCell = 20;
constexpr int32 kColumns = 16;
constexpr int32 kRows = 14;
constexpr int32 kBoardTop = 20;

// One shape of the board, in the board view's coordinates.
struct Step {
	kit::Shape shape;
	float a, b, c, d;
	uint32 color;
};

// A board of cells, each a filled square with a few shapes in it, as a game draws one.
std::vector<Step> Board()
{
	const uint32 fills[4] = {0xff1414a0, 0xffdc1414, 0xff55af34, 0xffe0c020};
	std::vector<Step> steps;
	for (int32 row = 0; row < kRows; row++) {
		for (int32 column = 0; column < kColumns; column++) {
			const float l = float(column * kCell);
			const float t = float(row * kCell);
			const int32 kind = (column * 7 + row * 3) % 4;
			steps.push_back(
				{kit::Shape::kFillRect, l, t, l + kCell - 1, t + kCell - 1, fills[kind]});
			steps.push_back(
				{kit::Shape::kStrokeRect, l, t, l + kCell - 1, t + kCell - 1, 0xff000000});
			if (kind == 0)
				steps.push_back({kit::Shape::kFillEllipse, l + 10, t + 10, 6, 6, 0xffffffff});
			if (kind == 1)
				steps.push_back({kit::Shape::kLine, l + 3, t + 3, l + 16, t + 16, 0xffffffff});
			if (kind == 2)
				steps.push_back({kit::Shape::kStrokeEllipse, l + 10, t + 10, 5, 7, 0xff000000});
		}
	}
	return steps;
}

void DrawOnView(BView* view, const std::vector<Step>& steps)
{
	for (const Step& s : steps) {
		view->SetHighColor(uint8(s.color >> 16), uint8(s.color >> 8), uint8(s.color));
		switch (s.shape) {
			case kit::Shape::kFillRect: view->FillRect(BRect(s.a, s.b, s.c, s.d)); break;
			case kit::Shape::kStrokeRect: view->StrokeRect(BRect(s.a, s.b, s.c, s.d)); break;
			case kit::Shape::kFillEllipse: view->FillEllipse(BPoint(s.a, s.b), s.c, s.d); break;
			case kit::Shape::kStrokeEllipse: view->StrokeEllipse(BPoint(s.a, s.b), s.c, s.d); break;
			case kit::Shape::kLine: view->StrokeLine(BPoint(s.a, s.b), BPoint(s.c, s.d)); break;
		}
	}
}

// The board as the rasterizer draws it on a white window frame, with nothing kept between.
kit::Surface BoardDrawnStraight(int32 width, int32 height)
{
	kit::Surface frame(width, height, 0xffffffff);
	kit::Canvas canvas{&frame, 0, kBoardTop, kit::IntRect{0, kBoardTop, width - 1, height - 1}, 1};
	for (const Step& s : Board())
		kit::DrawShape(canvas, s.shape, s.a, s.b, s.c, s.d, s.color);
	return frame;
}

// The first pixel, from row top down, where a and b differ, or "".
std::string Difference(const kit::Surface& a, const kit::Surface& b, int32 top = 0)
{
	if (a.Width() != b.Width() || a.Height() != b.Height())
		return "sizes differ";
	for (int32 y = top; y < a.Height(); y++) {
		for (int32 x = 0; x < a.Width(); x++) {
			if (a.Pixel(x, y) != b.Pixel(x, y))
				return std::to_string(x) + "," + std::to_string(y);
		}
	}
	return "";
}

std::string BoardDifference(const kit::Surface& a, const kit::Surface& b)
{
	return Difference(a, b, kBoardTop);
}

struct WriteCase {
	const char* name;
	// What is done between the board and the board again: on the window's thread unless
	// it drives the window's input itself.
	std::function<void(class KitPictureTest&)> write;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
	*os << c.name;
}

class KitPictureTest : public KitTest,
					   public testing::WithParamInterface<std::tuple<WriteCase, bool>> {
public:
	void Build()
	{
		fDriver.SetLendsPixels(std::get<1>(GetParam()));
		Start([&](RecordingWindow* window) {
			BMenuBar* bar = new BMenuBar(BRect(0, 0, 320, 19), "bar");
			BMenu* menu = new BMenu("Game");
			menu->AddItem(new BMenuItem("New puzzle game", new BMessage('puzz')));
			menu->AddItem(new BMenuItem("Quit", new BMessage('quit')));
			bar->AddItem(menu);
			window->AddChild(bar);
			fBoard = new RecordingView(BRect(0, kBoardTop, 320, 320), "board", B_WILL_DRAW);
			fBoard->fOnDraw = [](RecordingView* view) { DrawOnView(view, Board()); };
			window->AddChild(fBoard);
		});
		fDriver.WaitIdle();
	}

	void OnWindow(const std::function<void()>& fn) { fDriver.RunOnWindow(fWindow, fn); }
	RecordingWindow* Window() const { return fWindow; }
	kit::testing::HeadlessDriver& Driver() { return fDriver; }

	kit::Surface Frame()
	{
		kit::Surface frame;
		OnWindow([&] { frame = kit::PortOf(fWindow).CopyFrame(); });
		return frame;
	}

	RecordingView* fBoard = nullptr;
	kit::testing::MenuDriver fMenus{fDriver};
};

const WriteCase kCases[] = {
	{"ViewFill",
		[](KitPictureTest& t) {
			t.OnWindow([&] {
				t.fBoard->SetHighColor(40, 40, 40);
				t.fBoard->FillRect(BRect(15, 15, 64, 44));
			});
		}},
	{"PatternedFill",
		[](KitPictureTest& t) {
			t.OnWindow([&] {
				t.fBoard->SetHighColor(200, 0, 200);
				t.fBoard->FillRect(BRect(40, 40, 99, 59), B_MIXED_COLORS);
			});
		}},
	{"Text",
		[](KitPictureTest& t) {
			t.OnWindow([&] {
				t.fBoard->SetHighColor(0, 0, 0);
				t.fBoard->SetFontSize(14);
				t.fBoard->DrawString("Score: 12345", BPoint(30, 90));
			});
		}},
	{"MenuBar",
		[](KitPictureTest& t) {
			t.OnWindow([&] { t.Window()->KeyMenuBar()->Invalidate(); });
			t.Driver().WaitIdle();
		}},
	{"OpenMenu",
		[](KitPictureTest& t) {
			ASSERT_TRUE(t.fMenus.OpenMenu(t.Window(), "Game"));
			t.Driver().WaitIdle();
			// The board drawn again while the menu lies over it, then the menu closed.
			t.OnWindow([&] { DrawOnView(t.fBoard, Board()); });
			t.Driver().PressKey(t.Window(), "\x1b");
			t.Driver().WaitIdle();
		}},
	{"Alert",
		[](KitPictureTest& t) {
			std::thread asker(
				[] { (new BAlert("About", "A board, and an alert over it.", "OK"))->Go(); });
			BAlert* alert = t.fMenus.FindAlert();
			EXPECT_NE(alert, nullptr);
			if (alert != nullptr)
				t.fMenus.PressAlertKey(alert, "\n");
			asker.join();
			t.Driver().WaitIdle();
		}},
	{"ViewUpdate",
		[](KitPictureTest& t) {
			t.OnWindow([&] { t.fBoard->Invalidate(); });
			t.Driver().WaitIdle();
		}},
	{"LostFrame",
		[](KitPictureTest& t) {
			t.Driver().ReplaceBuffer(t.Window());
			t.Driver().WaitIdle();
		}},
};

TEST_P(KitPictureTest, BoardDrawnAgainShowsAsDrawnStraight)
{
	const WriteCase& c = std::get<0>(GetParam());
	Build();
	const kit::Surface straight = BoardDrawnStraight(321, 321);
	ASSERT_EQ(BoardDifference(fDriver.Screenshot(fWindow), straight), "");

	c.write(*this);
	if (HasFatalFailure())
		return;
	OnWindow([&] { DrawOnView(fBoard, Board()); });
	fDriver.WaitIdle();

	const kit::Surface screen = fDriver.Screenshot(fWindow);
	EXPECT_EQ(BoardDifference(screen, straight), "");
	EXPECT_EQ(Difference(screen, Frame()), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, KitPictureTest,
	testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
	[](const testing::TestParamInfo<std::tuple<WriteCase, bool>>& param) {
		return std::string(std::get<0>(param.param).name)
			+ (std::get<1>(param.param) ? "_Lent" : "_OwnFrame");
	});

// A display that replaces the buffer it lends: the views draw once, and the screen then shows
// the frame; a replacement asked for while the buffer is lent waits for its return.
class KitLostBufferTest : public KitTest {};

TEST_F(KitLostBufferTest, ReplacedBufferHasTheViewsDrawOnceAndTheScreenShowsThem)
{
	RecordingView* board = nullptr;
	Start([&](RecordingWindow* window) {
		board = new RecordingView(BRect(0, kBoardTop, 320, 320), "board", B_WILL_DRAW);
		board->fOnDraw = [](RecordingView* view) { DrawOnView(view, Board()); };
		window->AddChild(board);
	});
	fDriver.WaitIdle();
	const kit::Surface straight = BoardDrawnStraight(321, 321);
	int32 draws = 0;
	fDriver.RunOnWindow(fWindow, [&] { draws = board->Count("Draw"); });

	fDriver.ReplaceBuffer(fWindow);
	fDriver.WaitIdle();
	int32 after = 0;
	fDriver.RunOnWindow(fWindow, [&] { after = board->Count("Draw"); });
	EXPECT_EQ(after, draws + 1);
	EXPECT_EQ(Difference(fDriver.Screenshot(fWindow), straight), "");

	// Replaced while the window holds it (drawing, its frame not yet handed over): only once
	// it comes back, and then the views draw once more.
	fDriver.RunOnWindow(fWindow, [&] {
		board->SetHighColor(0, 0, 0);
		board->FillRect(BRect(0, 0, 9, 9));
		fDriver.ReplaceBuffer(fWindow);
		DrawOnView(board, Board());
	});
	fDriver.WaitIdle();
	fDriver.RunOnWindow(fWindow, [&] { after = board->Count("Draw"); });
	EXPECT_EQ(after, draws + 2);
	EXPECT_EQ(Difference(fDriver.Screenshot(fWindow), straight), "");

	// Drawing that changed nothing (a line of text on its band, found where it was drawn
	// before) gives the buffer back too: a replacement right after it is not kept waiting
	// for the next change.
	auto band = [&] {
		board->SetHighColor(255, 255, 255);
		board->FillRect(BRect(0, 285, 320, 300));
		board->SetHighColor(0, 0, 0);
		board->DrawString("Score: 7", BPoint(10, 298));
	};
	fDriver.RunOnWindow(fWindow, band);
	const uint64 inPlaceBefore = kit::PortOf(fWindow).DrawnPatches().InPlace();
	fDriver.RunOnWindow(fWindow, band);
	EXPECT_GT(kit::PortOf(fWindow).DrawnPatches().InPlace(), inPlaceBefore);
	fDriver.ReplaceBuffer(fWindow);
	fDriver.WaitIdle();
	fDriver.RunOnWindow(fWindow, [&] { after = board->Count("Draw"); });
	EXPECT_EQ(after, draws + 3);
	EXPECT_EQ(Difference(fDriver.Screenshot(fWindow), straight), "");
}

}  // namespace
