// Translation of the compositor's keys (xkbcommon's key symbols) and pointer buttons into the
// kit's bytes and flags.
#include "wayland/WaylandKeys.h"

#include "support/Utf8.h"

#include <xkbcommon/xkbcommon.h>

#include <cstring>

namespace kit {

namespace {

struct SpecialKey {
	uint32_t sym;
	char byte;
	int32 key;  // the platform's physical key code, where it has one we know
};

// The keys whose first byte is a control code of the platform; function keys share one byte
// and are told apart by their physical code. The keypad's second meanings (Num Lock off) come
// as key symbols of their own.
constexpr SpecialKey kSpecialKeys[] = {
	{XKB_KEY_Return, B_RETURN, 0x47},
	{XKB_KEY_KP_Enter, B_ENTER, 0},
	{XKB_KEY_space, B_SPACE, 0x5e},
	{XKB_KEY_Escape, B_ESCAPE, 0x01},
	{XKB_KEY_BackSpace, B_BACKSPACE, 0x1e},
	{XKB_KEY_Tab, B_TAB, 0x26},
	{XKB_KEY_ISO_Left_Tab, B_TAB, 0x26},
	{XKB_KEY_Delete, B_DELETE, 0x34},
	{XKB_KEY_Insert, B_INSERT, 0x1f},
	{XKB_KEY_Home, B_HOME, 0x20},
	{XKB_KEY_End, B_END, 0x35},
	{XKB_KEY_Page_Up, B_PAGE_UP, 0x21},
	{XKB_KEY_Page_Down, B_PAGE_DOWN, 0x36},
	{XKB_KEY_Left, B_LEFT_ARROW, 0x61},
	{XKB_KEY_Right, B_RIGHT_ARROW, 0x63},
	{XKB_KEY_Up, B_UP_ARROW, 0x57},
	{XKB_KEY_Down, B_DOWN_ARROW, 0x62},
	{XKB_KEY_KP_Insert, B_INSERT, 0},
	{XKB_KEY_KP_Delete, B_DELETE, 0},
	{XKB_KEY_KP_Home, B_HOME, 0},
	{XKB_KEY_KP_End, B_END, 0},
	{XKB_KEY_KP_Page_Up, B_PAGE_UP, 0},
	{XKB_KEY_KP_Page_Down, B_PAGE_DOWN, 0},
	{XKB_KEY_KP_Left, B_LEFT_ARROW, 0},
	{XKB_KEY_KP_Right, B_RIGHT_ARROW, 0},
	{XKB_KEY_KP_Up, B_UP_ARROW, 0},
	{XKB_KEY_KP_Down, B_DOWN_ARROW, 0},
	{XKB_KEY_F1, B_FUNCTION_KEY, B_F1_KEY},
	{XKB_KEY_F2, B_FUNCTION_KEY, B_F2_KEY},
	{XKB_KEY_F3, B_FUNCTION_KEY, B_F3_KEY},
	{XKB_KEY_F4, B_FUNCTION_KEY, B_F4_KEY},
	{XKB_KEY_F5, B_FUNCTION_KEY, B_F5_KEY},
	{XKB_KEY_F6, B_FUNCTION_KEY, B_F6_KEY},
	{XKB_KEY_F7, B_FUNCTION_KEY, B_F7_KEY},
	{XKB_KEY_F8, B_FUNCTION_KEY, B_F8_KEY},
	{XKB_KEY_F9, B_FUNCTION_KEY, B_F9_KEY},
	{XKB_KEY_F10, B_FUNCTION_KEY, B_F10_KEY},
	{XKB_KEY_F11, B_FUNCTION_KEY, B_F11_KEY},
	{XKB_KEY_F12, B_FUNCTION_KEY, B_F12_KEY},
	{XKB_KEY_Print, B_FUNCTION_KEY, B_PRINT_KEY},
	{XKB_KEY_Scroll_Lock, B_FUNCTION_KEY, B_SCROLL_KEY},
	{XKB_KEY_Pause, B_FUNCTION_KEY, B_PAUSE_KEY},
};

}  // namespace

uint32 TranslateKeyModifiers(const KeyModifiers& modifiers)
{
	uint32 result = 0;
	if (modifiers.shift)
		result |= B_SHIFT_KEY;
	// Both map to Command alone: shortcut matching is exact on the other modifiers.
	if (modifiers.control || modifiers.alt)
		result |= B_COMMAND_KEY;
	if (modifiers.capsLock)
		result |= B_CAPS_LOCK;
	if (modifiers.numLock)
		result |= B_NUM_LOCK;
	return result;
}

int32 TranslateKeySym(uint32_t keysym, const std::string& text, const KeyModifiers& modifiers,
	bool press, InputEvent* events, int32 capacity)
{
	if (capacity <= 0)
		return 0;
	InputEvent event;
	event.kind = press ? InputEvent::kKeyDown : InputEvent::kKeyUp;
	event.modifiers = TranslateKeyModifiers(modifiers);

	for (const SpecialKey& special : kSpecialKeys) {
		if (special.sym == keysym) {
			event.bytes[0] = special.byte;
			event.numBytes = 1;
			event.key = special.key;
			events[0] = event;
			return 1;
		}
	}

	if (!press || (event.modifiers & B_COMMAND_KEY) != 0) {
		// The key's own character, lower-case, as the command key gives no text.
		const uint32_t c = xkb_keysym_to_utf32(xkb_keysym_to_lower(keysym));
		if (c < 0x20 || c == 0x7f)
			return 0;
		event.numBytes = EncodeUtf8(c, event.bytes);
		if (event.numBytes == 0)
			return 0;
		events[0] = event;
		return 1;
	}

	// Each character typed is a key press of its own.
	int32 count = 0;
	auto start = reinterpret_cast<const unsigned char*>(text.data());
	const unsigned char* end = start + text.size();
	const unsigned char* p = start;
	while (p < end && count < capacity) {
		const unsigned char* from = p;
		char32_t character;
		bool whole = DecodeUtf8(&p, end, &character);
		if (p == from)
			break;
		if (!whole || character < 0x20 || character == 0x7f)
			continue;
		InputEvent typed = event;
		typed.numBytes = int32(p - from);
		std::memcpy(typed.bytes, from, size_t(typed.numBytes));
		events[count++] = typed;
	}
	return count;
}

uint32 TranslateLinuxButton(uint32_t button)
{
	// From linux/input-event-codes.h.
	switch (button) {
		case 0x110: return B_PRIMARY_MOUSE_BUTTON;
		case 0x111: return B_SECONDARY_MOUSE_BUTTON;
		case 0x112: return B_TERTIARY_MOUSE_BUTTON;
		default: return 0;
	}
}

}  // namespace kit
