// Translation of SDL's keys, modifiers and mouse buttons into the kit's bytes and flags.
#include "sdl/SdlKeys.h"

#include "support/Utf8.h"

#include <SDL_mouse.h>

#include <cstring>

namespace kit {

namespace {

struct SpecialKey {
	SDL_Keycode sym;
	char byte;
	int32 key;  // the platform's physical key code, where it has one we know
};

// The keys whose first byte is a control code of the platform. Function keys share one byte and
// are told apart by their physical code.
constexpr SpecialKey kSpecialKeys[] = {
	{SDLK_RETURN, B_RETURN, 0x47},
	{SDLK_KP_ENTER, B_ENTER, 0},
	{SDLK_SPACE, B_SPACE, 0x5e},
	{SDLK_ESCAPE, B_ESCAPE, 0x01},
	{SDLK_BACKSPACE, B_BACKSPACE, 0x1e},
	{SDLK_TAB, B_TAB, 0x26},
	{SDLK_DELETE, B_DELETE, 0x34},
	{SDLK_INSERT, B_INSERT, 0x1f},
	{SDLK_HOME, B_HOME, 0x20},
	{SDLK_END, B_END, 0x35},
	{SDLK_PAGEUP, B_PAGE_UP, 0x21},
	{SDLK_PAGEDOWN, B_PAGE_DOWN, 0x36},
	{SDLK_LEFT, B_LEFT_ARROW, 0x61},
	{SDLK_RIGHT, B_RIGHT_ARROW, 0x63},
	{SDLK_UP, B_UP_ARROW, 0x57},
	{SDLK_DOWN, B_DOWN_ARROW, 0x62},
	{SDLK_F1, B_FUNCTION_KEY, B_F1_KEY},
	{SDLK_F2, B_FUNCTION_KEY, B_F2_KEY},
	{SDLK_F3, B_FUNCTION_KEY, B_F3_KEY},
	{SDLK_F4, B_FUNCTION_KEY, B_F4_KEY},
	{SDLK_F5, B_FUNCTION_KEY, B_F5_KEY},
	{SDLK_F6, B_FUNCTION_KEY, B_F6_KEY},
	{SDLK_F7, B_FUNCTION_KEY, B_F7_KEY},
	{SDLK_F8, B_FUNCTION_KEY, B_F8_KEY},
	{SDLK_F9, B_FUNCTION_KEY, B_F9_KEY},
	{SDLK_F10, B_FUNCTION_KEY, B_F10_KEY},
	{SDLK_F11, B_FUNCTION_KEY, B_F11_KEY},
	{SDLK_F12, B_FUNCTION_KEY, B_F12_KEY},
	{SDLK_PRINTSCREEN, B_FUNCTION_KEY, B_PRINT_KEY},
	{SDLK_SCROLLLOCK, B_FUNCTION_KEY, B_SCROLL_KEY},
	{SDLK_PAUSE, B_FUNCTION_KEY, B_PAUSE_KEY},
};

// The keypad's second meanings, which it has while Num Lock is off; SDL names the key by its
// digit either way, and X then types no text for it.
constexpr SpecialKey kKeypadKeys[] = {
	{SDLK_KP_0, B_INSERT, 0},
	{SDLK_KP_PERIOD, B_DELETE, 0},
	{SDLK_KP_1, B_END, 0},
	{SDLK_KP_2, B_DOWN_ARROW, 0},
	{SDLK_KP_3, B_PAGE_DOWN, 0},
	{SDLK_KP_4, B_LEFT_ARROW, 0},
	{SDLK_KP_6, B_RIGHT_ARROW, 0},
	{SDLK_KP_7, B_HOME, 0},
	{SDLK_KP_8, B_UP_ARROW, 0},
	{SDLK_KP_9, B_PAGE_UP, 0},
};

}  // namespace

uint32 TranslateModifiers(Uint16 sdlModifiers)
{
	uint32 modifiers = 0;
	if (sdlModifiers & KMOD_SHIFT)
		modifiers |= B_SHIFT_KEY;
	// Both map to Command alone: shortcut matching is exact on the other modifiers, so a Ctrl+Q
	// that also carried B_CONTROL_KEY would match no menu item.
	if (sdlModifiers & (KMOD_CTRL | KMOD_ALT))
		modifiers |= B_COMMAND_KEY;
	if (sdlModifiers & KMOD_CAPS)
		modifiers |= B_CAPS_LOCK;
	if (sdlModifiers & KMOD_NUM)
		modifiers |= B_NUM_LOCK;
	if (sdlModifiers & KMOD_SCROLL)
		modifiers |= B_SCROLL_LOCK;
	return modifiers;
}

KeyTranslation TranslateKey(SDL_Keycode sym, Uint16 sdlModifiers, InputEvent* event)
{
	event->modifiers = TranslateModifiers(sdlModifiers);
	event->numBytes = 0;
	event->key = 0;

	for (const SpecialKey& special : kSpecialKeys) {
		if (special.sym == sym) {
			event->bytes[0] = special.byte;
			event->numBytes = 1;
			event->key = special.key;
			return KeyTranslation::kBytes;
		}
	}
	if ((sdlModifiers & KMOD_NUM) == 0) {
		for (const SpecialKey& special : kKeypadKeys) {
			if (special.sym == sym) {
				event->bytes[0] = special.byte;
				event->numBytes = 1;
				return KeyTranslation::kBytes;
			}
		}
	}

	// Keycodes without the scancode bit are the character the key types on the current layout.
	bool printable = (sym & SDLK_SCANCODE_MASK) == 0 && sym >= 0x20 && sym != 0x7f;
	if ((event->modifiers & B_COMMAND_KEY) == 0) {
		// Keypad digits and operators type text although their keycodes carry the scancode bit;
		// a key that types nothing simply gets no text event.
		return KeyTranslation::kAwaitText;
	}
	if (!printable)
		return KeyTranslation::kNothing;
	uint32 c = uint32(sym);
	if (c >= 'A' && c <= 'Z')
		c += 'a' - 'A';
	event->numBytes = EncodeUtf8(c, event->bytes);
	return event->numBytes > 0 ? KeyTranslation::kBytes : KeyTranslation::kNothing;
}

void TranslateKeyRelease(SDL_Keycode sym, Uint16 sdlModifiers, InputEvent* event)
{
	if (TranslateKey(sym, sdlModifiers, event) != KeyTranslation::kAwaitText)
		return;
	// The same character the key gives with the command key held.
	TranslateKey(sym, KMOD_LCTRL, event);
	event->modifiers = TranslateModifiers(sdlModifiers);
}

int32 TakeTextCharacter(const char* text, InputEvent* event)
{
	event->numBytes = 0;
	if (text[0] == '\0')
		return 0;
	auto start = reinterpret_cast<const unsigned char*>(text);
	const unsigned char* p = start;
	char32_t character;
	bool whole = DecodeUtf8(&p, start + std::strlen(text), &character);
	int32 length = int32(p - start);
	if (whole) {
		std::memcpy(event->bytes, text, size_t(length));
		event->numBytes = length;
	}
	return length;
}

uint32 TranslateButton(Uint8 sdlButton)
{
	switch (sdlButton) {
		case SDL_BUTTON_LEFT: return B_PRIMARY_MOUSE_BUTTON;
		case SDL_BUTTON_RIGHT: return B_SECONDARY_MOUSE_BUTTON;
		case SDL_BUTTON_MIDDLE: return B_TERTIARY_MOUSE_BUTTON;
		default: return 0;
	}
}

uint32 TranslateButtonState(Uint32 sdlState)
{
	uint32 buttons = 0;
	if (sdlState & SDL_BUTTON_LMASK)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if (sdlState & SDL_BUTTON_RMASK)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if (sdlState & SDL_BUTTON_MMASK)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

}  // namespace kit
