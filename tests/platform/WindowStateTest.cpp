// What the system tells a window about itself (the keyboard focus, being minimised), the hooks
// around the menus, F10, menus that change while open, pulses as messages and the alert's
// button shortcuts.
#include "MenuTestFixture.h"

#include <Alert.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>

#include <interface/MenuLook.h>

#include <functional>

namespace {

// Plays the system's and the user's part through fDriver and fMenus, then compares the hooks, keys
// and commands that the fixture's window and view recorded. Window state is read and changed
// inside RunOnWindow, while alerts are opened by a posted message. Records pile up during a test,
// so one that compares a single step calls ClearRecords before it.
constexpr uint32 kBlack = 0x000000;
constexpr uint32 kGreyed = 0x808080;

}  // namespace

class WindowStateTest : public MenuFixture {
protected:
	// Copies the list through RunOnWindow, so the test compares a snapshot and not a vector the
	// window may still be adding to.
	std::vector<std::string> Hooks()
	{
		std::vector<std::string> hooks;
		fDriver->RunOnWindow(fWindow, [&] { hooks = fWindow->fHooks; });
		return hooks;
	}

	// The byte 0x10 alone does not say which function key it is; the key code does.
	void PressF10() { fDriver->PressKey(fWindow, "\x10", 0, B_F10_KEY); }

	// The darkest pixel of an item's label in the open File menu.
	uint32 ItemInk(const std::string& label)
	{
		// The File menu must be open, since the pixels come from a screenshot. Only the first 40
		// columns of the item are searched, enough to meet some of the label.
		BRect frame = fMenus->ItemFrame(fWindow, "File", label);
		kit::Surface shot = fDriver->Screenshot(fWindow);
		uint32 darkest = 0xffffff;
		for (int32 y = int32(frame.top); y <= int32(frame.bottom); y++) {
			for (int32 x = int32(frame.left); x < int32(frame.left) + 40; x++) {
				uint32 pixel = Rgb(shot.Pixel(x, y));
				// Comparing the low byte is enough for greys: 0x00 for black, 0x80 for greyed,
				// 0xff for white. A strongly coloured pixel could be ranked wrongly.
				if ((pixel & 0xff) < (darkest & 0xff))
					darkest = pixel;
			}
		}
		return darkest;
	}

	// Call it inside RunOnWindow. Nothing is checked for null here, so the first menu must exist
	// and the index must be one of its items.
	BMenuItem* FileItem(int32 index)
	{
		return fWindow->KeyMenuBar()->ItemAt(0)->Submenu()->ItemAt(index);
	}
};

TEST_F(WindowStateTest, TheFocusReachesTheHookOncePerChange)
{
	bool active = false;
	fDriver->RunOnWindow(fWindow, [&] { active = fWindow->IsActive(); });
	EXPECT_TRUE(active) << "a shown window starts in front";

	// A null hook marks a state the window is already in: the second false in a row must record
	// nothing.
	const std::pair<bool, const char*> steps[] = {
		{false, "inactive"},
		{false, nullptr},
		{true, "active"},
		{true, nullptr},
		{false, "inactive"},
	};
	for (const auto& [state, hook] : steps) {
		// Without this, the third step would find "inactive" from the first one ahead of its own
		// "active".
		ClearRecords();
		fDriver->SetActive(fWindow, state);
		std::vector<std::string> expected;
		if (hook != nullptr)
			expected.push_back(hook);
		EXPECT_EQ(Hooks(), expected) << (state ? "active" : "inactive");
		fDriver->RunOnWindow(fWindow, [&] { active = fWindow->IsActive(); });
		EXPECT_EQ(active, state);
	}
	// The view never sees any of it as input.
	EXPECT_EQ(PointerEvents(), 0);
	EXPECT_TRUE(Keys().empty());
}

TEST_F(WindowStateTest, AnOpenMenuClosesWhenTheWindowLosesTheKeyboard)
{
	ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
	fDriver->SetActive(fWindow, false);
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "");
	// Only the last entry is compared, because opening the menu records a hook as well.
	EXPECT_EQ(Hooks().back(), "inactive");
}

