// Translation of the browser's keys, modifiers and mouse buttons into the kit's bytes and flags.
#ifndef KIT_WEB_WEB_KEYS_H
#define KIT_WEB_WEB_KEYS_H

#include "display/Display.h"

namespace kit {

// The modifier keys a browser event reports. Ctrl, Alt and Cmd (Meta) all stand for the
// command key, as Ctrl and Alt do on the desktop.
struct WebModifiers {
	bool shift = false;
	bool ctrl = false;
	bool alt = false;
	bool meta = false;
};

uint32 TranslateWebModifiers(const WebModifiers& modifiers);

// The shortcuts the page leaves to the browser (reload, zoom, developer tools, tabs, full
// screen): the game has no use for them and a player expects them to work.
bool IsBrowserShortcut(const char* key, const WebModifiers& modifiers);

// Fills event->bytes, numBytes and key from a DOM KeyboardEvent's key and code; false for a
// key with no byte (a modifier, Caps Lock, a dead key). With the command key held, a letter
// gives its lower-case character, as on the desktop.
bool TranslateWebKey(const char* key, const char* code, uint32 modifiers, InputEvent* event);

// MouseEvent.button (0 main, 1 middle, 2 secondary) -> B_PRIMARY_MOUSE_BUTTON...; and
// MouseEvent.buttons (1 main, 2 secondary, 4 middle) -> the kit's set.
uint32 TranslateWebButton(int button);
uint32 TranslateWebButtons(int buttons);

}  // namespace kit

#endif
