// Translation of SDL's keys, modifiers and mouse buttons into the kit's bytes and flags.
#ifndef KIT_SDL_SDL_KEYS_H
#define KIT_SDL_SDL_KEYS_H

#include "display/Display.h"

#include <SDL_keycode.h>
#include <SDL_stdinc.h>

namespace kit {

// What a key press turns into.
enum class KeyTranslation {
	kBytes,  // the event's bytes are filled in: deliver it now
	kAwaitText,  // a printable key: its bytes come with the SDL_TEXTINPUT that follows
	kNothing,  // a modifier or a key with no byte (Caps Lock, an unmapped key)
};

// Shift -> B_SHIFT_KEY; Ctrl and Alt -> B_COMMAND_KEY (Ctrl as Linux desktops expect, Alt where
// the platform keeps its Command key); the locks -> B_CAPS_LOCK, B_NUM_LOCK.
uint32 TranslateModifiers(Uint16 sdlModifiers);

// Fills event->bytes, numBytes, key and modifiers for a key press or release. Keys that have a
// byte of their own (Return, arrows, function keys...) come from the table; with the command key
// held, a printable key gives its lower-case character from the keycode, since no text comes.
KeyTranslation TranslateKey(SDL_Keycode sym, Uint16 sdlModifiers, InputEvent* event);

// For a key release, where no text comes: the table's byte, else the key's own character.
void TranslateKeyRelease(SDL_Keycode sym, Uint16 sdlModifiers, InputEvent* event);

// Copies the first UTF-8 character of text into event->bytes and returns how many bytes of
// text it used (0 at the end or on a malformed sequence, which is then skipped whole).
int32 TakeTextCharacter(const char* text, InputEvent* event);

// SDL_BUTTON_LEFT... -> B_PRIMARY_MOUSE_BUTTON...; 0 for buttons the kit has no name for.
uint32 TranslateButton(Uint8 sdlButton);
// An SDL_BUTTON_*MASK set -> the kit's buttons.
uint32 TranslateButtonState(Uint32 sdlState);

}  // namespace kit

#endif
