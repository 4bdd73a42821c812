// Translation of the compositor's keys (xkbcommon's key symbols) and pointer buttons into the
// kit's bytes and flags.
#ifndef KIT_WAYLAND_WAYLAND_KEYS_H
#define KIT_WAYLAND_WAYLAND_KEYS_H

#include "display/Display.h"

#include <cstdint>
#include <string>

namespace kit {

// Which of xkbcommon's modifiers are in effect.
struct KeyModifiers {
	bool shift = false;
	bool control = false;
	bool alt = false;
	bool capsLock = false;
	bool numLock = false;
};

// Shift -> B_SHIFT_KEY; Ctrl and Alt -> B_COMMAND_KEY (Ctrl as Linux desktops expect, Alt where
// the platform keeps its Command key); the locks -> B_CAPS_LOCK, B_NUM_LOCK. The same as on X11.
uint32 TranslateKeyModifiers(const KeyModifiers& modifiers);

// A key press or release: keysym is the key's symbol at the current level, text what xkbcommon
// types for it (UTF-8, empty for none). Keys with a byte of their own (Return, arrows, function
// keys...) come from the table; with the command key held, a printable key gives its lower-case
// character, as no text is typed then; a release gives the same bytes as that. Returns the
// events to deliver in order: usually one, none for a modifier or a key that types nothing,
// one per character when an input method types several.
int32 TranslateKeySym(uint32_t keysym, const std::string& text, const KeyModifiers& modifiers,
	bool press, InputEvent* events, int32 capacity);

// Linux's BTN_LEFT, BTN_RIGHT, BTN_MIDDLE -> B_PRIMARY_MOUSE_BUTTON...; 0 for other buttons.
uint32 TranslateLinuxButton(uint32_t button);

}  // namespace kit

#endif
