// What a window hands over: after every kind of drawing and update the screen equals the
// window's frame, and a small drawing hands over no more than the pixels around it.
#include "interface/Inside.h"
#include "KitTestFixture.h"

#include <InterfaceDefs.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kGreen = {0, 160, 0, 255};

int64 Area(const std::vector<kit::IntRect>& rects)
{
	int64 area = 0;
	for (const kit::IntRect& rect : rects)
		area += int64(rect.Width()) * rect.Height();
	return area;
}

class KitDamageTest : public KitTest {
protected:
	// A view where the game's board lies: under a 20-pixel band, the window's whole width.
	void StartWithBoard()
	{
		Start([&](RecordingWindow* window) {
			fBoard = new RecordingView(BRect(0, 20, 320, 320), "board", B_WILL_DRAW);
			window->AddChild(fBoard);
		});
	}

	kit::Surface FrameBuffer()
	{
		kit::Surface frame;
		fDriver.RunOnWindow(fWindow, [&] { frame = kit::PortOf(fWindow).CopyFrame(); });
		return frame;
	}

	// The first pixel where the screen and the expected frame differ, or "" if none does.
	static std::string FirstDifference(const kit::Surface& screen, const kit::Surface& want)
	{
		if (screen.Width() != want.Width() || screen.Height() != want.Height())
			return "sizes differ";
		for (int32 y = 0; y < want.Height(); y++) {
			for (int32 x = 0; x < want.Width(); x++) {
				if (screen.Pixel(x, y) != want.Pixel(x, y)) {
					return std::to_string(x) + "," + std::to_string(y) + ": screen "
						+ std::to_string(screen.Pixel(x, y)) + ", frame "
						+ std::to_string(want.Pixel(x, y));
				}
			}
		}
		return "";
	}

	RecordingView* fBoard = nullptr;
};

struct UpdateCase {
	const char* name;
	std::function<void(BView*)> draw;
	// The most pixels its last hand-over may carry; 0 for no bound.
	int64 handedAtMost;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UpdateCase& c, std::ostream* os)
{
	*os << c.name;
}

class UpdateCases : public KitDamageTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateCases, ScreenEqualsTheFrameAndTheHandOverStaysSmall)
{
	const UpdateCase& c = GetParam();
	StartWithBoard();
	// Something under everything, so that a pixel left out of a hand-over shows.
	fDriver.RunOnWindow(fWindow, [&] {
		fBoard->SetHighColor(kGreen);
		fBoard->FillRect(fBoard->Bounds(), B_MIXED_COLORS);
	});
	ASSERT_EQ(FirstDifference(fDriver.Screenshot(fWindow), FrameBuffer()), "");

	const uint64 before = fDriver.FrameCount(fWindow);
	fDriver.RunOnWindow(fWindow, [&] { c.draw(fBoard); });
	fDriver.WaitIdle();
	EXPECT_GT(fDriver.FrameCount(fWindow), before);
	EXPECT_EQ(FirstDifference(fDriver.Screenshot(fWindow), FrameBuffer()), "");
	if (c.handedAtMost > 0) {
		EXPECT_LE(Area(fDriver.LastChanged(fWindow)), c.handedAtMost);
	}
}

INSTANTIATE_TEST_SUITE_P(Table, UpdateCases,
	testing::Values(UpdateCase{"OneCell",
						[](BView* v) {
							v->SetHighColor(kRed);
							v->FillRect(BRect(20, 20, 39, 39));
						},
						400},
		UpdateCase{"StrokedCell", [](BView* v) { v->StrokeRect(BRect(40, 40, 59, 59)); }, 400},
		UpdateCase{
			"Line", [](BView* v) { v->StrokeLine(BPoint(0, 0), BPoint(100, 50)); }, 101 * 51},
		UpdateCase{"Circle",
			[](BView* v) {
				v->SetHighColor(kRed);
				v->FillEllipse(BPoint(150, 150), 9, 9);
				v->SetHighColor(0, 0, 0);
				v->StrokeEllipse(BPoint(150, 150), 9, 9);
			},
			19 * 19},
		UpdateCase{"Text",
			[](BView* v) {
				v->SetFontSize(14);
				v->DrawString("Score: 12345", BPoint(20, 270));
			},
			120 * 22},
		UpdateCase{"PatternedCell",
			[](BView* v) {
				v->SetHighColor(kRed);
				v->FillRect(BRect(60, 60, 79, 79), B_MIXED_COLORS);
			},
			400},
		UpdateCase{"ClippedToTheView",
			[](BView* v) {
				v->SetHighColor(kRed);
				v->FillRect(BRect(-100, -100, 1000, 5));
			},
			321 * 6},
		UpdateCase{"ManyCellsFolded",
			[](BView* v) {
				v->SetHighColor(kRed);
				for (int i = 0; i < 20; i++)
					v->FillRect(BRect(i * 15, i * 14, i * 15 + 9, i * 14 + 9));
			},
			0},
		UpdateCase{"CellsDrawnAgainAndOver",
			[](BView* v) {
				// The same cell three times, once over where it already is, then text over it.
				for (float left : {40.0f, 100.0f, 40.0f}) {
					v->SetHighColor(255, 255, 255);
					v->FillRect(BRect(left, 40, left + 19, 59));
					v->SetHighColor(kRed);
					v->StrokeEllipse(BPoint(left + 10, 50), 8, 8);
					v->FillEllipse(BPoint(left + 10, 50), 5, 5);
					v->StrokeLine(BPoint(left + 2, 42), BPoint(left + 17, 42));
				}
				v->SetHighColor(0, 0, 0);
				v->DrawString("12", BPoint(42, 55));
			},
			80 * 20},
		UpdateCase{"Invalidate", [](BView* v) { v->Invalidate(); }, 0},
		UpdateCase{"FlushThenMore",
			[](BView* v) {
				v->SetHighColor(kRed);
				v->FillRect(BRect(0, 0, 19, 19));
				v->Flush();
				v->FillRect(BRect(300, 260, 319, 279));
			},
			400},
		UpdateCase{"Sync",
			[](BView* v) {
				v->SetHighColor(kRed);
				v->FillRect(BRect(100, 100, 119, 119));
				v->Sync();
			},
			0}),
	[](const testing::TestParamInfo<UpdateCase>& param) { return std::string(param.param.name); });

