// The menu bar and its menus with the pointer and the keyboard: what gets chosen, what does
// not, what the views beneath see, and what the screen shows.
#include "interface/Inside.h"
#include "MenuTestFixture.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>

#include <interface/MenuLook.h>
#include <interface/WindowPort.h>

#include <cmath>

namespace {

// Colours of the menu's plain face and of a highlighted title or item, without alpha to match what
// Rgb() returns.
constexpr uint32 kFace = 0xd8d8d8;
constexpr uint32 kSelected = 0x999999;

// Cuts the middle down to whole pixels, as pointer positions are: a bar of (0, 0)-(320, 19) gives
// (160, 9), not (160, 9.5).
BPoint Centre(BRect r)
{
	return BPoint(float(int32((r.left + r.right) / 2)), float(int32((r.top + r.bottom) / 2)));
}

}  // namespace

// The tests ask fMenus where titles and items lie, act through fDriver, and then read what the
// window and its view recorded. Records pile up over a test, so loops call ClearRecords() for each
// case.
class MenuTest : public MenuFixture {
protected:
	void Press(const std::string& bytes) { fDriver->PressKey(fWindow, bytes); }
};

TEST_F(MenuTest, BarFitsTheFontAboveTheViewAndLooksLikeTheBar)
{
	BRect barFrame;
	fDriver->RunOnWindow(fWindow, [&] { barFrame = fWindow->KeyMenuBar()->Frame(); });
	// Inclusive edges: rows 0 to 19 make the bar 20 pixels high, and the view begins at row 20.
	EXPECT_EQ(barFrame, BRect(0, 0, 320, 19));

	// Titles side by side from the left, each its label's width plus 16.
	BRect file = fMenus->TitleFrame(fWindow, "File");
	BRect help = fMenus->TitleFrame(fWindow, "Help");
	EXPECT_EQ(file.left, 0);
	EXPECT_EQ(help.left, file.right + 1);
	// IntegerWidth() is right minus left, one less than the number of pixels, hence the + 1. A
	// label 22.3 wide would be rounded up to 23 and give a title of 39 pixels.
	EXPECT_EQ(file.IntegerWidth() + 1, int32(std::ceil(kit::MenuLook::StringWidth("File"))) + 16);

	kit::Surface screen = Screen();
	// Column 300 lies well to the right of both titles, so only the bar's background is met.
	EXPECT_EQ(Rgb(screen.Pixel(300, 1)), kFace);
	EXPECT_EQ(Rgb(screen.Pixel(300, 18)), kFace);
	EXPECT_EQ(Rgb(screen.Pixel(300, 19)), 0x989898u) << "the lower edge";
	EXPECT_EQ(Rgb(screen.Pixel(300, 20)), 0xfaf00au) << "the view starts at row 20";
	// Dark text inside the first title, none beyond the last.
	int dark = 0;
	// Counts pixels whose blue is under 100. The face has 0xd8, or 216, so only the label's
	// strokes count, and row 19, the edge, is left out.
	for (int y = 0; y < 19; y++) {
		for (int x = int(file.left); x <= int(file.right); x++)
			dark += (screen.Pixel(x, y) & 0xff) < 100;
	}
	EXPECT_GT(dark, 10);
}

TEST_F(MenuTest, ChoosingAnItemDeliversItsMessageOnce)
{
	struct Case {
		const char* title;
		const char* label;
		uint32 what;
		int32 index;
		bool sticky;  // click the title first, then click the item
	};
	// The index counts separators and disabled items too: "Plain" is 4 because the separator at 2
	// and "Locked" come before it.
	const Case cases[] = {
		{"File", "Open", CMD_OPEN, 0, false},
		{"File", "Save as", CMD_SAVE, 1, false},
		{"File", "Plain", CMD_PLAIN, 4, false},
		{"Help", "About", CMD_ABOUT, 0, false},
		{"File", "Open", CMD_OPEN, 0, true},
		{"File", "Plain", CMD_PLAIN, 4, true},
		{"Help", "About", CMD_ABOUT, 0, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.label) + (c.sticky ? " by clicks" : " by dragging"));
		ClearRecords();
		if (c.sticky) {
			ASSERT_TRUE(fMenus->OpenMenu(fWindow, c.title));
			EXPECT_EQ(fMenus->OpenTitle(fWindow), c.title) << "a click leaves the menu open";
			ASSERT_TRUE(fMenus->ClickItem(fWindow, c.title, c.label));
		} else {
			ASSERT_TRUE(fMenus->ChooseItem(fWindow, c.title, c.label));
		}
		fDriver->WaitIdle();
		std::vector<Delivered> got = Received();
		// Stops here unless there is exactly one message, which also keeps got[0] valid.
		ASSERT_EQ(got.size(), 1u);
		EXPECT_EQ(got[0].what, c.what);
		EXPECT_EQ(got[0].index, c.index);
		EXPECT_TRUE(got[0].hasWhen);
		BMenuItem* item = nullptr;
		// The item is looked up on the window's thread; afterwards its pointer is only compared
		// with the message's source.
		fDriver->RunOnWindow(fWindow, [&] { item = fWindow->KeyMenuBar()->FindItem(c.label); });
		EXPECT_EQ(got[0].source, item);
		EXPECT_EQ(fMenus->OpenTitle(fWindow), "");
		EXPECT_EQ(PointerEvents(), 0) << "the view saw the menu's clicks";
	}
}

