// One entry of a menu: a label, a message to send, and a command-key shortcut.
#include <MenuItem.h>

#include "interface/Inside.h"
#include "interface/MenuData.h"
#include "interface/MenuTracker.h"

#include <Menu.h>
#include <Message.h>

#include <cstring>

namespace {

char* CopyLabel(const char* label)
{
	if (label == nullptr)
		label = "";
	size_t length = strlen(label);
	char* copy = new char[length + 1];
	memcpy(copy, label, length + 1);
	return copy;
}

}  // namespace

namespace kit {

// The bar a menu belongs to (itself, or the bar above its title) has the tracker that
// shows it; a change repaints the bar and, when that menu is open, the menu.
void MenuChanged(BMenu* menu)
{
	while (menu != nullptr) {
		if (kit::DataOf(menu).tracker != nullptr) {
			kit::DataOf(menu).tracker->Refresh();
			return;
		}
		BMenuItem* superitem = menu->Superitem();
		menu = superitem != nullptr ? superitem->Menu() : nullptr;
	}
}

}  // namespace kit

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: fLabel(CopyLabel(label)),
	  fKeyLabel(CopyLabel(nullptr)),
	  fMessage(message),
	  fSubmenu(nullptr),
	  fSuper(nullptr),
	  fShortcut(shortcut),
	  fModifiers(modifiers),
	  fEnabled(true),
	  fSeparator(false)
{}

// The item takes the menu's name as its label and owns the menu from now on.
BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: fLabel(CopyLabel(submenu != nullptr ? submenu->Name() : nullptr)),
	  fKeyLabel(CopyLabel(nullptr)),
	  fMessage(message),
	  fSubmenu(submenu),
	  fSuper(nullptr),
	  fShortcut(0),
	  fModifiers(0),
	  fEnabled(true),
	  fSeparator(false)
{
	if (fSubmenu != nullptr)
		kit::DataOf(fSubmenu).superitem = this;
}

BMenuItem::BMenuItem()
	: fLabel(CopyLabel(nullptr)),
	  fKeyLabel(CopyLabel(nullptr)),
	  fMessage(nullptr),
	  fSubmenu(nullptr),
	  fSuper(nullptr),
	  fShortcut(0),
	  fModifiers(0),
	  fEnabled(false),
	  fSeparator(true)
{}

BMenuItem::~BMenuItem()
{
	if (fSuper != nullptr) {
		kit::MenuData& data = kit::DataOf(fSuper);
		int32 index = data.IndexOf(this);
		if (index >= 0)
			data.items.erase(data.items.begin() + index);
	}
	delete fSubmenu;
	delete fMessage;
	delete[] fKeyLabel;
	delete[] fLabel;
}

const char* BMenuItem::Label() const
{
	return fLabel;
}

void BMenuItem::SetLabel(const char* label)
{
	char* copy = CopyLabel(label);
	delete[] fLabel;
	fLabel = copy;
	if (fSuper != nullptr && fSuper->Window() != nullptr)
		fSuper->Invalidate();
	kit::MenuChanged(fSuper);
}

void BMenuItem::SetKeyLabel(const char* label)
{
	char* copy = CopyLabel(label);
	delete[] fKeyLabel;
	fKeyLabel = copy;
	if (fSuper != nullptr && fSuper->Window() != nullptr)
		fSuper->Invalidate();
	kit::MenuChanged(fSuper);
}

const char* BMenuItem::KeyLabel() const
{
	return fKeyLabel;
}

BMessage* BMenuItem::Message() const
{
	return fMessage;
}

uint32 BMenuItem::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

BMenu* BMenuItem::Submenu() const
{
	return fSubmenu;
}

BMenu* BMenuItem::Menu() const
{
	return fSuper;
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	if (fSuper != nullptr && fSuper->Window() != nullptr)
		fSuper->Invalidate();
	kit::MenuChanged(fSuper);
}

bool BMenuItem::IsEnabled() const
{
	return fEnabled;
}

bool BMenuItem::IsSeparator() const
{
	return fSeparator;
}

BSeparatorItem::BSeparatorItem() : BMenuItem() {}

BSeparatorItem::~BSeparatorItem() = default;

// A separator can never be chosen.
void BSeparatorItem::SetEnabled(bool enabled)
{
	(void)enabled;
}
