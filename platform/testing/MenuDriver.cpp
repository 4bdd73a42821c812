// Drives a window's menu bar and its alerts from a test, through real pointer and key input.
#include "MenuDriver.h"

#include "interface/AlertData.h"
#include "interface/Inside.h"
#include "interface/MenuData.h"
#include "interface/MenuTracker.h"
#include "HeadlessDriver.h"

#include <Alert.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <OS.h>
#include <Window.h>

namespace kit {
namespace testing {

namespace {

// Cut to whole coordinates: from 10 to 15 the middle is 12.5, and the result is 12.
BPoint Centre(BRect r)
{
	return BPoint(float(int32((r.left + r.right) / 2)), float(int32((r.top + r.bottom) / 2)));
}

// The first item with a submenu and this label; an item of the bar without a submenu is passed
// over even if its label fits. -1 if there is none.
int32 TitleIndex(BMenuBar* bar, const std::string& title)
{
	for (int32 i = 0; i < bar->CountItems(); i++) {
		BMenuItem* item = bar->ItemAt(i);
		if (item->Submenu() != nullptr && title == item->Label())
			return i;
	}
	return -1;
}

// title must be an index that TitleIndex() found, as the item and its submenu are used unchecked.
// Separators are skipped but still counted in the index.
int32 ItemIndex(BMenuBar* bar, int32 title, const std::string& label)
{
	BMenu* menu = bar->ItemAt(title)->Submenu();
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (!item->IsSeparator() && label == item->Label())
			return i;
	}
	return -1;
}

// The tracker belongs to the menu bar's data, so the pointer is for use on the window's thread and
// not for keeping.
MenuTracker* TrackerOf(BWindow* window)
{
	BMenuBar* bar = window->KeyMenuBar();
	return bar != nullptr ? DataOf(bar).tracker.get() : nullptr;
}

// A frame the window's menu tracker gives, asked on the window's thread; an empty frame
// when the window has no menu bar.
template <typename Ask>
BRect FrameOnWindow(HeadlessDriver& driver, BWindow* window, Ask ask)
{
	// A default BRect is not valid, and it stays so if the window is gone or has no tracker.
	// OpenMenu(), ChooseItem() and ClickItem() test for this with IsValid().
	BRect frame;
	driver.RunOnWindow(window, [&] {
		MenuTracker* tracker = TrackerOf(window);
		if (tracker != nullptr)
			frame = ask(window->KeyMenuBar(), tracker);
	});
	return frame;
}

}  // namespace

MenuDriver::MenuDriver(HeadlessDriver& driver) : fDriver(driver) {}

BRect MenuDriver::TitleFrame(BWindow* window, const std::string& title) const
{
	return FrameOnWindow(fDriver, window, [&](BMenuBar* bar, MenuTracker* tracker) {
		return tracker->TitleFrame(TitleIndex(bar, title));
	});
}

BRect MenuDriver::MenuFrame(BWindow* window, const std::string& title) const
{
	return FrameOnWindow(fDriver, window, [&](BMenuBar* bar, MenuTracker* tracker) {
		return tracker->MenuFrame(TitleIndex(bar, title));
	});
}

BRect MenuDriver::ItemFrame(
	BWindow* window, const std::string& title, const std::string& label) const
{
	return FrameOnWindow(fDriver, window, [&](BMenuBar* bar, MenuTracker* tracker) {
		int32 index = TitleIndex(bar, title);
		// The title is checked first because ItemIndex() would look up its submenu. An unknown
		// label is passed on to the tracker as -1.
		return index >= 0 ? tracker->ItemFrame(index, ItemIndex(bar, index, label)) : BRect();
	});
}

// By position, so that separators and items with equal labels can be reached too; separators
// count.
BRect MenuDriver::ItemFrameAt(BWindow* window, const std::string& title, int32 index) const
{
	return FrameOnWindow(fDriver, window, [&](BMenuBar* bar, MenuTracker* tracker) {
		int32 titleIndex = TitleIndex(bar, title);
		return titleIndex >= 0 ? tracker->ItemFrame(titleIndex, index) : BRect();
	});
}

// Empty when no menu is open, and also when the window is gone or has no menu bar.
std::string MenuDriver::OpenTitle(BWindow* window) const
{
	std::string title;
	fDriver.RunOnWindow(window, [&] {
		MenuTracker* tracker = TrackerOf(window);
		if (tracker != nullptr && tracker->IsOpen())
			title = window->KeyMenuBar()->ItemAt(tracker->OpenIndex())->Label();
	});
	return title;
}

std::string MenuDriver::SelectedLabel(BWindow* window) const
{
	std::string label;
	fDriver.RunOnWindow(window, [&] {
		MenuTracker* tracker = TrackerOf(window);
		// An open menu may have nothing selected; the index is negative then and must not reach
		// ItemAt().
		if (tracker != nullptr && tracker->IsOpen() && tracker->SelectedIndex() >= 0)
			label = tracker->OpenMenu()->ItemAt(tracker->SelectedIndex())->Label();
	});
	return label;
}

// True means that the title was found and the input sent, not that the menu is open; OpenTitle()
// tells that.
bool MenuDriver::OpenMenu(BWindow* window, const std::string& title)
{
	BRect frame = TitleFrame(window, title);
	if (!frame.IsValid())
		return false;
	BPoint at = Centre(frame);
	fDriver.MoveMouse(window, at.x, at.y);
	fDriver.Click(window, at.x, at.y);
	return true;
}

// Chooses in one drag: press on the title, move to the item with the button down, release there.
bool MenuDriver::ChooseItem(BWindow* window, const std::string& title, const std::string& label)
{
	BRect titleFrame = TitleFrame(window, title);
	// Both frames are asked for before any input, so that an unknown label does not leave the menu
	// open with the button held.
	BRect itemFrame = ItemFrame(window, title, label);
	if (!titleFrame.IsValid() || !itemFrame.IsValid())
		return false;
	BPoint from = Centre(titleFrame);
	BPoint to = Centre(itemFrame);
	fDriver.MoveMouse(window, from.x, from.y);
	fDriver.MouseDown(window, from.x, from.y);
	fDriver.MoveMouse(window, to.x, to.y);
	fDriver.MouseUp(window, to.x, to.y);
	return true;
}

// For a menu that is already open, for instance after OpenMenu(). A valid frame is no sign of
// that, as ChooseItem() takes the same frame before it presses.
bool MenuDriver::ClickItem(BWindow* window, const std::string& title, const std::string& label)
{
	BRect itemFrame = ItemFrame(window, title, label);
	if (!itemFrame.IsValid())
		return false;
	BPoint at = Centre(itemFrame);
	fDriver.MoveMouse(window, at.x, at.y);
	fDriver.Click(window, at.x, at.y);
	return true;
}

// The command key is added here; modifiers holds only what comes on top, such as Shift.
void MenuDriver::PressShortcut(BWindow* window, char key, uint32 modifiers)
{
	fDriver.PressKey(window, std::string(1, key), B_COMMAND_KEY | modifiers);
}

// Polls in real time, as the alert comes up on another thread while the stepped clock stands
// still.
BAlert* MenuDriver::FindAlert(bigtime_t timeout) const
{
	bigtime_t deadline = system_time() + timeout;
	while (true) {
		for (BWindow* window : fDriver.Windows()) {
			if (BAlert* alert = dynamic_cast<BAlert*>(window)) {
				// Shown comes before the window that asked is held in Go(): the test may
				// only go on once it is.
				fDriver.WaitIdle();
				return alert;
			}
		}
		// Tested after the look, so that a timeout of 0 still looks once.
		if (system_time() >= deadline)
			return nullptr;
		snooze(2000);
	}
}

// Waits until no alert at all is shown: with two open, closing one is not enough.
bool MenuDriver::WaitForAlertToClose(bigtime_t timeout) const
{
	bigtime_t deadline = system_time() + timeout;
	while (true) {
		bool open = false;
		for (BWindow* window : fDriver.Windows())
			open = open || dynamic_cast<BAlert*>(window) != nullptr;
		if (!open)
			return true;
		if (system_time() >= deadline)
			return false;
		snooze(2000);
	}
}

// Read on the alert's own thread. If the alert is gone before that, the content comes back empty.
AlertContent MenuDriver::ReadAlert(BAlert* alert) const
{
	AlertContent content;
	fDriver.RunOnWindow(alert, [&] {
		content.title = alert->Title();
		content.text = alert->Text();
		for (int32 i = 0; i < alert->CountButtons(); i++)
			content.buttons.push_back(alert->ButtonLabel(i));
		content.lines = DataOf(alert).lines;
	});
	return content;
}

BRect MenuDriver::ButtonFrame(BAlert* alert, int32 index) const
{
	BRect frame;
	fDriver.RunOnWindow(alert, [&] {
		const AlertData& data = DataOf(alert);
		// An index outside the buttons leaves the frame invalid.
		if (index >= 0 && index < int32(data.buttons.size()))
			frame = data.buttons[size_t(index)].frame;
	});
	return frame;
}

// index counts from 0 and must name a button the alert has, as the frame is used without a test.
void MenuDriver::ClickButton(BAlert* alert, int32 index)
{
	BPoint at = Centre(ButtonFrame(alert, index));
	fDriver.MoveMouse(alert, at.x, at.y);
	fDriver.Click(alert, at.x, at.y);
}

// If the key press closes the alert, the key release that follows finds no registered window and
// is dropped.
void MenuDriver::PressAlertKey(BAlert* alert, const std::string& bytes)
{
	fDriver.PressKey(alert, bytes);
}

}  // namespace testing
}  // namespace kit
