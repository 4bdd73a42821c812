// Loopers, messages, threads and the ways an application and its windows quit.
#include "interface/Inside.h"
#include "KitTestFixture.h"

#include "headless/HeadlessDisplay.h"

#include <Alert.h>

#include <atomic>
#include <cstdlib>
#include <errno.h>

namespace {

// Drives an application through the headless driver and checks on which thread hooks run, how
// messages are stored and queued, and what decides whether a window or the application ends. The
// usual path is to start one window with a focused view, act on it from the test thread by posting
// or through the driver, wait until everything is idle, and compare. Recorded hook calls are read
// inside RunOnWindow, on the thread that adds to them. A test whose window has quit sets fWindow
// to null, because the object is gone.
class KitLooperTest : public KitTest {
protected:
	void StartWithView()
	{
		Start([&](RecordingWindow* window) {
			// The pulse flag here and the focus below are what let Pulse and KeyDown reach this
			// view.
			fView = new RecordingView(BRect(0, 0, 99, 99), "view", B_WILL_DRAW | B_PULSE_NEEDED);
			window->AddChild(fView);
			fView->MakeFocus(true);
		});
	}

	RecordingView* fView = nullptr;
};

TEST(KitMessageTest, TypedFieldsAndTheirErrors)
{
	BMessage message('TEST');
	ASSERT_EQ(message.AddInt32("count", 7), B_OK);
	ASSERT_EQ(message.AddInt32("count", 8), B_OK);
	ASSERT_EQ(message.AddString("name", "Morvax"), B_OK);
	ASSERT_EQ(message.AddPoint("where", BPoint(3, 4)), B_OK);
	// The first value added fixes a field's type, so the float is refused and "count" still holds
	// just 7 and 8.
	EXPECT_EQ(message.AddFloat("count", 1.5f), B_BAD_TYPE);

	int32 value = 0;
	float real = 0;
	const char* text = nullptr;
	BPoint where;
	EXPECT_EQ(message.FindInt32("count", 1, &value), B_OK);
	EXPECT_EQ(value, 8);
	// Two values have the indexes 0 and 1, so 2 is past the end: a different error from a missing
	// name or a wrong type.
	EXPECT_EQ(message.FindInt32("count", 2, &value), B_BAD_INDEX);
	EXPECT_EQ(message.FindFloat("count", &real), B_BAD_TYPE);
	EXPECT_EQ(message.FindInt32("missing", &value), B_NAME_NOT_FOUND);
	// Without an index the first value is replaced: 7 becomes 9, and the 8 behind it stays.
	EXPECT_EQ(message.ReplaceInt32("count", 9), B_OK);
	EXPECT_EQ(message.FindInt32("count", &value), B_OK);
	EXPECT_EQ(value, 9);
	EXPECT_EQ(message.FindString("name", &text), B_OK);
	EXPECT_STREQ(text, "Morvax");
	EXPECT_EQ(message.FindPoint("where", &where), B_OK);
	EXPECT_EQ(where, BPoint(3, 4));

	BMessage copy(message);
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
	// Fields are counted by name: "count", with its two values, is one beside "name" and "where".
	// Emptying the source took nothing from the copy.
	EXPECT_EQ(copy.CountFields(), 3);
	EXPECT_EQ(copy.what, uint32('TEST'));
	EXPECT_TRUE(copy.HasField("name"));
}

TEST_F(KitLooperTest, HooksRunOnTheWindowThreadAloneAndPostingCopies)
{
	// Atomic because the window's thread writes it and the test thread compares it directly; seen
	// is plain because its check runs on the window's thread.
	std::atomic<thread_id> receivedOn{-1};
	int32 seen = -1;
	StartWithView();
	fWindow->fOnMessage = [&](BMessage* message) {
		receivedOn = find_thread(NULL);
		message->FindInt32("n", &seen);
	};
	BMessage posted('PING');
	posted.AddInt32("n", 1);
	ASSERT_EQ(fWindow->PostMessage(&posted), B_OK);
	posted.ReplaceInt32("n", 2);  // the queued copy keeps 1
	fDriver.Click(fWindow, 10, 10);
	fDriver.KeyDown(fWindow, "x");
	// One default pulse period of 500000 microseconds, so exactly one Pulse falls due.
	fDriver.AdvanceClock(500000);

	thread_id tester = find_thread(NULL);
	EXPECT_NE(fWindow->Thread(), tester);
	EXPECT_NE(fWindow->Thread(), AppThread());
	EXPECT_EQ(receivedOn, fWindow->Thread());
	fDriver.RunOnWindow(fWindow, [&] {
		EXPECT_EQ(seen, 1);
		ASSERT_FALSE(fView->fCalls.empty());
		// AttachedToWindow runs when the view is added, on the adding thread.
		EXPECT_EQ(fView->fCalls[0].hook, "AttachedToWindow");
		EXPECT_EQ(fView->fCalls[0].thread, tester);
		// Starts at 1 because entry 0 is the AttachedToWindow call, which ran on the test thread.
		for (size_t i = 1; i < fView->fCalls.size(); i++)
			EXPECT_EQ(fView->fCalls[i].thread, fWindow->Thread()) << fView->fCalls[i].hook;
		for (const char* hook : {"Draw", "MouseDown", "MouseUp", "KeyDown", "Pulse"})
			EXPECT_EQ(fView->Count(hook), 1) << hook;
	});
}

enum QuitWay {
	kAppPost,
	kCloseBoxAgreeing,
	kCloseBoxRefusing,
	kCloseBoxPostingQuit
};

struct QuitCase {
	const char* name;
	QuitWay way;
	// Separate from windowAlive because the two can differ: after closeBoxAgreeing the window is
	// gone, yet Run() has not returned.
	bool runReturns;
	bool windowAlive;
};

class KitQuitTest : public KitLooperTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(KitQuitTest, EndsRunOrKeepsTheWindowAsAsked)
{
	const QuitCase& c = GetParam();
	StartWithView();
	// Set before the switch, since the window may be asked as soon as the close or the post goes
	// out.
	fWindow->fAgreeToQuit = c.way != kCloseBoxRefusing;
	BWindow* window = fWindow;
	switch (c.way) {
		case kAppPost: be_app->PostMessage(B_QUIT_REQUESTED); break;
		case kCloseBoxAgreeing:
		case kCloseBoxRefusing: fDriver.CloseWindow(window); break;
		case kCloseBoxPostingQuit:
			// As the game's window does: closing it asks the application to quit.
			fDriver.CloseWindow(window);
			be_app->PostMessage(B_QUIT_REQUESTED);
			break;
	}
	if (c.runReturns)
		EXPECT_TRUE(fDriver.WaitForRunToReturn());
	else {
		fDriver.WaitIdle();
		EXPECT_TRUE(fDriver.IsRunning());
	}
	EXPECT_EQ(fDriver.FindWindow("Kit") != nullptr, c.windowAlive);
	EXPECT_EQ(fApp->CountWindows(), c.windowAlive ? 1 : 0);
	if (c.windowAlive) {
		// One request gives one question, even when the answer is no.
		EXPECT_EQ(fWindow->fQuitRequests, 1);
		EXPECT_EQ(fWindow->fQuitRequestedThread, fWindow->Thread());
		// Lets a later quit succeed; a window that still refused would keep the application
		// running.
		fWindow->fAgreeToQuit = true;
	} else {
		// The window was destroyed when it quit, so the pointer must not be used again.
		fWindow = nullptr;
	}
}

INSTANTIATE_TEST_SUITE_P(Ways, KitQuitTest,
	::testing::Values(QuitCase{"appPost", kAppPost, true, false},
		// The application keeps running with no window, as on the platform.
		QuitCase{"closeBoxAgreeing", kCloseBoxAgreeing, false, false},
		QuitCase{"closeBoxRefusing", kCloseBoxRefusing, false, true},
		QuitCase{"closeBoxThenAppQuit", kCloseBoxPostingQuit, true, false}),
	[](const ::testing::TestParamInfo<QuitCase>& param) { return std::string(param.param.name); });

TEST_F(KitLooperTest, AppQuitAsksNewestFirstOnEachWindowThreadAndStopsAtARefusal)
{
	StartWithView();
	// The older window refuses and the newer one agrees. Were the older asked first, its refusal
	// would end the round and "Newer" would still be there below.
	fWindow->fAgreeToQuit = false;
	RecordingWindow* newer = nullptr;
	fDriver.RunOnWindow(fWindow, [&] {
		newer = new RecordingWindow("Newer", BRect(0, 0, 50, 50));
		newer->Show();
	});
	fDriver.WaitIdle();
	ASSERT_NE(fDriver.FindWindow("Newer"), nullptr);
	// Read now, because the window no longer exists by the time the value is compared.
	std::atomic<thread_id> newerThread{newer->Thread()};

	be_app->PostMessage(B_QUIT_REQUESTED);
	fDriver.WaitIdle();
	EXPECT_TRUE(fDriver.IsRunning());
	EXPECT_EQ(fDriver.FindWindow("Newer"), nullptr);  // agreed and quit
	ASSERT_EQ(fDriver.FindWindow("Kit"), fWindow);  // refused and stays
	EXPECT_EQ(fWindow->fQuitRequestedThread, fWindow->Thread());
	EXPECT_NE(newerThread, AppThread());

	fWindow->fAgreeToQuit = true;
	EXPECT_TRUE(fDriver.Quit());
	fWindow = nullptr;
}

TEST_F(KitLooperTest, QuitEndsAnAlertThatBlocksTheWindowThread)
{
	// Starts at -2, which is neither a button index nor the -1 expected from an alert that is
	// ended without a choice.
	std::atomic<int32> answer{-2};
	StartWithView();
	fWindow->fOnMessage = [&](BMessage* message) {
		if (message->what == 'ALRT')
			answer = (new BAlert("About", "Text", "Cool"))->Go();
	};
	fWindow->PostMessage('ALRT');
	// Go() has not returned at this point: the window's thread is held inside its message hook,
	// and WaitIdle must count that as idle.
	fDriver.WaitIdle();
	ASSERT_EQ(fDriver.Windows().size(), 2u);  // the alert is listed too
	EXPECT_TRUE(kit::PortOf(fWindow).IsBlockedByModal());
	EXPECT_TRUE(fDriver.Quit());
	EXPECT_EQ(answer, -1);
	fWindow = nullptr;
}

TEST_F(KitLooperTest, DestroyingTheApplicationEndsWindowsWithoutAsking)
{
	// The driver is never started here, so the windows are ended by the application's destructor
	// and not by a quit request.
	fApp = std::make_unique<BApplication>("application/x-vnd.Morvax-KitTest");
	RecordingWindow* shown = new RecordingWindow("Shown");
	RecordingWindow* hidden = new RecordingWindow("Hidden");
	shown->AddChild(new RecordingView(BRect(0, 0, 9, 9), "view", B_WILL_DRAW));
	shown->Show();
	EXPECT_EQ(fApp->CountWindows(), 2);
	EXPECT_TRUE(hidden->IsHidden());
	EXPECT_FALSE(shown->IsHidden());
	// Neither was asked: a refusal would have kept them.
	shown->fAgreeToQuit = false;
	hidden->fAgreeToQuit = false;
	fApp.reset();
	EXPECT_EQ(RecordingWindow::sAlive, 0);
	EXPECT_EQ(be_app, nullptr);
}

TEST_F(KitLooperTest, ShowAndHideNestAndOnlyShownWindowsAreListed)
{
	StartWithView();
	struct Step {
		bool show;
		bool hidden;
	};
	// Hides are counted. From shown, the steps give depths 1, 2, 1 and 0, so the first Show after
	// two Hides leaves the window hidden and only the second brings it back.
	const Step steps[] = {{false, true}, {false, true}, {true, true}, {true, false}};
	for (const Step& step : steps) {
		fDriver.RunOnWindow(fWindow, [&] {
			if (step.show)
				fWindow->Show();
			else
				fWindow->Hide();
		});
		EXPECT_EQ(fWindow->IsHidden(), step.hidden);
		EXPECT_EQ(fDriver.FindWindow("Kit") != nullptr, !step.hidden);
	}
	EXPECT_EQ(fApp->CountWindows(), 1);
}

TEST(KitStartTest, NoDisplayMeansCannotOpenAWindowAndExitOne)
{
	// This style starts the test program afresh for the child instead of only forking, so threads
	// left from earlier tests cannot disturb it. The variables are unset in the child alone.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			unsetenv("DISPLAY");
			unsetenv("WAYLAND_DISPLAY");
			BApplication app("application/x-vnd.Morvax-KitTest");
		},
		::testing::ExitedWithCode(1),
		std::string("^") + program_invocation_short_name + ": cannot open a window: .+");
}

