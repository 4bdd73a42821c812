// Opens, tracks and closes a menu bar's menus, and answers its shortcuts.
#include "interface/MenuTracker.h"

#include "interface/Inside.h"
#include "interface/MenuData.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

// Beyond the command key, these must match exactly; the lock keys never count.
constexpr uint32 kShortcutModifiers = B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_MENU_KEY;

// Folds only a to z and leaves other bytes alone, independent of the locale.
unsigned char UpperAscii(char c)
{
	unsigned char u = static_cast<unsigned char>(c);
	if (u >= 'a' && u <= 'z')
		u = static_cast<unsigned char>(u - 'a' + 'A');
	return u;
}

// The first match in menu order wins. An item with a submenu is searched through, and its own
// shortcut is not considered. A match that can't be chosen doesn't end the search, so a later item
// with the same shortcut may still answer.
BMenuItem* FindShortcutIn(const BMenu& menu, unsigned char key, uint32 modifiers)
{
	for (BMenuItem* item : DataOf(&menu).items) {
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = FindShortcutIn(*item->Submenu(), key, modifiers))
				return found;
			continue;
		}
		uint32 itemModifiers = 0;
		char shortcut = item->Shortcut(&itemModifiers);
		if (shortcut == 0 || UpperAscii(shortcut) != key)
			continue;
		// Both sides are masked, so Caps Lock makes no difference, but an item set to Shift+S
		// doesn't answer a plain S, nor the reverse.
		if ((itemModifiers & kShortcutModifiers) != (modifiers & kShortcutModifiers))
			continue;
		if (MenuLook::IsChoosable(item))
			return item;
	}
	return nullptr;
}

}  // namespace

MenuTracker::MenuTracker(BMenuBar* bar) : fBar(bar)
{
	// The overlay points at this member. Later surfaces are assigned into it, so the address stays
	// good as long as the tracker itself stays where it is.
	fOverlay.surface = &fSurface;
}

// The bar detaches the tracker while its window still lives; the port is not touched here.
MenuTracker::~MenuTracker() = default;

void MenuTracker::Attach(WindowPort* port)
{
	// Attaching again to the same port must not add the filter twice. A null port amounts to
	// Detach().
	if (fPort == port)
		return;
	Detach();
	fPort = port;
	if (fPort != nullptr)
		fPort->AddInputFilter(this);
}

void MenuTracker::Detach()
{
	if (fPort == nullptr)
		return;
	// Close() needs the port to release the pulses and take the overlay down, so it runs before
	// the port is forgotten. It may also set fSwallowRelease, which is why the flags are cleared
	// last.
	Close();
	fPort->RemoveInputFilter(this);
	fPort = nullptr;
	fButtonDown = false;
	fSwallowRelease = false;
}

BMenu* MenuTracker::OpenMenu() const
{
	if (fOpen < 0)
		return nullptr;
	return fBar->ItemAt(fOpen)->Submenu();
}

// True means the message is used up here and goes no further. The tests are ordered: command keys
// first, then F10, which works with the menus closed too, then the keys of an open menu.
bool MenuTracker::FilterInput(const BMessage& message)
{
	switch (message.what) {
		case B_KEY_DOWN:
			// A command key is the menus' in every case: matched or not, the views never
			// see it.
			if ((InputModifiers(message) & B_COMMAND_KEY) != 0)
				return _HandleShortcut(message);
			if (_HandleMenuKey(message))
				return true;
			return IsOpen() ? _HandleKey(message) : false;
		// While a menu is open the key presses are kept from the views, so the releases are too.
		case B_KEY_UP: return IsOpen();
		case B_MOUSE_MOVED:
		case B_MOUSE_DOWN:
		case B_MOUSE_UP: return _HandleMouse(message);
		case B_WINDOW_ACTIVATED: {
			// A message without the field counts as an activation and leaves the menu open.
			bool active = true;
			message.FindBool("active", &active);
			if (!active)
				Close();
			return false;
		}
	}
	return false;
}

BMenuItem* MenuTracker::FindShortcut(
	const BMenu& bar, const char* bytes, int32 numBytes, uint32 modifiers)
{
	if ((modifiers & B_COMMAND_KEY) == 0 || bytes == nullptr || numBytes != 1)
		return nullptr;
	// Only a single printable ASCII byte, 0x20 to 0x7e, can be a shortcut; longer UTF-8 sequences
	// were turned away by the length test above.
	unsigned char key = UpperAscii(bytes[0]);
	if (key < 0x20 || key >= 0x7f)
		return nullptr;
	return FindShortcutIn(bar, key, modifiers);
}