// The frame with the overlay's opaque pixels over it, as the screen should show it.
kit::Surface Composed(kit::Surface frame, const kit::Surface& patch, int32 left, int32 top)
{
	for (int32 y = 0; y < patch.Height(); y++) {
		for (int32 x = 0; x < patch.Width(); x++) {
			const int32 fx = left + x;
			const int32 fy = top + y;
			if (fx < 0 || fy < 0 || fx >= frame.Width() || fy >= frame.Height())
				continue;
			if ((patch.Pixel(x, y) >> 24) != 0)
				frame.SetPixel(fx, fy, patch.Pixel(x, y) | 0xff000000u);
		}
	}
	return frame;
}

// The overlay lies in the frame itself; where it no longer lies, the views beneath draw again.
TEST_F(KitDamageTest, OverlayShownMovedRepaintedAndRemovedLeavesTheViews)
{
	StartWithBoard();
	fDriver.RunOnWindow(fWindow, [&] {
		fBoard->fOnDraw = [](RecordingView* view) {
			view->SetHighColor(kGreen);
			view->FillRect(view->Bounds(), B_MIXED_COLORS);
		};
		fBoard->Invalidate();
	});
	fDriver.WaitIdle();
	const kit::Surface beneath = FrameBuffer();
	kit::Surface patch(30, 20, 0xff2040c0);
	patch.SetPixel(0, 0, 0);  // transparent: the frame shows through
	kit::Overlay overlay{&patch, 10, 30};
	kit::WindowSurface& picture = kit::PortOf(fWindow).Picture();

	fDriver.RunOnWindow(fWindow, [&] { picture.AddOverlay(&overlay); });
	fDriver.WaitIdle();
	EXPECT_EQ(FirstDifference(fDriver.Screenshot(fWindow), Composed(beneath, patch, 10, 30)), "");
	const int32 drawsBefore = fBoard->Count("Draw");
	// Moved across the window and partly off its edge: where it was shows the views again.
	fDriver.RunOnWindow(fWindow, [&] {
		overlay.x = 300;
		overlay.y = 310;
		picture.DamageOverlay(&overlay);
	});
	fDriver.WaitIdle();
	EXPECT_EQ(fBoard->Count("Draw"), drawsBefore + 1);
	EXPECT_EQ(FirstDifference(fDriver.Screenshot(fWindow), Composed(beneath, patch, 300, 310)), "");
	// New pixels in it, and a view drawn beneath it at the same time: the overlay stays on top.
	fDriver.RunOnWindow(fWindow, [&] {
		patch = kit::Surface(30, 20, 0xffc04020);
		picture.DamageOverlay(&overlay);
		fBoard->SetHighColor(kRed);
		fBoard->FillRect(BRect(280, 280, 320, 300));
	});
	fDriver.WaitIdle();
	const kit::Surface screen = fDriver.Screenshot(fWindow);
	EXPECT_EQ(FirstDifference(screen, FrameBuffer()), "");
	EXPECT_EQ(screen.Pixel(305, 315), 0xffc04020u);
	EXPECT_EQ(screen.Pixel(290, 315), 0xffff0000u);
	fDriver.RunOnWindow(fWindow, [&] { picture.RemoveOverlay(&overlay); });
	fDriver.WaitIdle();
	// Gone: the view's own drawing where it lay, and the red drawn outside Draw() elsewhere.
	const kit::Surface after = fDriver.Screenshot(fWindow);
	EXPECT_EQ(FirstDifference(after, FrameBuffer()), "");
	for (int32 y = 310; y < 320; y++) {
		for (int32 x = 300; x < 320; x++)
			ASSERT_EQ(after.Pixel(x, y), beneath.Pixel(x, y)) << x << "," << y;
	}
}

}  // namespace
