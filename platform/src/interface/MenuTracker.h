// Opens, tracks and closes a menu bar's menus, and answers its shortcuts.
//
// It is the bar's InputFilter on the window's thread, driven by the window's own input
// events, so the window goes on handling its other messages while a menu is open; nothing
// here blocks. Its pulses wait while a menu is open, as they do under an alert (one that fell
// due comes when the menu closes), so that what they move stands still under the menu. An open menu is an Overlay of the window: its pixels are
// composed over the frame buffer when a frame is presented and never touch the views', so
// closing it restores what it covered.
//
// Supports: titles in a row; press-drag-release, sticky click-to-open, sliding between
// titles; the window's MenusBeginning()/MenusEnded() around each use of the menus; F10 to
// open the first menu from the keyboard (and to close it again);
// Up/Down/Left/Right/Enter/Space/Escape in an open menu; command-key shortcuts with the menus
// open or closed; disabled items and menus, greyed, also when they change while open;
// separators.
// Not yet: submenus inside a column (they show, but do not open), trigger letters,
// marked (radio) items.
#ifndef KIT_INTERFACE_MENU_TRACKER_H
#define KIT_INTERFACE_MENU_TRACKER_H

#include "interface/MenuLook.h"
#include "interface/WindowPort.h"
#include "render/Surface.h"

#include <Rect.h>

class BMenu;
class BMenuBar;
class BMenuItem;

namespace kit {

class MenuTracker : public InputFilter {
public:
	explicit MenuTracker(BMenuBar* bar);
	~MenuTracker() override;

	// Installs the filter on the bar's window; Detach() closes any menu and removes it.
	void Attach(WindowPort* port);
	void Detach();

	bool FilterInput(const BMessage& message) override;

	// The item of the bar's menus (searched depth-first) whose shortcut this key is, if any
	// can be chosen now. The command key must be held; beyond it, Shift, Control, Option and
	// Menu must match the item's modifiers exactly; the letter matches in either case.
	static BMenuItem* FindShortcut(
		const BMenu& bar, const char* bytes, int32 numBytes, uint32 modifiers);

	bool IsOpen() const { return fOpen >= 0; }
	int32 OpenIndex() const { return fOpen; }
	int32 SelectedIndex() const { return fSelected; }
	BMenu* OpenMenu() const;

	// Where things are, in the window's coordinates. An item's frame is where it shows (or
	// would show) when the menu of that title is open. Invalid when there is none.
	BRect TitleFrame(int32 title) const;
	BRect MenuFrame(int32 title) const;
	BRect ItemFrame(int32 title, int32 item) const;

	// The title to show highlighted in the bar, or -1.
	int32 Highlighted() const { return fOpen; }

	void Open(int32 title, bool selectFirst);
	void Close();
	// An item or menu of the bar has changed (enabled, label): the bar and any open menu
	// show it at once, and a highlight on what can no longer be chosen goes.
	void Refresh();

private:
	bool _HandleMouse(const BMessage& message);
	bool _HandleKey(const BMessage& message);
	bool _HandleShortcut(const BMessage& message);
	bool _HandleMenuKey(const BMessage& message);

	int32 _TitleAt(float x, float y) const;
	// The item under the point in the open menu, -1 when inside it but on no item, -2 when
	// outside it.
	int32 _ItemAt(float x, float y) const;
	bool _CanOpen(int32 title) const;
	int32 _StepItem(int32 from, int32 step) const;
	int32 _StepTitle(int32 from, int32 step) const;
	void _Select(int32 item);
	void _Invoke(BMenuItem* item);
	void _PaintMenu();
	void _PaintBar();
	BPoint _MenuOrigin(int32 title, const MenuLook::Column& column) const;

	BMenuBar* fBar;
	WindowPort* fPort = nullptr;
	int32 fOpen = -1;
	int32 fSelected = -1;
	bool fButtonDown = false;
	// The release of a press that closed the menu belongs to no one below.
	bool fSwallowRelease = false;
	MenuLook::Column fColumn;
	Surface fSurface;
	Overlay fOverlay;
	bool fOverlayShown = false;
};

}  // namespace kit

#endif
