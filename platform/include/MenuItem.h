// One entry of a menu: a label, a message to send, and a command-key shortcut.
#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <SupportDefs.h>

class BMenu;
class BMessage;

class BMenuItem {
public:
	// The shortcut works with the command key; modifiers name any further keys it needs.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	BMenuItem(BMenu* submenu, BMessage* message = NULL);
	virtual ~BMenuItem();

	const char* Label() const;
	void SetLabel(const char* label);
	BMessage* Message() const;
	uint32 Command() const;
	char Shortcut(uint32* modifiers = NULL) const;
	BMenu* Submenu() const;
	BMenu* Menu() const;

	// Not on the platform: a key the window answers to by itself, without the command key,
	// shown where a shortcut goes ("P"); the menu bar never matches it. A shortcut, if the
	// item has one, is shown instead.
	void SetKeyLabel(const char* label);
	const char* KeyLabel() const;

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	bool IsSeparator() const;

protected:
	friend class BMenu;
	BMenuItem();

private:
	char* fLabel;
	char* fKeyLabel;
	BMessage* fMessage;
	BMenu* fSubmenu;
	BMenu* fSuper;
	char fShortcut;
	uint32 fModifiers;
	bool fEnabled;
	bool fSeparator;
};

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	virtual ~BSeparatorItem();
	// Not on the platform: a key the window answers to by itself, without the command key,
	// shown where a shortcut goes ("P"); the menu bar never matches it. A shortcut, if the
	// item has one, is shown instead.
	void SetKeyLabel(const char* label);
	const char* KeyLabel() const;

	virtual void SetEnabled(bool enabled);
};

#endif