// The system's word that the window is minimised reaches the hook and is not asked back of
// the display; the program's own Minimize() is.
TEST_F(WindowStateTest, MinimisedBySystemOrProgram)
{
	bool minimized = false;
	auto read = [&] { fDriver->RunOnWindow(fWindow, [&] { minimized = fWindow->IsMinimized(); }); };

	// SetMinimized is the system telling the window. IsMinimizedOnScreen shows what the window
	// asked of the display, so it stays false until the program itself calls Minimize().
	fDriver->SetMinimized(fWindow, true);
	read();
	EXPECT_TRUE(minimized);
	EXPECT_FALSE(fDriver->IsMinimizedOnScreen(fWindow)) << "asked the display again";
	fDriver->SetMinimized(fWindow, false);
	read();
	EXPECT_FALSE(minimized);
	// No ClearRecords came before, so this also requires that nothing was recorded ahead of the
	// two changes.
	EXPECT_EQ(Hooks(), (std::vector<std::string>{"minimize", "restore"}));

	fDriver->RunOnWindow(fWindow, [&] { fWindow->Minimize(true); });
	read();
	EXPECT_TRUE(minimized);
	EXPECT_TRUE(fDriver->IsMinimizedOnScreen(fWindow));
	// The display confirming it changes nothing more.
	fDriver->SetMinimized(fWindow, true);
	EXPECT_TRUE(fDriver->IsMinimizedOnScreen(fWindow));
	fDriver->RunOnWindow(fWindow, [&] { fWindow->Minimize(false); });
	read();
	EXPECT_FALSE(minimized);
	EXPECT_FALSE(fDriver->IsMinimizedOnScreen(fWindow));
}

// The window's own alert takes the keyboard and hands it back: that is no loss of the focus.
// Being minimised meanwhile is kept for when the alert has closed.
TEST_F(WindowStateTest, WhileItsAlertIsOpenOnlyBeingMinimisedReachesTheWindow)
{
	// Posted, so the test goes on at once and can find and answer the alert itself.
	fWindow->PostMessage(CMD_SHOW_ALERT);
	BAlert* alert = fMenus->FindAlert();
	ASSERT_NE(alert, nullptr);
	// Losing and regaining the focus around the minimising must both leave no trace in the final
	// list.
	fDriver->SetActive(fWindow, false);
	fDriver->SetMinimized(fWindow, true);
	fDriver->SetActive(fWindow, true);
	fMenus->PressAlertKey(alert, "\n");
	ASSERT_TRUE(fMenus->WaitForAlertToClose());
	// The kept minimise is handled only after the alert has closed, so the window has to run dry
	// before its hooks are read.
	fDriver->WaitIdle();
	EXPECT_EQ(Hooks(), std::vector<std::string>{"minimize"});
}

TEST_F(WindowStateTest, PulsesComeThroughDispatchMessage)
{
	ClearRecords();
	fDriver->RunOnWindow(fWindow, [&] { fWindow->fDispatchedPulses = 0; });
	// Three pulses for 3000000 on the clock is one for each 1000000. Equal counts below show that
	// each pulse passed through DispatchMessage and reached the view.
	fDriver->AdvanceClock(3000000);
	int32 dispatched = 0;
	fDriver->RunOnWindow(fWindow, [&] { dispatched = fWindow->fDispatchedPulses; });
	EXPECT_EQ(dispatched, 3);
	EXPECT_EQ(Pulses(), 3);
}

TEST_F(WindowStateTest, MenusBeginningAndEndedComeAroundEachUseOfTheMenus)
{
	struct Case {
		const char* name;
		std::function<void()> act;
		std::vector<std::string> hooks;
	};
	// One pair of hooks is expected however many menus are visited. A command key counts as a use
	// of the menus even when no item has that shortcut; a plain key does not.
	const Case cases[] = {
		{"open and close",
			[&] {
				// A failed ASSERT leaves only this lambda, so the loop still compares the hooks
				// and goes on to the next case.
				ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
				fDriver->PressKey(fWindow, "\x1b");
			},
			{"menus", "menus ended"}},
		{"slide from one menu to the next",
			[&] {
				ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
				fDriver->PressKey(fWindow, "\x1d");
				fDriver->PressKey(fWindow, "\x1b");
			},
			{"menus", "menus ended"}},
		{"choose an item", [&] { ASSERT_TRUE(fMenus->ChooseItem(fWindow, "File", "Open")); },
			{"menus", "menus ended"}},
		{"a shortcut", [&] { fMenus->PressShortcut(fWindow, 'o'); }, {"menus", "menus ended"}},
		{"a key with no shortcut", [&] { fMenus->PressShortcut(fWindow, 'z'); },
			{"menus", "menus ended"}},
		{"a plain key", [&] { fDriver->PressKey(fWindow, "o"); }, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ClearRecords();
		c.act();
		fDriver->WaitIdle();
		EXPECT_EQ(Hooks(), c.hooks);
	}
}

TEST_F(WindowStateTest, F10OpensTheFirstMenuThatCanOpenAndClosesIt)
{
	PressF10();
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "File");
	EXPECT_EQ(fMenus->SelectedLabel(fWindow), "Open");
	PressF10();
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "");

	// With File disabled, F10 must pass over it to the next menu that can open, which is Help.
	fDriver->RunOnWindow(
		fWindow, [&] { fWindow->KeyMenuBar()->ItemAt(0)->Submenu()->SetEnabled(false); });
	PressF10();
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "Help");
	EXPECT_EQ(fMenus->SelectedLabel(fWindow), "About");
	fDriver->PressKey(fWindow, "\n");
	fDriver->WaitIdle();
	EXPECT_EQ(Commands(), std::vector<uint32>{CMD_ABOUT});
	EXPECT_TRUE(Keys().empty()) << "the view saw the menus' keys";

	// With nothing to open, F10 is an ordinary key of the view's.
	fDriver->RunOnWindow(fWindow, [&] { fWindow->KeyMenuBar()->SetEnabled(false); });
	ClearRecords();
	PressF10();
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "");
	EXPECT_EQ(Keys(), std::vector<std::string>{"\x10"});
}

