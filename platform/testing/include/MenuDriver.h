// Drives a window's menu bar and its alerts from a test, through the headless display's
// real pointer and key input: open a menu, choose an item, press a shortcut, read and answer
// an alert.
#ifndef KIT_TESTING_MENU_DRIVER_H
#define KIT_TESTING_MENU_DRIVER_H

#include <Rect.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

class BAlert;
class BWindow;

namespace kit {
namespace testing {

class HeadlessDriver;

// What an open alert shows.
struct AlertContent {
	std::string title;
	std::string text;
	std::vector<std::string> buttons;
	std::vector<std::string> lines;  // the text as wrapped on the screen
};

class MenuDriver {
public:
	explicit MenuDriver(HeadlessDriver& driver);

	// Where a title of the window's key menu bar is, and where an item of its menu shows when
	// open, in the window's content coordinates; invalid when there is no such title or item.
	BRect TitleFrame(BWindow* window, const std::string& title) const;
	BRect MenuFrame(BWindow* window, const std::string& title) const;
	BRect ItemFrame(BWindow* window, const std::string& title, const std::string& label) const;
	// By position in the menu, separators included.
	BRect ItemFrameAt(BWindow* window, const std::string& title, int32 index) const;

	// The title of the open menu, empty when none; the label of its highlighted item, empty
	// when none.
	std::string OpenTitle(BWindow* window) const;
	std::string SelectedLabel(BWindow* window) const;

	// Clicks the title: its menu opens and stays open. False if there is no such title.
	bool OpenMenu(BWindow* window, const std::string& title);
	// Presses the title, moves onto the item and releases there. False if either is missing.
	bool ChooseItem(BWindow* window, const std::string& title, const std::string& label);
	// With the menu already open: clicks the item.
	bool ClickItem(BWindow* window, const std::string& title, const std::string& label);
	// The key with the command key held, plus any further modifiers.
	void PressShortcut(BWindow* window, char key, uint32 modifiers = 0);

	// The open alert, waiting a little for one to show; null if none does.
	BAlert* FindAlert(bigtime_t timeout = 2000000) const;
	AlertContent ReadAlert(BAlert* alert) const;
	// Button frames in the alert's content coordinates.
	BRect ButtonFrame(BAlert* alert, int32 index) const;
	// Presses a button with the pointer, or answers with a key ("\n", " ", "\x1b").
	void ClickButton(BAlert* alert, int32 index);
	void PressAlertKey(BAlert* alert, const std::string& bytes);
	// Waits until no alert is shown; false if one still is after the timeout.
	bool WaitForAlertToClose(bigtime_t timeout = 2000000) const;

private:
	HeadlessDriver& fDriver;
};

}  // namespace testing
}  // namespace kit

#endif
