// A menu: a column of items (or the row of a menu bar), opened over the window.
#ifndef _MENU_H
#define _MENU_H

#include <InterfaceDefs.h>
#include <View.h>

class BMenuItem;

namespace kit {
struct Inside;
struct MenuData;
}  // namespace kit

class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BMenu();

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	// Adds a submenu; in a menu bar this is how a menu gets its title.
	bool AddItem(BMenu* menu);
	bool AddSeparatorItem();

	int32 CountItems() const;
	BMenuItem* ItemAt(int32 index) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* Superitem() const;
	menu_layout Layout() const;

	void SetEnabled(bool enabled);
	bool IsEnabled() const;

	virtual void Draw(BRect updateRect);

protected:
	// For BMenuBar: a menu that is also a view of the window.
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
		bool resizeToFit);

private:
	friend struct kit::Inside;
	kit::MenuData& Data() const;
	kit::MenuData* fData;
};

#endif