TEST_F(MenuTest, NothingIsDeliveredWithoutAChoosableItem)
{
	BRect file = fMenus->TitleFrame(fWindow, "File");
	// Found by position because a separator has no label to ask for.
	BRect separator = fMenus->ItemFrameAt(fWindow, "File", 2);
	BRect locked = fMenus->ItemFrame(fWindow, "File", "Locked");
	BRect menu = fMenus->MenuFrame(fWindow, "File");
	ASSERT_TRUE(separator.IsValid());
	BPoint title = Centre(file);
	// 30 pixels right of the menu and far below the bar, so it hits neither a title nor an item.
	BPoint outside(float(menu.right + 30), 200);

	struct Case {
		const char* name;
		BPoint release;  // press on the title, drag here, release
		const char* keys;  // then these keys, if any
		bool staysOpen;  // before the keys
	};
	// Releasing on the title or on an item that can't be chosen leaves the menu open; releasing
	// outside closes it. The two key cases release on the title to get an open menu with nothing
	// highlighted.
	const Case cases[] = {
		{"release on the separator", Centre(separator), "", true},
		{"release on a disabled item", Centre(locked), "", true},
		{"release outside", outside, "", false},
		{"Escape", title, "\x1b", true},
		{"Enter with nothing highlighted", title, "\n", true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ClearRecords();
		fDriver->MoveMouse(fWindow, title.x, title.y);
		fDriver->MouseDown(fWindow, title.x, title.y);
		fDriver->MoveMouse(fWindow, c.release.x, c.release.y);
		fDriver->MouseUp(fWindow, c.release.x, c.release.y);
		EXPECT_EQ(fMenus->OpenTitle(fWindow), c.staysOpen ? "File" : "");
		if (c.keys[0] != '\0')
			Press(c.keys);
		// A menu still open here must have survived the keys, Enter included, since Enter without
		// a highlight chooses nothing. Escape then closes it so that the next case starts with no
		// menu.
		if (c.staysOpen && c.keys[0] != '\x1b') {
			EXPECT_EQ(fMenus->OpenTitle(fWindow), "File");
			Press("\x1b");
		}
		EXPECT_EQ(fMenus->OpenTitle(fWindow), "");
		fDriver->WaitIdle();
		EXPECT_TRUE(Commands().empty());
		EXPECT_EQ(PointerEvents(), 0);
		EXPECT_TRUE(Keys().empty());
	}
}

TEST_F(MenuTest, PressingOutsideOrOnTheOpenTitleClosesAndTheViewNeverSeesIt)
{
	struct Case {
		const char* name;
		bool onTitle;
	};
	for (const Case& c : {Case{"press outside", false}, Case{"press the title again", true}}) {
		SCOPED_TRACE(c.name);
		ClearRecords();
		ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
		ASSERT_EQ(fMenus->OpenTitle(fWindow), "File");
		// The title is pressed in its middle; (250, 250) is over the view, which would record the
		// click if it were let through.
		BPoint at = c.onTitle ? Centre(fMenus->TitleFrame(fWindow, "File")) : BPoint(250, 250);
		fDriver->Click(fWindow, at.x, at.y);
		EXPECT_EQ(fMenus->OpenTitle(fWindow), "");
		EXPECT_EQ(PointerEvents(), 0);
		EXPECT_TRUE(Commands().empty());
	}
	// Once closed, the view has its pointer back.
	fDriver->Click(fWindow, 250, 250);
	// Also shows that the view does record clicks at this spot, so the zeros above come from the
	// menu holding them back.
	EXPECT_GT(PointerEvents(), 0);
}

TEST_F(MenuTest, KeyboardMovesThroughTheMenusAndChooses)
{
	ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
	// Opening by a click highlights nothing, so the first down arrow goes to the first item.
	EXPECT_EQ(fMenus->SelectedLabel(fWindow), "");
	struct Step {
		const char* key;
		const char* title;
		const char* selected;
	};
	// The bytes are the arrow keys: 0x1c left, 0x1d right, 0x1e up, 0x1f down. Each step starts
	// where the one before ended, so their order matters. Moving sideways highlights the first
	// item of the menu it opens.
	const Step steps[] = {
		{"\x1f", "File", "Open"},
		{"\x1f", "File", "Save as"},
		{"\x1f", "File", "Plain"},  // past the separator and the disabled item
		{"\x1f", "File", "Open"},  // wraps
		{"\x1e", "File", "Plain"},  // and back
		{"\x1d", "Help", "About"},
		{"\x1d", "File", "Open"},  // wraps across the bar
		{"\x1c", "Help", "About"},
	};
	for (const Step& s : steps) {
		SCOPED_TRACE(std::string("after ") + s.selected);
		Press(s.key);
		EXPECT_EQ(fMenus->OpenTitle(fWindow), s.title);
		EXPECT_EQ(fMenus->SelectedLabel(fWindow), s.selected);
	}
	// Space chooses the highlighted item, as Enter does further down.
	Press(" ");
	fDriver->WaitIdle();
	EXPECT_EQ(Commands(), std::vector<uint32>{CMD_ABOUT});
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "");

	ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
	Press("\x1f");
	Press("\n");
	fDriver->WaitIdle();
	// Records were not cleared in between, so the first choice still stands before the second.
	EXPECT_EQ(Commands(), (std::vector<uint32>{CMD_ABOUT, CMD_OPEN}));
	EXPECT_TRUE(Keys().empty()) << "the view saw keys meant for the menu";
}