bool MenuTracker::_HandleShortcut(const BMessage& message)
{
	BWindow* window = fBar->Window();
	// With two bars in a window only the key menu bar answers; the routing still keeps the
	// key from the views.
	if (window == nullptr || window->KeyMenuBar() != fBar)
		return false;
	// With the menus closed, the search is wrapped in its own MenusBeginning()/MenusEnded() pair,
	// so items the window enables or disables in the hook are judged in their new state. With a
	// menu open, Open() has already made the first call and Close() makes the second.
	bool wasOpen = IsOpen();
	if (!wasOpen)
		window->MenusBeginning();
	const char* bytes = InputBytes(message);
	BMenuItem* item = FindShortcut(*fBar, bytes, int32(strlen(bytes)), InputModifiers(message));
	if (!wasOpen)
		window->MenusEnded();
	else if (item != nullptr)
		Close();
	if (item != nullptr)
		_Invoke(item);
	// Used up even without a match; in that case an open menu stays open.
	return true;
}

// F10, as on Linux desktops, opens the key menu bar's first menu with its first item
// highlighted, and closes an open menu again.
bool MenuTracker::_HandleMenuKey(const BMessage& message)
{
	// The function keys share one byte, so the key code has to tell F10 from the rest.
	const char* bytes = InputBytes(message);
	if (strlen(bytes) != 1 || bytes[0] != B_FUNCTION_KEY || InputKey(message) != B_F10_KEY)
		return false;
	BWindow* window = fBar->Window();
	if (window == nullptr || window->KeyMenuBar() != fBar)
		return false;
	if (IsOpen()) {
		Close();
		return true;
	}
	// Stepping on from -1 tries title 0 first; the result is still -1 when no title can open, and
	// F10 then goes on to the views.
	int32 first = _StepTitle(-1, 1);
	if (first < 0 || !_CanOpen(first))
		return false;
	Open(first, true);
	return true;
}

// Runs only while a menu is open and reports each key as used, so typing doesn't reach the views
// behind the menu.
bool MenuTracker::_HandleKey(const BMessage& message)
{
	const char* bytes = InputBytes(message);
	if (bytes[0] == '\0')
		return true;
	switch (static_cast<unsigned char>(bytes[0])) {
		case B_UP_ARROW: _Select(_StepItem(fSelected, -1)); break;
		case B_DOWN_ARROW: _Select(_StepItem(fSelected, 1)); break;
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW: {
			int32 step = bytes[0] == B_LEFT_ARROW ? -1 : 1;
			// Comes back as fOpen when no other title can open, and the menu is then left as it
			// is.
			int32 title = _StepTitle(fOpen, step);
			if (title >= 0 && title != fOpen)
				Open(title, true);
			break;
		}
		case B_ENTER:
		case B_SPACE: {
			BMenu* menu = OpenMenu();
			if (fSelected >= 0 && menu != nullptr) {
				// The item is fetched before Close(), which resets both indices needed to find it.
				// Closing first also means MenusEnded() comes before the item's message is posted.
				BMenuItem* item = menu->ItemAt(fSelected);
				if (MenuLook::IsChoosable(item)) {
					Close();
					_Invoke(item);
				}
			}
			break;
		}
		case B_ESCAPE: Close(); break;
		default: break;
	}
	return true;
}