// Records what reaches the application's own hooks, and where.
class RecordingApp : public BApplication {
public:
	RecordingApp() : BApplication("application/x-vnd.Morvax-KitTest") {}

	// Goes into the same list as the messages, so one comparison shows the order of both.
	void ReadyToRun() override { fSeen.push_back(B_READY_TO_RUN); }
	void MessageReceived(BMessage* message) override
	{
		fSeen.push_back(message->what);
		fThread = find_thread(NULL);
	}

	std::vector<uint32> fSeen;
	thread_id fThread = -1;
};

TEST_F(KitLooperTest, ReadyToRunComesFirstThenMessagesOnTheAppThread)
{
	auto app = std::make_unique<RecordingApp>();
	// Kept because fApp holds the object as a plain BApplication; the pointer stays good after the
	// move, as ownership changes but the object does not.
	RecordingApp* recording = app.get();
	// Has to wait in the queue until Run() starts, and even then comes after ReadyToRun.
	app->PostMessage('EARL');  // posted before Run()
	fApp = std::move(app);
	fWindow = new RecordingWindow("Kit");
	fWindow->Show();
	fDriver.Start(fApp.get());
	be_app->PostMessage('LATE');
	fDriver.WaitIdle();
	EXPECT_EQ(recording->fSeen, (std::vector<uint32>{B_READY_TO_RUN, 'EARL', 'LATE'}));
	EXPECT_EQ(recording->fThread, fApp->Thread());
	EXPECT_NE(recording->fThread, fWindow->Thread());
}

