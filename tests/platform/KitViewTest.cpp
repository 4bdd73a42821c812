// Views on the headless display: updates, drawing at the view's place, focus and routing.
#include "interface/Inside.h"
#include "KitTestFixture.h"

#include <InterfaceDefs.h>
#include <Message.h>

namespace {

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};

// The views record hooks on the window's thread, so the tests read those records inside
// RunOnWindow. The usual order is to send input through fDriver from the test thread, then enter
// RunOnWindow to compare what arrived.
class KitViewTest : public KitTest {
protected:
	// A drawing view at (10, 20)-(49, 59) and an overlapping one added after it.
	void StartWithViews(uint32 firstFlags = B_WILL_DRAW)
	{
		// BRect edges are inclusive, so the first view is 40 x 40 pixels. The two share columns 40
		// to 49 and rows 50 to 59, where the second, added later, lies on top. The first takes the
		// focus here so that keys reach it without a click.
		Start([&](RecordingWindow* window) {
			fFirst = new RecordingView(BRect(10, 20, 49, 59), "first", firstFlags);
			fSecond = new RecordingView(BRect(40, 50, 89, 99), "second", B_WILL_DRAW);
			window->AddChild(fFirst);
			window->AddChild(fSecond);
			fFirst->MakeFocus(true);
		});
	}

	// Counts on the window's thread, where the calls are recorded, and hands the number back
	// through the captured local.
	int32 Draws(RecordingView* view)
	{
		int32 count = 0;
		fDriver.RunOnWindow(fWindow, [&] { count = view->Count("Draw"); });
		return count;
	}

	RecordingView* fFirst = nullptr;
	RecordingView* fSecond = nullptr;
};

TEST_F(KitViewTest, InvalidateFillsTheViewWithWhiteAndDrawsOnce)
{
	StartWithViews();
	ASSERT_EQ(Draws(fFirst), 1);  // the first Show() paints every view
	fDriver.RunOnWindow(fWindow, [&] {
		fFirst->SetHighColor(kRed);
		fFirst->FillRect(fFirst->Bounds());
		// Three requests in one hook come as one update.
		fFirst->Invalidate();
		fFirst->Invalidate();
		fFirst->Invalidate(BRect(0, 0, 3, 3));
	});
	// One draw from Show() and one for the three requests together. The red fill came before the
	// update, so white at both probes shows the whole view was erased: (39, 39) is the view's (29,
	// 19), far outside the small 4 x 4 request.
	EXPECT_EQ(Draws(fFirst), 2);
	EXPECT_EQ(Rgb(10, 20), 0xffffffu);
	EXPECT_EQ(Rgb(39, 39), 0xffffffu);
}

TEST_F(KitViewTest, ViewWithoutWillDrawIsFilledButNotDrawn)
{
	StartWithViews(0);
	fDriver.RunOnWindow(fWindow, [&] {
		fFirst->SetViewColor(kBlue);
		fFirst->Invalidate();
	});
	// The view colour is laid down by the update itself and does not depend on B_WILL_DRAW; only
	// the Draw() hook does.
	EXPECT_EQ(Draws(fFirst), 0);
	EXPECT_EQ(Rgb(12, 22), 0x0000ffu);
}

// A pixel in window coordinates and the colour expected there, without alpha.
struct ProbeCase {
	int32 x;
	int32 y;
	uint32 rgb;
};

