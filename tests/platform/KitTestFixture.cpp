// The kit tests' application, window and recording views.
#include "KitTestFixture.h"

#include "interface/Inside.h"

#include <OS.h>

// Backs the kit's own tests with views and a window that log what reaches them, and a fixture that
// runs them under a headless driver. Each hook appends a HookCall with its thread, so a test can
// check order, position and thread afterwards. Start() must run before a test uses the window, and
// TearDown() stops the driver before it releases the application.
RecordingView::RecordingView(BRect frame, const char* name, uint32 flags)
	: BView(frame, name, B_FOLLOW_NONE, flags)
{}

// Gives 0 for a view without a window, since the clock is reached through the window's port.
static bigtime_t ClockNow(BView* view)
{
	return view->Window() != NULL ? kit::PortOf(view->Window()).GetDisplay().GetClock().Now() : 0;
}

void RecordingView::AttachedToWindow()
{
	fCalls.push_back({"AttachedToWindow", find_thread(NULL), {}, 0, {}, 0});
}

void RecordingView::Draw(BRect updateRect)
{
	fCalls.push_back({"Draw", find_thread(NULL), updateRect.LeftTop(), 0, {}, 0});
	if (fOnDraw)
		fOnDraw(this);
}

void RecordingView::MouseDown(BPoint where)
{
	fCalls.push_back({"MouseDown", find_thread(NULL), where, 0, {}, 0});
	// A copy, so that a test can still read the message's fields after the hook has returned.
	fLastMessage = *Window()->CurrentMessage();
}

void RecordingView::MouseUp(BPoint where)
{
	fCalls.push_back({"MouseUp", find_thread(NULL), where, 0, {}, 0});
}

void RecordingView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	(void)dragMessage;
	fCalls.push_back({"MouseMoved", find_thread(NULL), where, transit, {}, 0});
}

void RecordingView::KeyDown(const char* bytes, int32 numBytes)
{
	// Built from the given length, so the bytes need no terminating zero.
	fCalls.push_back(
		{"KeyDown", find_thread(NULL), {}, 0, std::string(bytes, size_t(numBytes)), 0});
	fLastMessage = *Window()->CurrentMessage();
}

void RecordingView::Pulse()
{
	fCalls.push_back({"Pulse", find_thread(NULL), {}, 0, {}, ClockNow(this)});
}

int32 RecordingView::Count(const std::string& hook) const
{
	int32 count = 0;
	for (const HookCall& call : fCalls)
		count += call.hook == hook ? 1 : 0;
	return count;
}

std::atomic<int32> RecordingWindow::sAlive{0};

RecordingWindow::RecordingWindow(const char* title, BRect frame)
	: BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
	sAlive++;
}

RecordingWindow::~RecordingWindow()
{
	sAlive--;
}

bool RecordingWindow::QuitRequested()
{
	fQuitRequestedThread = find_thread(NULL);
	fQuitRequests++;
	return fAgreeToQuit;
}

void RecordingWindow::MessageReceived(BMessage* message)
{
	fReceived.push_back(message->what);
	// A set fOnMessage replaces the base class's handling, it does not add to it.
	if (fOnMessage)
		fOnMessage(message);
	else
		BWindow::MessageReceived(message);
}

void KitTest::TearDown()
{
	// The screenshot needs a running driver, so it comes before Quit().
	if (HasFailure() && fWindow != nullptr && fDriver.IsRunning()) {
		const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(info->test_suite_name()) + "." + info->name();
		// Parameterized test names contain slashes, which would be taken for directories in the
		// path.
		for (char& c : name) {
			if (c == '/')
				c = '_';
		}
		fDriver.SavePng(fWindow, std::string(MORVAX_KIT_ARTIFACTS) + "/" + name + ".png");
	}
	if (fDriver.IsRunning()) {
		EXPECT_TRUE(fDriver.Quit());
	}
	fApp.reset();
}

void KitTest::Start(const std::function<void(RecordingWindow*)>& make)
{
	fApp = std::make_unique<BApplication>("application/x-vnd.Morvax-KitTest");
	fWindow = new RecordingWindow("Kit");
	make(fWindow);
	fWindow->Show();
	fDriver.Start(fApp.get());
}

thread_id KitTest::AppThread() const
{
	return fApp->Thread();
}

uint32 KitTest::Rgb(int32 x, int32 y)
{
	// Drops the top byte: 0xffff0000 becomes 0xff0000.
	return fDriver.Pixel(fWindow, x, y) & 0xffffff;
}
