// A headless application with one window and recording views, for the kit's own tests.
#ifndef MORVAX_TESTS_KIT_TEST_FIXTURE_H
#define MORVAX_TESTS_KIT_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <HeadlessDriver.h>
#include <interface/WindowPort.h>

#include <Application.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One hook call as a view saw it.
struct HookCall {
	std::string hook;
	thread_id thread;
	BPoint where;
	uint32 transit = 0;
	std::string bytes;
	bigtime_t time = 0;
};

// Records every hook on the thread that calls it; read it through RunOnWindow.
class RecordingView : public BView {
public:
	RecordingView(BRect frame, const char* name, uint32 flags);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void Pulse() override;

	int32 Count(const std::string& hook) const;

	std::vector<HookCall> fCalls;
	std::function<void(RecordingView*)> fOnDraw;
	BMessage fLastMessage;
};

class RecordingWindow : public BWindow {
public:
	explicit RecordingWindow(const char* title, BRect frame = BRect(100, 100, 420, 420));
	~RecordingWindow() override;

	// How many recording windows exist: the kit deletes every window it quits.
	static std::atomic<int32> sAlive;

	bool QuitRequested() override;
	void MessageReceived(BMessage* message) override;

	std::atomic<bool> fAgreeToQuit{true};
	std::atomic<thread_id> fQuitRequestedThread{-1};
	std::atomic<int32> fQuitRequests{0};
	std::vector<uint32> fReceived;
	std::function<void(BMessage*)> fOnMessage;
};

class KitTest : public ::testing::Test {
protected:
	void TearDown() override;

	// Builds the application, then the window with its views (by make), shows and starts.
	void Start(const std::function<void(RecordingWindow*)>& make);
	thread_id AppThread() const;
	// The window's pixel as 0xRRGGBB; saves the screen as a PNG once a test has failed.
	uint32 Rgb(int32 x, int32 y);

	kit::testing::HeadlessDriver fDriver;
	std::unique_ptr<BApplication> fApp;
	RecordingWindow* fWindow = nullptr;
};

#endif