TEST_F(WindowStateTest, AnItemThatChangesWhileItsMenuIsOpenShowsItAtOnce)
{
	PressF10();
	ASSERT_EQ(fMenus->SelectedLabel(fWindow), "Open");
	EXPECT_EQ(ItemInk("Open"), kBlack);

	fDriver->RunOnWindow(fWindow, [&] { FileItem(0)->SetEnabled(false); });
	EXPECT_EQ(ItemInk("Open"), kGreyed);
	EXPECT_EQ(fMenus->SelectedLabel(fWindow), "") << "a greyed item stayed highlighted";
	// Nothing is highlighted now, so Enter must not send the command of the item that was.
	fDriver->PressKey(fWindow, "\n");
	EXPECT_TRUE(Commands().empty());

	// A label that grows widens the open menu.
	BRect before = fMenus->MenuFrame(fWindow, "File");
	fDriver->RunOnWindow(fWindow, [&] {
		FileItem(4)->SetLabel("Plain, and a good deal longer");
		FileItem(3)->SetEnabled(true);
	});
	BRect after = fMenus->MenuFrame(fWindow, "File");
	EXPECT_GT(after.Width(), before.Width());
	EXPECT_EQ(ItemInk("Locked"), kBlack);
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "File");
	// With no item highlighted, the down key must land on one that can be chosen, so it passes
	// over the greyed "Open".
	fDriver->PressKey(fWindow, "\x1f");
	EXPECT_EQ(fMenus->SelectedLabel(fWindow), "Save as");
}

TEST_F(WindowStateTest, AlertButtonShortcutsPressTheirButtons)
{
	struct Case {
		const char* name;
		std::vector<std::pair<int32, char>> shortcuts;
		const char* key;
		int32 expected;
	};
	// Button 0 is Reset and 1 is Cancel, the default. Giving Cancel the Escape key must not take
	// Enter from it, and without any shortcuts Escape gives 0.
	const Case cases[] = {
		{"Escape given to the default Cancel", {{1, B_ESCAPE}}, "\x1b", 1},
		{"Enter still presses the default", {{1, B_ESCAPE}}, "\n", 1},
		{"a letter given to the first", {{0, 'r'}, {1, B_ESCAPE}}, "r", 0},
		{"Escape with no button of its own presses the first", {}, "\x1b", 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// No button has this index, so a result left by the previous case cannot pass for this
		// one.
		fAlertResult = -100;
		fDriver->RunOnWindow(fWindow, [&] {
			fWindow->fAlertButtons = {"Reset", "Cancel"};
			fWindow->fAlertShortcuts = c.shortcuts;
		});
		fWindow->PostMessage(CMD_SHOW_ALERT);
		BAlert* alert = fMenus->FindAlert();
		ASSERT_NE(alert, nullptr);
		for (const auto& [index, key] : c.shortcuts)
			EXPECT_EQ(alert->Shortcut(index), key);
		fMenus->PressAlertKey(alert, c.key);
		ASSERT_TRUE(fMenus->WaitForAlertToClose());
		fDriver->WaitIdle();
		EXPECT_EQ(fAlertResult.load(), c.expected);
	}
}