TEST_F(MenuTest, SlidingAlongTheBarSwitchesMenus)
{
	BPoint file = Centre(fMenus->TitleFrame(fWindow, "File"));
	BPoint help = Centre(fMenus->TitleFrame(fWindow, "Help"));
	fDriver->MoveMouse(fWindow, file.x, file.y);
	fDriver->MouseDown(fWindow, file.x, file.y);
	// The button is still held, so the motion alone has to switch from one menu to the other.
	fDriver->MoveMouse(fWindow, help.x, help.y);
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "Help");
	BPoint about = Centre(fMenus->ItemFrame(fWindow, "Help", "About"));
	fDriver->MoveMouse(fWindow, about.x, about.y);
	EXPECT_EQ(fMenus->SelectedLabel(fWindow), "About");
	fDriver->MouseUp(fWindow, about.x, about.y);
	fDriver->WaitIdle();
	EXPECT_EQ(Commands(), std::vector<uint32>{CMD_ABOUT});
}

// The window stands still under an open menu, as under an alert: its pulses wait, and the
// one that fell due meanwhile comes as the menu closes, without a burst of the missed ones.
TEST_F(MenuTest, AnOpenMenuKeepsInputAndPulsesFromTheView)
{
	const struct {
		const char* name;
		bool byKeyboard;  // F10, else a click on the title
		const char* closeKey;  // nullptr: a click outside the menu
	} cases[] = {
		{"a click opens, Escape closes", false, "\x1b"},
		{"F10 opens, a click outside closes", true, nullptr},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Moves the clock while no menu is open. Pulses this brings are not counted, as the
		// records are cleared once the menu is up.
		fDriver->AdvanceClock(1000000);
		if (c.byKeyboard)
			fDriver->PressKey(fWindow, std::string(1, B_FUNCTION_KEY), 0, B_F10_KEY);
		else
			ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
		ASSERT_EQ(fMenus->OpenTitle(fWindow), "File");
		ClearRecords();
		fDriver->MoveMouse(fWindow, 250, 250);
		Press("a");
		// Three times the step that brings one pulse further down, so a window that caught up on
		// missed pulses would show several after closing.
		fDriver->AdvanceClock(3000000);
		EXPECT_EQ(PointerEvents(), 0);
		EXPECT_TRUE(Keys().empty());
		EXPECT_EQ(Pulses(), 0) << "pulses went on under the open menu";
		EXPECT_EQ(fMenus->OpenTitle(fWindow), "File");

		if (c.closeKey != nullptr)
			Press(c.closeKey);
		else
			fDriver->Click(fWindow, 250, 250);
		ASSERT_EQ(fMenus->OpenTitle(fWindow), "");
		// Still counted from the clearing above: none while open, one on closing.
		EXPECT_EQ(Pulses(), 1) << "the pulse due did not come once";
		fDriver->AdvanceClock(1000000);
		EXPECT_EQ(Pulses(), 2) << "the pulses did not go on";
		ClearRecords();
		Press("a");
		EXPECT_EQ(Keys(), std::vector<std::string>{"a"});
	}
}