bool MenuTracker::_HandleMouse(const BMessage& message)
{
	BPoint where = InputWhere(message);
	float x = where.x;
	float y = where.y;

	if (!IsOpen()) {
		// Close() sets fSwallowRelease when the button was still down, so the second half of that
		// click ends here instead of reaching a view as a release without a press.
		if (message.what == B_MOUSE_UP && fSwallowRelease) {
			fSwallowRelease = false;
			return true;
		}
		if (message.what != B_MOUSE_DOWN)
			return false;
		int32 title = _TitleAt(x, y);
		if (title < 0 || !_CanOpen(title))
			return false;
		fSwallowRelease = false;
		// Set before Open(), so that a menu closed during this press knows a release is still to
		// come.
		fButtonDown = true;
		Open(title, false);
		return true;
	}

	int32 title = _TitleAt(x, y);
	switch (message.what) {
		case B_MOUSE_MOVED: {
			// Sliding onto another title switches menus with or without the button held.
			if (title >= 0 && title != fOpen && _CanOpen(title)) {
				Open(title, false);
				return true;
			}
			// On a choosable item the highlight follows the pointer; on a separator, a disabled
			// item or the border it goes. Outside the menu (-2) it goes only while the button is
			// held, so a selection made by keyboard survives stray movement.
			int32 item = _ItemAt(x, y);
			if (item >= 0)
				_Select(MenuLook::IsChoosable(OpenMenu()->ItemAt(item)) ? item : -1);
			else if (item == -1 || fButtonDown)
				_Select(-1);
			return true;
		}
		case B_MOUSE_DOWN: {
			// Must precede the Close() calls below, which copy it into fSwallowRelease.
			fButtonDown = true;
			if (title == fOpen) {
				// Pressing the open menu's title again puts it away.
				Close();
				return true;
			}
			if (title >= 0 && _CanOpen(title)) {
				Open(title, false);
				return true;
			}
			int32 item = _ItemAt(x, y);
			// A press outside only puts the menu away; it is used up, so what lies beneath isn't
			// clicked by it.
			if (item == -2) {
				Close();
				return true;
			}
			_Select(item >= 0 && MenuLook::IsChoosable(OpenMenu()->ItemAt(item)) ? item : -1);
			return true;
		}
		case B_MOUSE_UP: {
			// Cleared before any Close() below: this is the release itself, and no later one
			// should be swallowed.
			fButtonDown = false;
			if (title == fOpen) {
				// A plain click on a title leaves its menu open until the next click.
				return true;
			}
			int32 item = _ItemAt(x, y);
			if (item >= 0) {
				// Fetched while the menu is open, since OpenMenu() is null after Close().
				BMenuItem* chosen = OpenMenu()->ItemAt(item);
				if (MenuLook::IsChoosable(chosen)) {
					Close();
					_Invoke(chosen);
					return true;
				}
			}
			if (item >= -1) {
				// Released on a separator or a disabled item: nothing to choose, and the
				// menu stays for another try.
				_Select(-1);
				return true;
			}
			Close();
			return true;
		}
		default: return true;
	}
}

// Opens a menu from the closed state or switches from one title to another. The window hook, the
// pulse hold and the adding of the overlay belong to the first opening; a switch keeps them and
// replaces only the contents, so one Close() undoes it all.
void MenuTracker::Open(int32 title, bool selectFirst)
{
	if (fPort == nullptr)
		return;
	BWindow* window = fBar->Window();
	bool opening = fOpen < 0;
	if (opening && window != nullptr)
		window->MenusBeginning();
	// Tested after MenusBeginning(), where the window may have enabled or disabled this very menu.
	// If it can't open, MenusEnded() keeps the pair balanced.
	if (!_CanOpen(title)) {
		if (opening && window != nullptr)
			window->MenusEnded();
		return;
	}
	// The window stands still under an open menu, as under an alert: no pulses until it
	// closes.
	if (opening)
		fPort->HoldPulses(true);
	// Set before the rest, because OpenMenu(), _StepItem() and both paint methods read it.
	fOpen = title;
	BMenu* menu = OpenMenu();
	BRect titleFrame = TitleFrame(title);
	// Frames include their right edge, hence the + 1: a title from 0 to 46 asks for at least 47
	// pixels.
	fColumn = MenuLook::LayoutColumn(*menu, titleFrame.IntegerWidth() + 1);
	fSelected = selectFirst ? _StepItem(-1, 1) : -1;
	// At the window's scale, like the frame it is composed into.
	const int32 scale = fPort != nullptr ? fPort->Scale() : 1;
	// The surface is in scaled pixels while the layout and the overlay's position are not: a 145
	// by 46 menu at scale 2 gets a 290 by 92 surface.
	fSurface = Surface(fColumn.width * scale, fColumn.height * scale, MenuLook::kFace);
	BPoint origin = _MenuOrigin(title, fColumn);
	fOverlay.surface = &fSurface;
	fOverlay.x = int32_t(origin.x);
	fOverlay.y = int32_t(origin.y);
	_PaintMenu();
	if (!fOverlayShown) {
		fPort->AddOverlay(&fOverlay);
		fOverlayShown = true;
	} else {
		fPort->DamageOverlay(&fOverlay);
	}
	_PaintBar();
}

