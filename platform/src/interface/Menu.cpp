// A menu: a column of items (or the row of a menu bar), opened over the window.
#include <Menu.h>

#include "interface/Inside.h"
#include "interface/MenuData.h"
#include "interface/MenuLook.h"
#include "interface/MenuTracker.h"
#include "interface/WindowPort.h"

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <cstring>

// Starts with an empty frame and with resizeToFit left false.
BMenu::BMenu(const char* name, menu_layout layout)
	: BView(BRect(0, 0, 0, 0), name, B_FOLLOW_NONE, B_WILL_DRAW), fData(new kit::MenuData)
{
	fData->layout = layout;
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
	bool resizeToFit)
	: BView(frame, name, resizingMode, flags), fData(new kit::MenuData)
{
	fData->layout = layout;
	fData->resizeToFit = resizeToFit;
}

// The menu owns its items. Each one's fSuper is cleared before the delete, so that a dying item no
// longer points at the menu whose list is being walked.
BMenu::~BMenu()
{
	for (BMenuItem* item : fData->items) {
		item->fSuper = nullptr;
		delete item;
	}
	delete fData;
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

// On true the menu owns the item; on false it stays the caller's. An index equal to CountItems()
// appends. An item already in a menu is refused, since two owners would both delete it.
bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	if (item == nullptr || item->fSuper != nullptr || index < 0 || index > CountItems())
		return false;
	fData->items.insert(fData->items.begin() + index, item);
	item->fSuper = this;
	// A bar on the screen shows its new title at once.
	if (Window() != nullptr)
		Invalidate();
	return true;
}

// Wraps the menu in a new item that this menu then owns. A menu that already has a superitem is
// refused, so it hangs in one place only.
bool BMenu::AddItem(BMenu* menu)
{
	if (menu == nullptr || menu->Superitem() != nullptr)
		return false;
	BMenuItem* item = new BMenuItem(menu);
	if (!AddItem(item)) {
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	BMenuItem* item = new BSeparatorItem;
	if (!AddItem(item)) {
		delete item;
		return false;
	}
	return true;
}

int32 BMenu::CountItems() const
{
	return int32(fData->items.size());
}

// Gives null for an index out of range; the item still belongs to the menu.
BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fData->items[size_t(index)];
}

// Searches the submenus too, depth-first, as the platform does.
BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	for (BMenuItem* item : fData->items) {
		// Separators are ruled out before the label is compared. An item's submenu is searched
		// before the next item, so an "Open" inside the first submenu is found ahead of a later
		// "Open" at this level.
		if (!item->IsSeparator() && strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fData->items) {
		// The message is checked first, so an item without one does not match whatever its
		// Command() returns.
		if (item->Message() != nullptr && item->Command() == command)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return nullptr;
}

// Null when no item holds this menu as its submenu.
BMenuItem* BMenu::Superitem() const
{
	return fData->superitem;
}

menu_layout BMenu::Layout() const
{
	return fData->layout;
}

// Setting the current state again does nothing. Disabling a bar also closes what its tracker has
// open; other menus have no tracker, hence the null check.
void BMenu::SetEnabled(bool enabled)
{
	if (fData->enabled == enabled)
		return;
	fData->enabled = enabled;
	if (!enabled && fData->tracker != nullptr)
		fData->tracker->Close();
	if (Window() != nullptr)
		Invalidate();
	// Invalidate() reaches the menu only where it is itself a view; this call covers it being
	// shown elsewhere, such as in an open menu.
	kit::MenuChanged(this);
}

bool BMenu::IsEnabled() const
{
	return fData->enabled;
}

// Only a menu that is itself a view of a window draws here; an open menu draws on its own
// surface (see MenuTracker).
void BMenu::Draw(BRect updateRect)
{
	(void)updateRect;
	BWindow* window = Window();
	if (window == nullptr)
		return;
	BRect bounds = Bounds();
	kit::PortOf(window).Picture().Paint(kit::StateOf(this), [&](const kit::Canvas& canvas) {
		if (fData->layout == B_ITEMS_IN_ROW) {
			// Without a tracker there is no title to highlight, which -1 stands for. The column
			// below also passes -1, so a column drawn as a view shows no highlight.
			int32 highlighted = fData->tracker != nullptr ? fData->tracker->Highlighted() : -1;
			kit::MenuLook::PaintBar(
				canvas, *this, bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1, highlighted);
		} else {
			kit::MenuLook::Column column =
				kit::MenuLook::LayoutColumn(*this, bounds.IntegerWidth() + 1);
			kit::MenuLook::PaintColumn(canvas, *this, column, -1);
		}
		return canvas.clip;
	});
}

kit::MenuData& BMenu::Data() const
{
	return *fData;
}
