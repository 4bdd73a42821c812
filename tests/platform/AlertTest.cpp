// The alert: its answer, its layout and look, and the window it blocks while it is open.
#include "MenuTestFixture.h"

#include <Alert.h>

#include <interface/AlertData.h>
#include <interface/MenuLook.h>

#include <cmath>

// Opens alerts from the fixture's window and checks which button index each one returns, how it is
// laid out and drawn, and what the window behind it still receives. A test opens the alert through
// ShowAlert, answers it with a click or a key, waits for it to close and for the driver to go
// idle, and then reads fAlertResult. That order matters because the answer comes back on the
// window's side, not from the call that pressed the button. The wrapping test needs no alert and
// calls AlertData::Wrap directly.
class AlertTest : public MenuFixture {
protected:
	// Makes the window run an alert with these buttons from its thread, and waits for it.
	BAlert* ShowAlert(std::vector<std::string> buttons, std::string text = "Something happened.")
	{
		// Buttons and text are set on the window's own thread and before the message is posted, so
		// the alert cannot open with the previous ones.
		fDriver->RunOnWindow(fWindow, [&] {
			fWindow->fAlertButtons = buttons;
			fWindow->fAlertText = text;
		});
		// Posted rather than run through RunOnWindow, which waits for its work: the alert ends
		// only when answered, and the test can answer only after this method has returned.
		fWindow->PostMessage(CMD_SHOW_ALERT);
		return fMenus->FindAlert();
	}
};

