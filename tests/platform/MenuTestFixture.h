// A small window with a menu bar and a recording view, run on the headless display, for the
// menu and alert tests.
#ifndef MORVAX_TESTS_MENU_TEST_FIXTURE_H
#define MORVAX_TESTS_MENU_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <HeadlessDriver.h>
#include <MenuDriver.h>

#include <Application.h>
#include <View.h>
#include <Window.h>

#include <render/Surface.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Commands of the test menus.
enum : uint32 {
	CMD_OPEN = 'TOpn',
	CMD_SAVE = 'TSav',
	CMD_LOCKED = 'TLck',
	CMD_PLAIN = 'TPln',
	CMD_ABOUT = 'TAbt',
	CMD_SHOW_ALERT = 'TAlr',  // posted by a test: the window runs an alert
};

// 0xRRGGBB of a pixel.
inline uint32 Rgb(uint32 pixel)
{
	return pixel & 0xffffff;
}

// Everything the view saw, touched on the window's thread only.
class RecordingView : public BView {
public:
	explicit RecordingView(BRect frame);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void Pulse() override;

	int32 fMouseDowns = 0;
	int32 fMouseUps = 0;
	int32 fMouseMoves = 0;
	std::vector<std::string> fKeys;
	int32 fPulses = 0;
};

struct Delivered {
	uint32 what;
	int32 index;
	void* source;
	bool hasWhen;
};

class RecordingWindow : public BWindow {
public:
	RecordingWindow();
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	void WindowActivated(bool active) override;
	void Minimize(bool minimize) override;
	void MenusBeginning() override;
	void MenusEnded() override;

	RecordingView* fView;
	std::vector<Delivered> fDelivered;
	// The hooks' calls in order: "active", "inactive", "minimize", "restore", "menus",
	// "menus ended"; and how many pulses came through DispatchMessage.
	std::vector<std::string> fHooks;
	int32 fDispatchedPulses = 0;
	// Keys given to the alert's buttons before Go().
	std::vector<std::pair<int32, char>> fAlertShortcuts;
	// The alert a CMD_SHOW_ALERT runs, and what its Go() returned.
	std::vector<std::string> fAlertButtons = {"Cool"};
	std::string fAlertText = "Something happened.";
	std::atomic<int32>* fAlertResult = nullptr;
};

class MenuFixture : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// What the window and its view recorded, read on the window's thread.
	std::vector<Delivered> Received();
	std::vector<uint32> Commands();
	int32 Pulses();
	std::vector<std::string> Keys();
	int32 PointerEvents();
	void ClearRecords();

	kit::Surface Screen() const;

	std::unique_ptr<kit::testing::HeadlessDriver> fDriver;
	std::unique_ptr<kit::testing::MenuDriver> fMenus;
	std::unique_ptr<BApplication> fApp;
	RecordingWindow* fWindow = nullptr;
	// Go()'s answer, kept outside the window so it can be read after the window is gone.
	std::atomic<int32> fAlertResult{-100};
};

bool SameSurface(const kit::Surface& a, const kit::Surface& b);

#endif