TEST_F(KitViewTest, DrawingLandsAtTheViewOffsetClippedToItsFrame)
{
	StartWithViews();
	fDriver.RunOnWindow(fWindow, [&] {
		fFirst->SetHighColor(kRed);
		// Far larger than the view: only its own 40 x 40 pixels may change.
		fFirst->FillRect(BRect(-50, -50, 500, 500));
		fFirst->SetHighColor(kBlue);
		// Both ends of a line are painted, so this covers four pixels: window columns 10 to 13 in
		// row 20. Column 14 keeps the red below it.
		fFirst->StrokeLine(BPoint(0, 0), BPoint(3, 0));
	});
	// (49, 59) also lies within the second view's frame, yet it must turn red: drawing is clipped
	// to the view's own frame, not to what a sibling covers. (320, 320) is the window's last
	// pixel, as its frame runs from 100 to 420.
	const ProbeCase probes[] = {{10, 20, 0x0000ff}, {13, 20, 0x0000ff},
		{14, 20, 0xff0000},  // the line's ends
		{49, 59, 0xff0000}, {30, 40, 0xff0000},  // inside
		{9, 20, 0xffffff}, {10, 19, 0xffffff}, {50, 40, 0xffffff},  // just outside
		{30, 60, 0xffffff}, {0, 0, 0xffffff}, {320, 320, 0xffffff}};
	for (const ProbeCase& probe : probes)
		EXPECT_EQ(Rgb(probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
}

TEST_F(KitViewTest, StateSetInDrawIsThrownAwayAndPenFollowsLinesAndText)
{
	StartWithViews();
	// Each value set here differs from the view's state outside Draw(), so any that leaked out
	// would show in the checks below.
	fFirst->fOnDraw = [](RecordingView* view) {
		view->SetHighColor(kRed);
		view->MovePenTo(5, 5);
		view->SetFontSize(30);
	};
	// This needs a call of its own: the update runs only after the hook returns, so checks made in
	// the same hook would come before Draw().
	fDriver.RunOnWindow(fWindow, [&] { fFirst->Invalidate(); });
	fDriver.RunOnWindow(fWindow, [&] {
		EXPECT_EQ(fFirst->HighColor(), make_color(0, 0, 0));
		EXPECT_EQ(fFirst->PenLocation(), BPoint(0, 0));
		EXPECT_EQ(fFirst->FontSize(), 12);

		fFirst->StrokeLine(BPoint(1, 2), BPoint(7, 9));
		EXPECT_EQ(fFirst->PenLocation(), BPoint(7, 9));
		fFirst->MovePenTo(2, 30);
		float width = fFirst->StringWidth("tog");
		EXPECT_GT(width, 0);
		fFirst->DrawString("tog");
		// The pen starts at x = 2 and moves on by exactly the measured width, while the baseline y
		// stays. The float comparison allows for rounding in the sum.
		EXPECT_FLOAT_EQ(fFirst->PenLocation().x, 2 + width);
		EXPECT_EQ(fFirst->PenLocation().y, 30);
	});
}

TEST_F(KitViewTest, UnattachedViewDrawsNothingAndKeepsNoFocus)
{
	StartWithViews();
	// Taken before the loose view is used; an unchanged count at the end proves that none of its
	// calls led to a present.
	uint64 frames = fDriver.FrameCount(fWindow);
	RecordingView loose(BRect(0, 0, 50, 50), "loose", B_WILL_DRAW);
	loose.SetHighColor(kRed);
	loose.FillRect(BRect(0, 0, 50, 50));
	loose.StrokeEllipse(BPoint(10, 10), 5, 5);
	loose.Invalidate();
	loose.Sync();
	loose.MakeFocus(true);
	EXPECT_FALSE(loose.IsFocus());
	EXPECT_EQ(loose.Window(), nullptr);
	// Lets pending work finish first, so that a late present would still be counted.
	fDriver.WaitIdle();
	EXPECT_EQ(fDriver.FrameCount(fWindow), frames);
	EXPECT_EQ(Rgb(0, 0), 0xffffffu);
}

TEST_F(KitViewTest, APointerThatLeftBeforeTheWindowLookedStillPassedThroughTheView)
{
	StartWithViews();
	// Both motions wait in the queue while the window thread is busy: onto the view, then out
	// past the window's left edge, as a display reports the pointer leaving.
	fDriver.RunOnWindow(fWindow, [&] {
		// Posting from within the hook keeps the window's thread from handling the first motion
		// before the second is queued. Handled one by one as they came, they would not show
		// whether queued motions are merged.
		fDriver.PostMotion(fWindow, 15, 25);
		fDriver.PostMotion(fWindow, -1, 25);
	});
	fDriver.WaitIdle();
	fDriver.RunOnWindow(fWindow, [&] {
		std::vector<std::pair<uint32, BPoint>> seen;
		for (const HookCall& call : fFirst->fCalls) {
			if (call.hook == "MouseMoved")
				seen.emplace_back(call.transit, call.where);
		}
		// Points are in the view's coordinates, less its origin (10, 20): (15, 25) becomes (5, 5)
		// and (-1, 25) becomes (-11, 5). An exit therefore carries a point outside the view.
		EXPECT_EQ(seen,
			(std::vector<std::pair<uint32, BPoint>>{
				{B_ENTERED_VIEW, BPoint(5, 5)}, {B_EXITED_VIEW, BPoint(-11, 5)}}));
	});
}

TEST_F(KitViewTest, PointerGoesToTheTopmostViewInItsCoordinates)
{
	StartWithViews();
	fDriver.MoveMouse(fWindow, 15, 25);  // first: entered
	fDriver.MoveMouse(fWindow, 16, 25);  // first: inside
	fDriver.MoveMouse(fWindow, 45, 55);  // both overlap: second wins, first exits
	fDriver.MouseDown(fWindow, 45, 55, B_SECONDARY_MOUSE_BUTTON, 2);
	fDriver.RunOnWindow(fWindow, [&] {
		std::vector<std::pair<std::string, uint32>> first;
		for (const HookCall& call : fFirst->fCalls) {
			if (call.hook == "MouseMoved")
				first.emplace_back(call.hook, call.transit);
		}
		EXPECT_EQ(first,
			(std::vector<std::pair<std::string, uint32>>{{"MouseMoved", B_ENTERED_VIEW},
				{"MouseMoved", B_INSIDE_VIEW}, {"MouseMoved", B_EXITED_VIEW}}));
		// Guards the back() below against an empty list. Inside a lambda a failed ASSERT leaves
		// only the lambda, not the test.
		ASSERT_EQ(fSecond->Count("MouseDown"), 1);
		EXPECT_EQ(fFirst->Count("MouseDown"), 0);
		const HookCall& down = fSecond->fCalls.back();
		// The second view starts at (40, 50), so (45, 55) in the window is (5, 5) here.
		EXPECT_EQ(down.where, BPoint(5, 5));
		EXPECT_EQ(down.thread, fWindow->Thread());
		int32 buttons = 0;
		int32 clicks = 0;
		BPoint where;
		EXPECT_EQ(fSecond->fLastMessage.what, uint32(B_MOUSE_DOWN));
		EXPECT_EQ(fSecond->fLastMessage.FindInt32("buttons", &buttons), B_OK);
		EXPECT_EQ(fSecond->fLastMessage.FindInt32("clicks", &clicks), B_OK);
		EXPECT_EQ(fSecond->fLastMessage.FindPoint("where", &where), B_OK);
		EXPECT_EQ(buttons, B_SECONDARY_MOUSE_BUTTON);
		EXPECT_EQ(clicks, 2);
		EXPECT_EQ(where, BPoint(45, 55));  // the message keeps window coordinates
	});
}

// One key press: its bytes, which may be a multi-byte UTF-8 character, the modifiers held, and
// whether a view should get it.
struct KeyCase {
	const char* bytes;
	uint32 modifiers;
	bool delivered;
};

TEST_F(KitViewTest, KeysGoToTheFocusViewButNeverWithCommand)
{
	StartWithViews();
	const KeyCase cases[] = {
		{"a", 0, true},
		{"\n", 0, true},
		{"\x1c", B_SHIFT_KEY, true},
		{"\xc3\xa9", 0, true},
		{"q", B_COMMAND_KEY, false},
		{"p", B_COMMAND_KEY | B_SHIFT_KEY, false},
	};
	// Filled in the order of sending, so the comparison below checks order as well as content.
	std::vector<std::string> expected;
	for (const KeyCase& c : cases) {
		fDriver.KeyDown(fWindow, c.bytes, c.modifiers, 0, 0);
		if (c.delivered)
			expected.push_back(c.bytes);
	}
	fDriver.KeyDown(fWindow, "z", 0, 0, 1);  // a repeat
	expected.push_back("z");
	fDriver.RunOnWindow(fWindow, [&] {
		std::vector<std::string> got;
		for (const HookCall& call : fFirst->fCalls) {
			if (call.hook == "KeyDown")
				got.push_back(call.bytes);
		}
		EXPECT_EQ(got, expected);
		EXPECT_EQ(fSecond->Count("KeyDown"), 0);
		// fLastMessage still holds the "z" press, the last one sent; its repeat count is the 1
		// passed as the final argument.
		int32 repeat = 0;
		EXPECT_EQ(fFirst->fLastMessage.FindInt32("be:key_repeat", &repeat), B_OK);
		EXPECT_EQ(repeat, 1);
		const char* bytes = nullptr;
		EXPECT_EQ(fFirst->fLastMessage.FindString("bytes", &bytes), B_OK);
		EXPECT_STREQ(bytes, "z");
	});

	// Focus moves: the second view gets the keys, the first hears it lost focus.
	fDriver.RunOnWindow(fWindow, [&] { fSecond->MakeFocus(true); });
	fDriver.KeyDown(fWindow, "b");
	fDriver.RunOnWindow(fWindow, [&] {
		EXPECT_FALSE(fFirst->IsFocus());
		EXPECT_EQ(fWindow->CurrentFocus(), fSecond);
		// Only "b" counts here: the earlier keys went to the first view and are not handed over
		// with the focus.
		EXPECT_EQ(fSecond->Count("KeyDown"), 1);
	});
}

TEST_F(KitViewTest, InputIsDroppedWhileAModalWindowBlocks)
{
	StartWithViews();
	kit::PortOf(fWindow).BeginModal();
	fDriver.KeyDown(fWindow, "a");
	fDriver.Click(fWindow, 15, 25);
	kit::PortOf(fWindow).EndModal();
	fDriver.KeyDown(fWindow, "b");
	fDriver.RunOnWindow(fWindow, [&] {
		EXPECT_EQ(fFirst->Count("MouseDown"), 0);
		// Exactly one key: "a" was discarded during the modal stretch, not kept and delivered
		// after EndModal().
		ASSERT_EQ(fFirst->Count("KeyDown"), 1);
		EXPECT_EQ(fFirst->fCalls.back().bytes, "b");
	});
}

TEST_F(KitViewTest, UpdateComesBeforeWhatTheSameHookPosted)
{
	StartWithViews();
	// Stays -1 if the message never arrives, which no draw count can equal.
	int32 drawsSeenByMessage = -1;
	fWindow->fOnMessage = [&](BMessage* message) {
		if (message->what == 'NEXT')
			drawsSeenByMessage = fFirst->Count("Draw");
	};
	fDriver.RunOnWindow(fWindow, [&] {
		fWindow->PostMessage('NEXT');
		fFirst->Invalidate();
		EXPECT_EQ(fFirst->Count("Draw"), 1);  // not inside the hook
	});
	// One draw from Show() and one from Invalidate(), although the message was posted first:
	// pending updates go ahead of queued messages.
	EXPECT_EQ(drawsSeenByMessage, 2);
}

TEST_F(KitViewTest, FlushAndSyncPresentAtOnceDrawingElsePresentsAfterTheHook)
{
	StartWithViews();
	uint64 before = fDriver.FrameCount(fWindow);
	fDriver.RunOnWindow(fWindow, [&] {
		fFirst->SetHighColor(kRed);
		fFirst->FillRect(BRect(0, 0, 1, 1));
		EXPECT_EQ(fDriver.FrameCount(fWindow), before);
		// The drawing is in the window's buffer but not on the display yet; the mask drops alpha.
		EXPECT_EQ(fDriver.Pixel(fWindow, 10, 20) & 0xffffff, 0xffffffu);
		fFirst->Flush();
		EXPECT_EQ(fDriver.FrameCount(fWindow), before + 1);
		EXPECT_EQ(fDriver.Pixel(fWindow, 10, 20) & 0xffffff, 0xff0000u);
		fFirst->SetHighColor(kBlue);
		fFirst->FillRect(BRect(0, 0, 1, 1));
		fFirst->Sync();
		EXPECT_EQ(fDriver.FrameCount(fWindow), before + 2);
		EXPECT_EQ(fDriver.Pixel(fWindow, 10, 20) & 0xffffff, 0x0000ffu);
	});
	// Nothing was left to present once the hook returned.
	EXPECT_EQ(fDriver.FrameCount(fWindow), before + 2);
	// No Flush() here, so the one new frame comes from the present after the hook.
	fDriver.RunOnWindow(fWindow, [&] { fFirst->StrokeRect(BRect(2, 2, 5, 5)); });
	EXPECT_EQ(fDriver.FrameCount(fWindow), before + 3);
	EXPECT_EQ(Rgb(12, 22), 0x0000ffu);
	EXPECT_EQ(Rgb(13, 23), 0xffffffu);  // a stroked ring leaves its inside alone
}

// Takes "x" for itself, hands "y" on to the views at once, lets the rest pass.
class KeyFilter : public kit::InputFilter {
public:
	// Keeps only a reference, so the port must outlive the filter.
	explicit KeyFilter(kit::WindowPort& port) : fPort(port) {}

	// True means the message is used up and goes no further; false lets it continue to the views.
	bool FilterInput(const BMessage& message) override
	{
		std::string bytes = kit::InputBytes(message);
		if (message.what != B_KEY_DOWN || bytes.size() != 1)
			return false;
		if (bytes == "x")
			return true;
		if (bytes == "y") {
			// Delivers the key directly, so the filter must then return true or the view would get
			// "y" twice.
			fPort.RouteToViews(message);
			return true;
		}
		return false;
	}

private:
	kit::WindowPort& fPort;
};

TEST_F(KitViewTest, FiltersSeeInputFirstAndOverlaysShowOverTheViews)
{
	StartWithViews();
	// The filter, patch and overlay are locals registered by address, so they must be taken off
	// the port again before the test returns.
	KeyFilter filter(kit::PortOf(fWindow));
	kit::Surface patch(2, 2, 0xff00ff00);
	patch.SetPixel(1, 1, 0x00000000);  // transparent: the frame shows through
	kit::Overlay overlay{&patch, 300, 310};
	fDriver.RunOnWindow(fWindow, [&] {
		kit::PortOf(fWindow).AddInputFilter(&filter);
		kit::PortOf(fWindow).Picture().AddOverlay(&overlay);
	});
	for (const char* key : {"x", "y", "z"})
		fDriver.KeyDown(fWindow, key);
	fDriver.RunOnWindow(fWindow, [&] {
		std::vector<std::string> got;
		for (const HookCall& call : fFirst->fCalls) {
			if (call.hook == "KeyDown")
				got.push_back(call.bytes);
		}
		EXPECT_EQ(got, (std::vector<std::string>{"y", "z"}));
		EXPECT_EQ(kit::PortOf(fWindow).CopyFrame().Pixel(300, 310), 0xff00ff00u);
	});
	EXPECT_EQ(Rgb(300, 310), 0x00ff00u);
	// This is the patch's transparent pixel (1, 1), so the window's white shows.
	EXPECT_EQ(Rgb(301, 311), 0xffffffu);
	fDriver.RunOnWindow(fWindow, [&] {
		kit::PortOf(fWindow).Picture().RemoveOverlay(&overlay);
		kit::PortOf(fWindow).RemoveInputFilter(&filter);
	});
	// The views beneath draw where it was.
	fDriver.WaitIdle();
	EXPECT_EQ(Rgb(300, 310), 0xffffffu);
	// With the filter gone, the key it used to swallow reaches the view.
	fDriver.KeyDown(fWindow, "x");
	fDriver.RunOnWindow(fWindow, [&] { EXPECT_EQ(fFirst->fCalls.back().bytes, "x"); });
}

}  // namespace