void MenuTracker::Refresh()
{
	if (fPort == nullptr)
		return;
	if (fOpen >= 0) {
		// The open menu itself may have been disabled; Close() then repaints the bar too.
		if (!_CanOpen(fOpen)) {
			Close();
			return;
		}
		// Laid out again: a label may have changed its width.
		BMenu* menu = OpenMenu();
		fColumn = MenuLook::LayoutColumn(*menu, TitleFrame(fOpen).IntegerWidth() + 1);
		// The index is checked against the count first, as the menu may have become shorter.
		if (fSelected >= menu->CountItems() || !MenuLook::IsChoosable(menu->ItemAt(fSelected)))
			fSelected = -1;
		fSurface = Surface(
			fColumn.width * fPort->Scale(), fColumn.height * fPort->Scale(), MenuLook::kFace);
		BPoint origin = _MenuOrigin(fOpen, fColumn);
		fOverlay.x = int32_t(origin.x);
		fOverlay.y = int32_t(origin.y);
		_PaintMenu();
		if (fOverlayShown)
			fPort->DamageOverlay(&fOverlay);
	}
	_PaintBar();
}

void MenuTracker::Close()
{
	if (fOpen < 0)
		return;
	// Reset before any outside call, so a change the window makes in MenusEnded() finds the menu
	// closed, and a nested Close() returns at once.
	fOpen = -1;
	fSelected = -1;
	// Read before fButtonDown is cleared: a close while the button is down leaves a release to
	// swallow, one by keyboard with the button up does not.
	fSwallowRelease = fButtonDown;
	fButtonDown = false;
	if (fPort == nullptr)
		return;
	fPort->HoldPulses(false);
	if (fOverlayShown) {
		fPort->RemoveOverlay(&fOverlay);
		fOverlayShown = false;
	}
	// Painted after fOpen is reset, so no title is highlighted.
	_PaintBar();
	if (BWindow* window = fBar->Window())
		window->MenusEnded();
}

BRect MenuTracker::TitleFrame(int32 title) const
{
	std::vector<MenuLook::Title> titles = MenuLook::BarTitles(*fBar);
	if (title < 0 || title >= int32(titles.size()))
		return BRect();
	BRect bar = fBar->Frame();
	return BRect(bar.left + float(titles[title].left), bar.top,
		bar.left + float(titles[title].right), bar.bottom);
}

// For the open title the stored column is used, so hit tests match what was painted; another title
// is laid out on the spot.
BRect MenuTracker::MenuFrame(int32 title) const
{
	if (title < 0 || title >= fBar->CountItems() || fBar->ItemAt(title)->Submenu() == nullptr)
		return BRect();
	MenuLook::Column column = title == fOpen
		? fColumn
		: MenuLook::LayoutColumn(
			*fBar->ItemAt(title)->Submenu(), TitleFrame(title).IntegerWidth() + 1);
	BPoint origin = _MenuOrigin(title, column);
	return BRect(origin.x, origin.y, origin.x + float(column.width - 1),
		origin.y + float(column.height - 1));
}

BRect MenuTracker::ItemFrame(int32 title, int32 item) const
{
	BRect frame = MenuFrame(title);
	if (!frame.IsValid())
		return BRect();
	BMenu* menu = fBar->ItemAt(title)->Submenu();
	MenuLook::Column column = title == fOpen
		? fColumn
		: MenuLook::LayoutColumn(*menu, TitleFrame(title).IntegerWidth() + 1);
	if (item < 0 || item >= int32(column.tops.size()))
		return BRect();
	// Leaves out the border on both sides. With the menu's top at 20, an item on rows 2 to 18 has
	// its frame from 22 to 38.
	return BRect(frame.left + 1, frame.top + float(column.tops[item]), frame.right - 1,
		frame.top + float(column.bottoms[item]));
}

int32 MenuTracker::_TitleAt(float x, float y) const
{
	BRect bar = fBar->Frame();
	if (!bar.Contains(BPoint(x, y)))
		return -1;
	std::vector<MenuLook::Title> titles = MenuLook::BarTitles(*fBar);
	for (size_t i = 0; i < titles.size(); i++) {
		// A separator in the bar takes up space but is no title, so a point on it finds none.
		if (fBar->ItemAt(int32(i))->IsSeparator())
			continue;
		if (x >= bar.left + float(titles[i].left) && x <= bar.left + float(titles[i].right))
			return int32(i);
	}
	return -1;
}

int32 MenuTracker::_ItemAt(float x, float y) const
{
	if (fOpen < 0)
		return -2;
	BRect frame = MenuFrame(fOpen);
	if (!frame.Contains(BPoint(x, y)))
		return -2;
	float local = y - frame.top;
	// Separators have rows and are found like items, so callers must still ask IsChoosable(); -1
	// is left for the border and the inset.
	for (size_t i = 0; i < fColumn.tops.size(); i++) {
		if (local >= float(fColumn.tops[i]) && local <= float(fColumn.bottoms[i]))
			return int32(i);
	}
	return -1;
}

