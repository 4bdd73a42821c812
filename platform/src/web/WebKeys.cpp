// Translation of the browser's keys, modifiers and mouse buttons into the kit's bytes and flags.
#include "web/WebKeys.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace kit {

namespace {

struct SpecialKey {
	const char* name;  // KeyboardEvent.key
	char byte;
	int32 key;  // the platform's physical key code, where it has one
};

// The same bytes and codes the desktop's keys give.
constexpr SpecialKey kSpecialKeys[] = {
	{"Enter", B_RETURN, 0x47},
	{" ", B_SPACE, 0x5e},
	{"Escape", B_ESCAPE, 0x01},
	{"Backspace", B_BACKSPACE, 0x1e},
	{"Tab", B_TAB, 0x26},
	{"Delete", B_DELETE, 0x34},
	{"Insert", B_INSERT, 0x1f},
	{"Home", B_HOME, 0x20},
	{"End", B_END, 0x35},
	{"PageUp", B_PAGE_UP, 0x21},
	{"PageDown", B_PAGE_DOWN, 0x36},
	{"ArrowLeft", B_LEFT_ARROW, 0x61},
	{"ArrowRight", B_RIGHT_ARROW, 0x63},
	{"ArrowUp", B_UP_ARROW, 0x57},
	{"ArrowDown", B_DOWN_ARROW, 0x62},
	{"F1", B_FUNCTION_KEY, B_F1_KEY},
	{"F2", B_FUNCTION_KEY, B_F2_KEY},
	{"F3", B_FUNCTION_KEY, B_F3_KEY},
	{"F4", B_FUNCTION_KEY, B_F4_KEY},
	{"F5", B_FUNCTION_KEY, B_F5_KEY},
	{"F6", B_FUNCTION_KEY, B_F6_KEY},
	{"F7", B_FUNCTION_KEY, B_F7_KEY},
	{"F8", B_FUNCTION_KEY, B_F8_KEY},
	{"F9", B_FUNCTION_KEY, B_F9_KEY},
	{"F10", B_FUNCTION_KEY, B_F10_KEY},
	{"F11", B_FUNCTION_KEY, B_F11_KEY},
	{"F12", B_FUNCTION_KEY, B_F12_KEY},
	{"PrintScreen", B_FUNCTION_KEY, B_PRINT_KEY},
	{"ScrollLock", B_FUNCTION_KEY, B_SCROLL_KEY},
	{"Pause", B_FUNCTION_KEY, B_PAUSE_KEY},
};

// The length of the one UTF-8 character text holds, 0 unless it holds exactly one.
size_t SingleCharacter(const char* text)
{
	// DOM key names longer than four bytes, such as "Shift", end here. Shorter ones such as "Alt"
	// get past this test and fail the next: their lead byte asks for a length of 1, and they have
	// 3.
	size_t length = strlen(text);
	if (length == 0 || length > 4)
		return 0;
	unsigned char lead = static_cast<unsigned char>(text[0]);
	// The lead byte tells how long the character must be: 0xc3 shifted right by 5 is 0x6, so two
	// bytes. A byte that cannot start a character gives 0, which no length that reaches this point
	// equals.
	size_t expected = lead < 0x80 ? 1
		: (lead >> 5) == 0x6      ? 2
		: (lead >> 4) == 0xe      ? 3
		: (lead >> 3) == 0x1e     ? 4
								  : 0;
	return expected == length ? length : 0;
}

}  // namespace

uint32 TranslateWebModifiers(const WebModifiers& modifiers)
{
	uint32 result = 0;
	if (modifiers.shift)
		result |= B_SHIFT_KEY;
	// Command alone, as on the desktop: shortcut matching is exact on the other modifiers.
	if (modifiers.ctrl || modifiers.alt || modifiers.meta)
		result |= B_COMMAND_KEY;
	return result;
}

// Alt does not count as a command here, though TranslateWebModifiers() maps it to the command key:
// Ctrl+R stays with the browser, Alt+R goes to the application.
bool IsBrowserShortcut(const char* key, const WebModifiers& modifiers)
{
	if (strcmp(key, "F5") == 0 || strcmp(key, "F11") == 0 || strcmp(key, "F12") == 0)
		return true;
	bool command = modifiers.ctrl || modifiers.meta;
	if (!command)
		return false;
	// Compared without case, because with Shift held the browser reports "I", not "i". Without
	// Shift these letters fall through to false, so that plain Ctrl+C reaches the application.
	if (modifiers.shift
		&& (strcasecmp(key, "i") == 0 || strcasecmp(key, "j") == 0 || strcasecmp(key, "c") == 0))
		return true;
	static const char* const kKeys[] = {"r", "l", "t", "n", "Tab", "+", "-", "=", "0"};
	for (const char* name : kKeys) {
		if (strcasecmp(key, name) == 0)
			return true;
	}
	return false;
}

bool TranslateWebKey(const char* key, const char* code, uint32 modifiers, InputEvent* event)
{
	// Cleared first, so that a false return leaves neither bytes nor a key code from an earlier
	// use of the event.
	event->numBytes = 0;
	event->key = 0;
	// Must come before the table: the keypad's Enter also has the key name "Enter" and would come
	// out as B_RETURN. Its key code stays 0.
	if (strcmp(code, "NumpadEnter") == 0) {
		event->bytes[0] = B_ENTER;
		event->numBytes = 1;
		return true;
	}
	// The table goes before the single characters, because " " is one as well and would lose its
	// key code there.
	for (const SpecialKey& special : kSpecialKeys) {
		if (strcmp(key, special.name) == 0) {
			event->bytes[0] = special.byte;
			event->numBytes = 1;
			event->key = special.key;
			return true;
		}
	}
	size_t length = SingleCharacter(key);
	if (length == 0)
		return false;
	memcpy(event->bytes, key, length);
	event->numBytes = int32(length);
	// Ctrl+Shift+S arrives as "S" and leaves as "s"; the caller still has Shift in modifiers.
	// Longer characters stay as they are, as tolower() takes one byte.
	if ((modifiers & B_COMMAND_KEY) != 0 && length == 1)
		event->bytes[0] = char(tolower(static_cast<unsigned char>(key[0])));
	return true;
}

uint32 TranslateWebButton(int button)
{
	switch (button) {
		case 0: return B_PRIMARY_MOUSE_BUTTON;
		case 1: return B_TERTIARY_MOUSE_BUTTON;
		case 2: return B_SECONDARY_MOUSE_BUTTON;
		default: return 0;
	}
}

// The numbering differs from TranslateWebButton(): there 1 is the middle button, here it is bit 4.
// A value of 5 gives primary and tertiary together.
uint32 TranslateWebButtons(int buttons)
{
	uint32 result = 0;
	if (buttons & 1)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if (buttons & 2)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if (buttons & 4)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}

}  // namespace kit