TEST_F(MenuTest, TheMenuDrawsOverTheViewAndLeavesItsPixelsAlone)
{
	// The screen with no menu, kept for comparison with the pixels beneath the menu and with the
	// screen after closing.
	kit::Surface before = Screen();
	BRect menu = fMenus->MenuFrame(fWindow, "File");
	ASSERT_TRUE(menu.IsValid());
	EXPECT_EQ(menu.top, 20);
	ASSERT_TRUE(fMenus->OpenMenu(fWindow, "File"));
	BRect open = fMenus->ItemFrame(fWindow, "File", "Open");
	BRect separator = fMenus->ItemFrameAt(fWindow, "File", 2);
	// The pointer rests near the item's top left corner, while the highlight is probed at its far
	// bottom right, so the whole row must be lit.
	fDriver->MoveMouse(fWindow, open.left + 3, open.top + 2);

	kit::Surface shown = Screen();
	BRect title = fMenus->TitleFrame(fWindow, "File");
	EXPECT_EQ(Rgb(shown.Pixel(int32(title.left) + 1, 1)), kSelected) << "the open title";
	EXPECT_EQ(Rgb(shown.Pixel(int32(open.right) - 1, int32(open.bottom))), kSelected)
		<< "the item under the pointer";
	EXPECT_EQ(Rgb(shown.Pixel(int32(menu.right) - 2, int32(menu.bottom) - 1)), kFace);
	// The separator's groove: a darker line over a lighter one.
	int32 groove = int32(separator.top) + 3;
	int32 x = int32(menu.left + menu.right) / 2;
	EXPECT_EQ(Rgb(shown.Pixel(x, groove)), 0xb8b8b8u);
	EXPECT_EQ(Rgb(shown.Pixel(x, groove + 1)), 0xf0f0f0u);

	// Beneath the open menu the window's own pixels are still the view's.
	uint32 beneath = 0;
	// FrameBuffer() holds what the views drew, without the menu laid over it. The probe is on the
	// groove, where the screen shows a menu colour, so the two can be told apart.
	fDriver->RunOnWindow(
		fWindow, [&] { beneath = kit::PortOf(fWindow).FrameBuffer().Pixel(x, groove); });
	EXPECT_EQ(Rgb(beneath), Rgb(before.Pixel(x, groove)));

	Press("\x1b");
	fDriver->WaitIdle();
	// Compares the entire screen, so a single leftover pixel of menu or highlighted title fails.
	EXPECT_TRUE(SameSurface(Screen(), before)) << "closing did not restore the screen";
}

TEST_F(MenuTest, ShortcutsReadTheWayLinuxWritesThem)
{
	struct Case {
		char key;
		uint32 modifiers;
		const char* label;
	};
	// The letter is shown in upper case whichever case is given, Ctrl is there even with modifiers
	// 0, and Option is written before Shift. A key of 0 means no shortcut and gives an empty
	// label.
	const Case cases[] = {
		{'p', 0, "Ctrl+P"},
		{'P', 0, "Ctrl+P"},
		{'a', B_SHIFT_KEY, "Ctrl+Shift+A"},
		{'x', B_OPTION_KEY | B_SHIFT_KEY, "Ctrl+Option+Shift+X"},
		{0, 0, ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(kit::MenuLook::ShortcutLabel(c.key, c.modifiers), c.label);
}

TEST_F(MenuTest, DisabledMenuDoesNotOpen)
{
	// Item 1 of the bar is "Help"; its submenu is disabled as a whole while "About" inside is left
	// as it was.
	fDriver->RunOnWindow(
		fWindow, [&] { fWindow->KeyMenuBar()->ItemAt(1)->Submenu()->SetEnabled(false); });
	// The result is true although no menu opens, so it can't be taken as proof of an open one;
	// OpenTitle() tells that.
	ASSERT_TRUE(fMenus->OpenMenu(fWindow, "Help"));
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "");
	// A disabled menu silences the shortcuts of its items too, even of those enabled themselves.
	fMenus->PressShortcut(fWindow, 'h');
	fDriver->WaitIdle();
	EXPECT_TRUE(Commands().empty());
}
