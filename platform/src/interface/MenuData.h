// The inside of a BMenu: its items, its layout, and the bar's tracker once attached.
#ifndef KIT_INTERFACE_MENU_DATA_H
#define KIT_INTERFACE_MENU_DATA_H

#include <InterfaceDefs.h>

#include <memory>
#include <vector>

class BMenu;
class BMenuItem;

namespace kit {

class MenuTracker;

struct MenuData {
	std::vector<BMenuItem*> items;  // owned
	menu_layout layout = B_ITEMS_IN_COLUMN;
	bool enabled = true;
	bool resizeToFit = false;
	BMenuItem* superitem = nullptr;  // the item that holds this menu as its submenu
	// Only a menu bar has one, from AttachedToWindow() until it leaves the window.
	std::unique_ptr<MenuTracker> tracker;

	int32 IndexOf(const BMenuItem* item) const
	{
		for (size_t i = 0; i < items.size(); i++) {
			if (items[i] == item)
				return int32(i);
		}
		return -1;
	}
};

// Shows a change of the menu's items (or of the menu) wherever the menu is on the screen.
void MenuChanged(BMenu* menu);

}  // namespace kit

#endif