bool MenuTracker::_CanOpen(int32 title) const
{
	if (title < 0 || title >= fBar->CountItems() || !fBar->IsEnabled())
		return false;
	BMenuItem* item = fBar->ItemAt(title);
	// An entry without a submenu can't open, so a press on it while the menus are closed is passed
	// on.
	return item->Submenu() != nullptr && item->IsEnabled() && item->Submenu()->IsEnabled();
}

int32 MenuTracker::_StepItem(int32 from, int32 step) const
{
	BMenu* menu = OpenMenu();
	if (menu == nullptr)
		return -1;
	int32 count = menu->CountItems();
	if (count == 0)
		return from;
	int32 index = from;
	// With nothing selected, Down must land on the first item and Up on the last. With 5 items
	// Down starts at 4, and (4 + 1 + 5) % 5 = 0; Up starts at 0, and (0 - 1 + 5) % 5 = 4.
	if (index < 0)
		index = step > 0 ? count - 1 : 0;
	// At most one full round, so it ends even when nothing can be chosen, and the selection then
	// stays where it was.
	for (int32 tries = 0; tries < count; tries++) {
		index = (index + step + count) % count;
		if (MenuLook::IsChoosable(menu->ItemAt(index)))
			return index;
	}
	return from;
}

int32 MenuTracker::_StepTitle(int32 from, int32 step) const
{
	int32 count = fBar->CountItems();
	int32 index = from;
	for (int32 tries = 0; tries < count; tries++) {
		// Adding count keeps the remainder from going negative when stepping left from title 0.
		// With an empty bar the loop never runs, so there is no division by zero.
		index = (index + step + count) % count;
		if (_CanOpen(index))
			return index;
	}
	return from;
}

void MenuTracker::_Select(int32 item)
{
	// Mouse moves within one item come in numbers; only a change of selection is worth a repaint.
	if (item == fSelected)
		return;
	fSelected = item;
	_PaintMenu();
	if (fPort != nullptr)
		fPort->DamageOverlay(&fOverlay);
}

void MenuTracker::_Invoke(BMenuItem* item)
{
	BMessage* message = item->Message();
	BWindow* window = fBar->Window();
	if (message == nullptr || window == nullptr)
		return;
	// The item keeps its own message clean for the next choice; added to the original, these
	// fields would pile up with each use.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddInt32("index", item->Menu() != nullptr ? DataOf(item->Menu()).IndexOf(item) : -1);
	copy.AddPointer("source", item);
	window->PostMessage(&copy);
}

// Draws into the tracker's surface only. The surface must already fit fColumn, and the caller must
// damage the overlay for the result to show.
void MenuTracker::_PaintMenu()
{
	BMenu* menu = OpenMenu();
	if (menu == nullptr)
		return;
	Canvas canvas{&fSurface, 0, 0, fSurface.Bounds(), fPort != nullptr ? fPort->Scale() : 1};
	MenuLook::PaintColumn(canvas, *menu, fColumn, fSelected);
}

// Paints straight into the window's frame buffer through the bar's canvas and then marks that area
// as damaged, so a highlight changes without waiting for the bar to be redrawn as a view.
void MenuTracker::_PaintBar()
{
	if (fPort == nullptr || fBar->Window() == nullptr)
		return;
	BRect bounds = fBar->Bounds();
	Canvas canvas = fPort->CanvasFor(fBar);
	MenuLook::PaintBar(
		canvas, *fBar, bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1, Highlighted());
	fPort->AddDamage(canvas.clip);
}

BPoint MenuTracker::_MenuOrigin(int32 title, const MenuLook::Column& column) const
{
	BRect titleFrame = TitleFrame(title);
	BRect bar = fBar->Frame();
	float x = titleFrame.left;
	if (fPort != nullptr) {
		// Kept inside the window where it fits, since it cannot draw beyond it.
		float windowWidth = float(fPort->FrameBuffer().Width() / fPort->Scale());
		// Both widths are unscaled here. In a window 300 wide, a menu 80 wide under a title at 250
		// moves left to 220; one wider than the window starts at 0.
		if (x + float(column.width) > windowWidth)
			x = std::max(0.0f, windowWidth - float(column.width));
	}
	return BPoint(x, bar.bottom + 1);
}

}  // namespace kit