TEST_F(KitLooperTest, SilentRelaunchRaisesTheShownWindows)
{
	StartWithView();
	// RaiseCount is read through the headless window type, so the cast must succeed before
	// anything is counted.
	auto* screen = dynamic_cast<kit::HeadlessWindow*>(kit::PortOf(fWindow).GetDisplayWindow());
	ASSERT_NE(screen, nullptr);
	// Showing the window may already have raised it, so only the increase is checked.
	int32 before = screen->RaiseCount();
	be_app->PostMessage(B_SILENT_RELAUNCH);
	fDriver.WaitIdle();
	EXPECT_EQ(screen->RaiseCount(), before + 1);
}

TEST_F(KitLooperTest, AppInfoNamesTheExecutableAndTheTeam)
{
	// Set before the application starts. The path is then expected back in two parts, "/usr/bin"
	// as the directory and "env" as the name.
	fDriver.SetExecutablePath("/usr/bin/env");
	StartWithView();
	app_info info;
	ASSERT_EQ(be_app->GetAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, getpid());
	EXPECT_EQ(info.thread, AppThread());
	EXPECT_STREQ(info.signature, "application/x-vnd.Morvax-KitTest");
	EXPECT_STREQ(info.ref.name, "env");
	EXPECT_STREQ(info.ref.directory_path, "/usr/bin");
}

}  // namespace