TEST_F(AlertTest, GoReturnsThePressedButton)
{
	struct Case {
		const char* name;
		std::vector<std::string> buttons;
		int32 click;  // the button to click, or -1 to use the key
		const char* key;
		int32 expected;
	};
	const Case cases[] = {
		{"click the first of three", {"Cancel", "Maybe", "OK"}, 0, "", 0},
		{"click the middle one", {"Cancel", "Maybe", "OK"}, 1, "", 1},
		{"click the only one", {"Cool"}, 0, "", 0},
		{"Enter presses the last", {"Cancel", "Maybe", "OK"}, -1, "\n", 2},
		{"Space presses the last", {"Cancel", "OK"}, -1, " ", 1},
		{"Escape presses the first", {"Cancel", "Maybe", "OK"}, -1, "\x1b", 0},
		{"Escape presses the only one", {"Cool"}, -1, "\x1b", 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// No case expects -100, so a result left by the previous case cannot pass for this one.
		// Several cases expect 0, where a stale value would otherwise go unnoticed.
		fAlertResult = -100;
		BAlert* alert = ShowAlert(c.buttons);
		ASSERT_NE(alert, nullptr);
		kit::testing::AlertContent content = fMenus->ReadAlert(alert);
		EXPECT_EQ(content.title, "Note");
		EXPECT_EQ(content.buttons, c.buttons);
		if (c.click >= 0)
			fMenus->ClickButton(alert, c.click);
		else
			fMenus->PressAlertKey(alert, c.key);
		ASSERT_TRUE(fMenus->WaitForAlertToClose());
		fDriver->WaitIdle();
		EXPECT_EQ(fAlertResult.load(), c.expected);
	}
}

// Tab and Shift+Tab go round the buttons, Left and Right stop at the ends; Space presses the
// focused one, while Enter stays the default's and Escape the first's.
TEST_F(AlertTest, TheKeyboardFocusMovesAlongTheButtons)
{
	struct Key {
		const char* bytes;
		uint32 modifiers;
	};
	const Key tab = {"\t", 0}, backTab = {"\t", B_SHIFT_KEY}, left = {"\x1c", 0},
			  right = {"\x1d", 0}, space = {" ", 0}, enter = {"\n", 0}, escape = {"\x1b", 0};
	struct Case {
		const char* name;
		std::vector<Key> keys;
		int32 expected;
	};
	const Case cases[] = {
		{"Tab from the default goes round to the first", {tab, space}, 0},
		{"Tab twice", {tab, tab, space}, 1},
		{"Shift+Tab goes back", {backTab, space}, 1},
		{"Shift+Tab goes round from the first", {left, left, backTab, space}, 2},
		{"Left stops at the first", {left, left, left, space}, 0},
		{"Right stops at the last", {tab, right, right, right, space}, 2},
		{"Enter stays the default's", {tab, enter}, 2},
		{"Escape stays the first's", {backTab, escape}, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fAlertResult = -100;
		BAlert* alert = ShowAlert({"Cancel", "Maybe", "OK"});
		ASSERT_NE(alert, nullptr);
		for (const Key& key : c.keys)
			fDriver->PressKey(alert, key.bytes, key.modifiers);
		ASSERT_TRUE(fMenus->WaitForAlertToClose());
		fDriver->WaitIdle();
		EXPECT_EQ(fAlertResult.load(), c.expected);
	}
}

// The alert is modal for its window: what is typed while the window has the keyboard (it was
// clicked, or a window manager gave it back before the alert took it) is the alert's.
TEST_F(AlertTest, KeysTypedInTheBlockedWindowAreTheAlerts)
{
	BAlert* alert = ShowAlert({"Reset", "Cancel"});
	ASSERT_NE(alert, nullptr);
	ClearRecords();
	fDriver->PressKey(fWindow, "\t");
	fDriver->PressKey(fWindow, " ");
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
	fDriver->WaitIdle();
	EXPECT_EQ(fAlertResult.load(), 0);
	EXPECT_TRUE(Keys().empty()) << "the blocked window's view saw a key";
}

// The focused button shows a blue line under its label, and only that one.
TEST_F(AlertTest, TheFocusedButtonIsMarked)
{
	BAlert* alert = ShowAlert({"Cancel", "OK"});
	ASSERT_NE(alert, nullptr);
	auto marks = [&](int32 index) {
		BRect frame = fMenus->ButtonFrame(alert, index);
		kit::Surface shown = fDriver->Screenshot(alert);
		int32 scale = fDriver->Scale(alert);
		int32 count = 0;
		for (int32 y = int32(frame.top) * scale; y <= int32(frame.bottom) * scale; y++) {
			for (int32 x = int32(frame.left) * scale; x <= int32(frame.right) * scale; x++)
				count += Rgb(shown.Pixel(x, y)) == 0x0000e5u;
		}
		return count;
	};
	float okWidth = kit::MenuLook::StringWidth("OK");
	EXPECT_GE(marks(1), int32(okWidth) - 1) << "the default button starts with the focus";
	EXPECT_EQ(marks(0), 0);
	fDriver->PressKey(alert, "\t");
	EXPECT_GE(marks(0), int32(kit::MenuLook::StringWidth("Cancel")) - 1);
	EXPECT_EQ(marks(1), 0);
	fMenus->PressAlertKey(alert, "\x1b");
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
}

// A close request to the window it blocks closes the alert as if cancelled (Go() answers -1)
// and is then handled by the window, which is asked whether it may close.
TEST_F(AlertTest, ClosingTheBlockedWindowClosesTheAlertAndIsNotLost)
{
	BAlert* alert = ShowAlert({"Reset", "Cancel"});
	ASSERT_NE(alert, nullptr);
	fDriver->CloseWindow(fWindow);
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
	fDriver->WaitIdle();
	EXPECT_EQ(fAlertResult.load(), -1);
	// The window agrees by default, and quitting its last window ends the application.
	EXPECT_EQ(fDriver->FindWindow("Menus"), nullptr);
}

TEST_F(AlertTest, APressThatLeavesTheButtonDoesNotCount)
{
	BAlert* alert = ShowAlert({"Cancel", "OK"});
	ASSERT_NE(alert, nullptr);
	BRect ok = fMenus->ButtonFrame(alert, 1);
	// The press starts 5 pixels inside "OK" and is released at (5, 5), near the alert's top left
	// corner and away from the button.
	fDriver->MouseDown(alert, ok.left + 5, ok.top + 5);
	fDriver->MoveMouse(alert, 5, 5);
	fDriver->MouseUp(alert, 5, 5);
	EXPECT_EQ(fMenus->FindAlert(0), alert) << "the alert closed without a press";
	// Escape answers 0 where "OK" would have answered 1, so the final result also shows that the
	// abandoned press was not taken.
	fMenus->PressAlertKey(alert, "\x1b");
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
	fDriver->WaitIdle();
	EXPECT_EQ(fAlertResult.load(), 0);
}

TEST_F(AlertTest, WhileOpenTheWindowGetsNoInputAndNoPulses)
{
	// Pulses from this first second are wiped by ClearRecords, so the counts below start at zero
	// just before the alert opens.
	fDriver->AdvanceClock(1000000);
	ClearRecords();
	BAlert* alert = ShowAlert({"Cool"});
	ASSERT_NE(alert, nullptr);

	// Three seconds in microseconds. At one pulse a second, made-up pulses would count three,
	// while the check after closing accepts one at most.
	fDriver->AdvanceClock(3000000);
	fDriver->Click(fWindow, 200, 200);
	fDriver->PressKey(fWindow, "x");
	fMenus->PressShortcut(fWindow, 'o');
	EXPECT_EQ(fMenus->FindAlert(0), alert);

	fMenus->ClickButton(alert, 0);
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
	fDriver->WaitIdle();
	EXPECT_EQ(fAlertResult.load(), 0);
	// What was aimed at the blocked window is gone, not kept for later, and the missed
	// pulses do not come in a burst.
	EXPECT_EQ(PointerEvents(), 0);
	EXPECT_TRUE(Keys().empty());
	EXPECT_TRUE(Commands().empty());
	EXPECT_LE(Pulses(), 1);

	// Zero or one pulse may have arrived by now, so the next second is measured against the
	// current count: from 1, it must reach 2.
	int32 pulses = Pulses();
	fDriver->AdvanceClock(1000000);
	EXPECT_EQ(Pulses(), pulses + 1) << "the pulse did not come back";
	fDriver->PressKey(fWindow, "x");
	EXPECT_EQ(Keys(), std::vector<std::string>{"x"});
}

TEST_F(AlertTest, TheCallingWindowStaysOnTheScreenBehindIt)
{
	kit::Surface before = Screen();
	BAlert* alert = ShowAlert({"Cool"});
	ASSERT_NE(alert, nullptr);
	fDriver->AdvanceClock(2000000);
	EXPECT_TRUE(SameSurface(Screen(), before));
	fMenus->PressAlertKey(alert, "\n");
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
}

TEST_F(AlertTest, LaysOutAndDrawsAsTheAlertDoes)
{
	std::string text =
		"A longer message that cannot fit on one line of the alert, so it "
		"wraps onto more lines, and Supercalifragilisticexpialidociouslyextraordinarilylongword "
		"is cut.";
	BAlert* alert = ShowAlert({"No", "A rather long label"}, text);
	ASSERT_NE(alert, nullptr);
	kit::testing::AlertContent content = fMenus->ReadAlert(alert);
	EXPECT_EQ(content.text, text);

	BRect frame, bounds, caller;
	window_type type = B_UNTYPED_WINDOW;
	// Each window's frame is read on that window's own thread. The caller must still run such work
	// while its alert is open.
	fDriver->RunOnWindow(alert, [&] {
		frame = alert->Frame();
		bounds = alert->Bounds();
		type = static_cast<BWindow*>(alert)->Type();
	});
	fDriver->RunOnWindow(fWindow, [&] { caller = fWindow->Frame(); });
	EXPECT_EQ(type, B_MODAL_WINDOW);
	EXPECT_GE(bounds.IntegerWidth() + 1, 310);
	// Over the middle of the window that opened it, both ways.
	EXPECT_NEAR((frame.left + frame.right) / 2, (caller.left + caller.right) / 2, 1);
	EXPECT_NEAR((frame.top + frame.bottom) / 2, (caller.top + caller.bottom) / 2, 1);

	// Every line fits beside the icon; together they give back the words.
	float room = bounds.Width() + 1 - 55 - 6;
	ASSERT_GE(content.lines.size(), 3u);
	std::string joined;
	for (const std::string& line : content.lines) {
		EXPECT_LE(kit::MenuLook::StringWidth(line.c_str()), room) << line;
		joined += line;
	}
	// Wrapping drops the space at a line break but none inside a cut word, so spaces are removed
	// from both sides. A lost, doubled or reordered letter still shows.
	std::string squeezed;
	for (char ch : text) {
		if (ch != ' ')
			squeezed += ch;
	}
	std::string joinedSqueezed;
	for (char ch : joined) {
		if (ch != ' ')
			joinedSqueezed += ch;
	}
	EXPECT_EQ(joinedSqueezed, squeezed);

	// Buttons at the bottom right, left to right, the usual width at least.
	BRect no = fMenus->ButtonFrame(alert, 0);
	BRect longer = fMenus->ButtonFrame(alert, 1);
	EXPECT_EQ(no.IntegerWidth() + 1, 60);
	EXPECT_GT(longer.IntegerWidth() + 1, int32(kit::MenuLook::StringWidth("A rather long label")));
	EXPECT_LT(no.right, longer.left);
	EXPECT_EQ(longer.right, bounds.right - 9);
	EXPECT_EQ(longer.bottom, bounds.bottom - 9);

	kit::Surface shown = fDriver->Screenshot(alert);
	int32 middle = shown.Height() / 2;
	EXPECT_EQ(Rgb(shown.Pixel(5, middle)), 0xb8b8b8u) << "the stripe";
	EXPECT_EQ(Rgb(shown.Pixel(35, middle + 30)), 0xd8d8d8u) << "the face";
	EXPECT_EQ(Rgb(shown.Pixel(22, 21)), 0x1860c8u) << "the information icon's disc";
	EXPECT_EQ(Rgb(shown.Pixel(33, 26)), 0xffffffu) << "its white mark";
	// Only the default button has the outer ring.
	EXPECT_EQ(Rgb(shown.Pixel(int32(longer.left) - 3, int32(longer.top) + 5)), 0x484848u);
	// The same offset beside "No" must show the plain face colour.
	EXPECT_EQ(Rgb(shown.Pixel(int32(no.left) - 3, int32(no.top) + 5)), 0xd8d8d8u);

	fMenus->PressAlertKey(alert, "\n");
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
	fDriver->WaitIdle();
	EXPECT_EQ(fAlertResult.load(), 1);
}

TEST_F(AlertTest, QuittingTheApplicationWhileOpenEndsGoWithMinusOne)
{
	BAlert* alert = ShowAlert({"Cool"});
	ASSERT_NE(alert, nullptr);
	// No button is pressed here, and -1 is no button's index, so callers can tell this ending from
	// an answer.
	EXPECT_TRUE(fDriver->Quit());
	EXPECT_FALSE(fDriver->IsRunning());
	EXPECT_EQ(fAlertResult.load(), -1);
}

TEST_F(AlertTest, WrapKeepsLineBreaksAndCutsOnlyWhatCannotFit)
{
	struct Case {
		const char* text;
		float width;
		std::vector<std::string> lines;
	};
	// Measured, not written as a number, so the cases hold for any font: exactly this width keeps
	// "abc def" whole, and one pixel less breaks it at the space, which is dropped. Empty text
	// still gives one empty line.
	float one = kit::MenuLook::StringWidth("abc def");
	const Case cases[] = {
		{"", 100, {""}},
		{"abc def", one, {"abc def"}},
		{"abc def", one - 1, {"abc", "def"}},
		{"abc\ndef", 1000, {"abc", "def"}},
		{"abc\n\ndef", 1000, {"abc", "", "def"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(kit::AlertData::Wrap(c.text, c.width), c.lines);
	}
	// A word wider than the line is cut between whole characters, even two-byte ones.
	std::vector<std::string> cut = kit::AlertData::Wrap(
		"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", kit::MenuLook::StringWidth("\xc3\xa9\xc3\xa9") + 0.5f);
	// Four characters of two bytes each, with room for two and half a pixel over, make two lines
	// of four bytes.
	EXPECT_EQ(cut, (std::vector<std::string>{"\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"}));
}

TEST_F(AlertTest, TheApplicationStillQuitsAfterAnAlert)
{
	BAlert* alert = ShowAlert({"Cool"});
	ASSERT_NE(alert, nullptr);
	fMenus->ClickButton(alert, 0);
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
	// Opening a menu and closing it with Escape shows that the window takes input again before the
	// application is asked to quit.
	ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
	fDriver->PressKey(fWindow, "\x1b");
	EXPECT_TRUE(fDriver->Quit());
}
