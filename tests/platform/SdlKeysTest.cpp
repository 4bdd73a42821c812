// The SDL key, modifier and button translation, checked against tables without a display.
#include "sdl/SdlKeys.h"

#include <SDL_mouse.h>

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace kit {
namespace {

// Runs the SDL input translation over tables of literal inputs, with no window or event loop. A
// key row goes through TranslateKey, which returns how the key is handled and fills an InputEvent;
// the test compares that result with the event's bytes, key and modifiers. A text row is fed to
// TakeTextCharacter in a loop that moves on by the length each call returns and stops at 0. Key
// releases and mouse buttons have plain tests of their own. Row names become test names, so they
// must be unique within a table and use letters, digits or underscores.
struct KeyCase {
	const char* name;
	SDL_Keycode sym;
	Uint16 mod;
	KeyTranslation translation;
	// Compared with the first numBytes bytes of the event, so a wrong length fails as well as
	// wrong content.
	std::string bytes;
	// Tells apart keys that share a byte: Return and keypad Enter both give 0x0a, but Return
	// expects 0x47 and keypad Enter 0.
	int32 key;
	uint32 modifiers;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
	*os << c.name;
}

// The function, print, scroll and pause rows all expect the byte 0x10, so only the key column
// separates them. The non-ASCII row shows the keycode taken as a code point and written as UTF-8:
// 0xe1 becomes the two bytes c3 a1.
const KeyCase kKeyCases[] = {
	{"Return", SDLK_RETURN, KMOD_NONE, KeyTranslation::kBytes, "\x0a", 0x47, 0},
	{"KeypadEnter", SDLK_KP_ENTER, KMOD_NONE, KeyTranslation::kBytes, "\x0a", 0, 0},
	{"Space", SDLK_SPACE, KMOD_NONE, KeyTranslation::kBytes, " ", 0x5e, 0},
	{"ShiftSpace", SDLK_SPACE, KMOD_LSHIFT, KeyTranslation::kBytes, " ", 0x5e, B_SHIFT_KEY},
	{"Escape", SDLK_ESCAPE, KMOD_NONE, KeyTranslation::kBytes, "\x1b", 0x01, 0},
	{"Left", SDLK_LEFT, KMOD_NONE, KeyTranslation::kBytes, "\x1c", 0x61, 0},
	{"Right", SDLK_RIGHT, KMOD_NONE, KeyTranslation::kBytes, "\x1d", 0x63, 0},
	{"Up", SDLK_UP, KMOD_NONE, KeyTranslation::kBytes, "\x1e", 0x57, 0},
	{"Down", SDLK_DOWN, KMOD_NUM, KeyTranslation::kBytes, "\x1f", 0x62, B_NUM_LOCK},
	{"Backspace", SDLK_BACKSPACE, KMOD_NONE, KeyTranslation::kBytes, "\x08", 0x1e, 0},
	{"Tab", SDLK_TAB, KMOD_NONE, KeyTranslation::kBytes, "\x09", 0x26, 0},
	{"Delete", SDLK_DELETE, KMOD_NONE, KeyTranslation::kBytes, "\x7f", 0x34, 0},
	{"Insert", SDLK_INSERT, KMOD_NONE, KeyTranslation::kBytes, "\x05", 0x1f, 0},
	{"Home", SDLK_HOME, KMOD_NONE, KeyTranslation::kBytes, "\x01", 0x20, 0},
	{"End", SDLK_END, KMOD_NONE, KeyTranslation::kBytes, "\x04", 0x35, 0},
	{"PageUp", SDLK_PAGEUP, KMOD_NONE, KeyTranslation::kBytes, "\x0b", 0x21, 0},
	{"PageDown", SDLK_PAGEDOWN, KMOD_NONE, KeyTranslation::kBytes, "\x0c", 0x36, 0},
	{"F1", SDLK_F1, KMOD_NONE, KeyTranslation::kBytes, "\x10", B_F1_KEY, 0},
	{"F4", SDLK_F4, KMOD_NONE, KeyTranslation::kBytes, "\x10", B_F4_KEY, 0},
	{"F12", SDLK_F12, KMOD_NONE, KeyTranslation::kBytes, "\x10", B_F12_KEY, 0},
	{"PrintScreen", SDLK_PRINTSCREEN, KMOD_NONE, KeyTranslation::kBytes, "\x10", B_PRINT_KEY, 0},
	{"ScrollLock", SDLK_SCROLLLOCK, KMOD_NONE, KeyTranslation::kBytes, "\x10", B_SCROLL_KEY, 0},
	{"Pause", SDLK_PAUSE, KMOD_NONE, KeyTranslation::kBytes, "\x10", B_PAUSE_KEY, 0},
	// Printable keys wait for their text, whatever Shift and Caps Lock make of them.
	{"Letter", SDLK_a, KMOD_NONE, KeyTranslation::kAwaitText, "", 0, 0},
	{"ShiftLetter", SDLK_a, KMOD_RSHIFT, KeyTranslation::kAwaitText, "", 0, B_SHIFT_KEY},
	{"CapsLetter", SDLK_q, KMOD_CAPS, KeyTranslation::kAwaitText, "", 0, B_CAPS_LOCK},
	{"KeypadDigit", SDLK_KP_7, KMOD_NUM, KeyTranslation::kAwaitText, "", 0, B_NUM_LOCK},
	// Without Num Lock the keypad steers like the arrow block.
	{"KeypadUpNoNumLock", SDLK_KP_8, KMOD_NONE, KeyTranslation::kBytes, "\x1e", 0, 0},
	{"KeypadLeftNoNumLock", SDLK_KP_4, KMOD_NONE, KeyTranslation::kBytes, "\x1c", 0, 0},
	{"KeypadDeleteNoNumLock", SDLK_KP_PERIOD, KMOD_NONE, KeyTranslation::kBytes, "\x7f", 0, 0},
	{"KeypadFiveNoNumLock", SDLK_KP_5, KMOD_NONE, KeyTranslation::kAwaitText, "", 0, 0},
	{"KeypadPlusNoNumLock", SDLK_KP_PLUS, KMOD_NONE, KeyTranslation::kAwaitText, "", 0, 0},
	// With Ctrl or Alt no text comes: the letter, lower case, from the keycode, and Command
	// alone so that exact shortcut matching finds the menu item.
	{"CtrlLetter", SDLK_q, KMOD_LCTRL, KeyTranslation::kBytes, "q", 0, B_COMMAND_KEY},
	{"RightCtrlLetter", SDLK_n, KMOD_RCTRL, KeyTranslation::kBytes, "n", 0, B_COMMAND_KEY},
	{"AltLetter", SDLK_e, KMOD_LALT, KeyTranslation::kBytes, "e", 0, B_COMMAND_KEY},
	{"CtrlAltLetter", SDLK_e, KMOD_LALT | KMOD_LCTRL, KeyTranslation::kBytes, "e", 0,
		B_COMMAND_KEY},
	{"CtrlShiftLetter", SDLK_p, KMOD_LCTRL | KMOD_LSHIFT, KeyTranslation::kBytes, "p", 0,
		B_COMMAND_KEY | B_SHIFT_KEY},
	{"CtrlDigit", SDLK_1, KMOD_LCTRL, KeyTranslation::kBytes, "1", 0, B_COMMAND_KEY},
	{"CtrlNonAsciiKeycode", 0xe1, KMOD_LCTRL, KeyTranslation::kBytes, "\xc3\xa1", 0, B_COMMAND_KEY},
	{"CtrlReturn", SDLK_RETURN, KMOD_LCTRL, KeyTranslation::kBytes, "\x0a", 0x47, B_COMMAND_KEY},
	// Modifiers alone and keys the platform has no byte for give nothing with Command held.
	{"CtrlAlone", SDLK_LCTRL, KMOD_LCTRL, KeyTranslation::kNothing, "", 0, B_COMMAND_KEY},
	{"CtrlF13", SDLK_F13, KMOD_LCTRL, KeyTranslation::kNothing, "", 0, B_COMMAND_KEY},
	{"GuiIsNoCommand", SDLK_a, KMOD_LGUI, KeyTranslation::kAwaitText, "", 0, 0},
};

class SdlKeyTranslation : public testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyTranslation, GivesBytesKeyAndModifiers)
{
	const KeyCase& c = GetParam();
	InputEvent event;
	// The fields below are checked whatever the result is, so modifiers must be filled in even
	// when there are no bytes to send: CtrlAlone gives kNothing and still expects B_COMMAND_KEY.
	EXPECT_EQ(TranslateKey(c.sym, c.mod, &event), c.translation);
	EXPECT_EQ(std::string(event.bytes, size_t(event.numBytes)), c.bytes);
	EXPECT_EQ(event.key, c.key);
	EXPECT_EQ(event.modifiers, c.modifiers);
}

// The generator turns the row's name into the test's suffix, so a failure reads as Return or
// CtrlF13 and not as an index.
INSTANTIATE_TEST_SUITE_P(Table, SdlKeyTranslation, testing::ValuesIn(kKeyCases),
	[](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// No text arrives for a release, so the character comes from the keycode. With Shift held it is
// still the lower case a, where the press of the same key would only return kAwaitText.
TEST(SdlKeyRelease, PrintableKeyGivesItsOwnCharacter)
{
	InputEvent event;
	TranslateKeyRelease(SDLK_a, KMOD_LSHIFT, &event);
	EXPECT_EQ(std::string(event.bytes, size_t(event.numBytes)), "a");
	EXPECT_EQ(event.modifiers, uint32(B_SHIFT_KEY));

	// The event still holds the letter's result, so this also shows that the earlier bytes are
	// replaced.
	TranslateKeyRelease(SDLK_F2, KMOD_NONE, &event);
	EXPECT_EQ(std::string(event.bytes, size_t(event.numBytes)), "\x10");
	EXPECT_EQ(event.key, B_F2_KEY);
}

struct TextCase {
	const char* name;
	std::string text;
	std::vector<std::string> characters;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
	*os << c.name;
}

// A hex escape swallows every hex digit that follows it, so the plain letters placed after one
// here are x, y and z; an a to f would become part of the escape. In the last row e2 opens a
// three-byte sequence, but y comes where the third byte should be, so both bytes before it are
// dropped.
const TextCase kTextCases[] = {
	{"Ascii", "a", {"a"}},
	{"Capital", "A", {"A"}},
	{"TwoByte", "\xc3\xa9", {"\xc3\xa9"}},
	{"FourByte", "\xf0\x9f\x99\x82", {"\xf0\x9f\x99\x82"}},
	{"SeveralAtOnce", "a\xc3\xa9z", {"a", "\xc3\xa9", "z"}},
	{"StrayContinuationSkipped", "\x80x", {"x"}},
	{"CutSequenceSkipped", "\xe2\x82y", {"y"}},
};

class SdlTextSplit : public testing::TestWithParam<TextCase> {};

TEST_P(SdlTextSplit, OneCharacterAtATime)
{
	const TextCase& c = GetParam();
	std::vector<std::string> characters;
	const char* text = c.text.c_str();
	InputEvent event;
	// The return value counts the bytes used, while numBytes counts those of the character
	// produced. For a, c3 a9, z the calls use 1, 2 and 1 bytes, and the next one returns 0 at the
	// terminator.
	while (int32 used = TakeTextCharacter(text, &event)) {
		// A negative count would also keep the loop going and move the pointer backwards, so the
		// test ends here instead.
		ASSERT_GT(used, 0);
		text += used;
		// The event is reused, so a call that only skips bad bytes must set numBytes to 0, or the
		// previous character would be added twice.
		if (event.numBytes > 0)
			characters.emplace_back(event.bytes, size_t(event.numBytes));
	}
	EXPECT_EQ(characters, c.characters);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlTextSplit, testing::ValuesIn(kTextCases),
	[](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

TEST(SdlButtons, NamedButtonsOnly)
{
	// TranslateButton takes SDL's button number, whereas TranslateButtonState takes a mask of held
	// buttons. The two differ: right is number 3 but mask bit 4.
	EXPECT_EQ(TranslateButton(SDL_BUTTON_LEFT), uint32(B_PRIMARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateButton(SDL_BUTTON_RIGHT), uint32(B_SECONDARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateButton(SDL_BUTTON_MIDDLE), uint32(B_TERTIARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateButton(SDL_BUTTON_X1), 0u);
	// An unnamed button in the mask is dropped without disturbing the bits of the others.
	EXPECT_EQ(TranslateButtonState(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_X2MASK),
		uint32(B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateButtonState(SDL_BUTTON_MMASK), uint32(B_TERTIARY_MOUSE_BUTTON));
}

}  // namespace
}  // namespace kit
