// The web display's key, modifier and button translation, against the bytes the desktop's keys
// give, and the shortcuts the page leaves to the browser.
#include "web/WebKeys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kit {
namespace {

// Checks how browser key, modifier and button values become the kit's own. Each row of
// kWebKeyCases goes first through TranslateWebModifiers, and that result is handed on to
// TranslateWebKey, so a wrong mask can spoil the key's bytes too. The shortcut test is separate:
// it asks only which combinations stay with the browser.
struct WebKeyCase {
	const char* name;
	const char* key;  // KeyboardEvent.key
	const char* code;  // KeyboardEvent.code
	WebModifiers held;
	// When false, TranslateWebKey must refuse the key. The bytes and key code are then not
	// compared, but the modifiers still are.
	bool delivered;
	std::string bytes;
	int32 keyCode;
	uint32 modifiers;
};

void PrintTo(const WebKeyCase& c, std::ostream* os)
{
	*os << c.name;
}

// The flags are given by position (shift, control, alt, meta), so reordering the fields of
// WebModifiers would silently change what these rows hold down.
constexpr WebModifiers kNone{};
constexpr WebModifiers kShift{true, false, false, false};
constexpr WebModifiers kCtrl{false, true, false, false};
constexpr WebModifiers kCtrlShift{true, true, false, false};
constexpr WebModifiers kAlt{false, false, true, false};
constexpr WebModifiers kMeta{false, false, false, true};

// Some rows differ in one column only. F1 and F10 both give byte 0x10 and are told apart by key
// code; the two Enter keys share key and byte, and only the code string separates 0x47 from 0.
const WebKeyCase kWebKeyCases[] = {
	{"Return", "Enter", "Enter", kNone, true, "\x0a", 0x47, 0},
	{"KeypadEnter", "Enter", "NumpadEnter", kNone, true, "\x0a", 0, 0},
	{"Space", " ", "Space", kNone, true, " ", 0x5e, 0},
	{"ShiftSpace", " ", "Space", kShift, true, " ", 0x5e, B_SHIFT_KEY},
	{"Escape", "Escape", "Escape", kNone, true, "\x1b", 0x01, 0},
	{"Left", "ArrowLeft", "ArrowLeft", kNone, true, "\x1c", 0x61, 0},
	{"Right", "ArrowRight", "ArrowRight", kNone, true, "\x1d", 0x63, 0},
	{"Up", "ArrowUp", "ArrowUp", kNone, true, "\x1e", 0x57, 0},
	{"Down", "ArrowDown", "ArrowDown", kNone, true, "\x1f", 0x62, 0},
	{"Backspace", "Backspace", "Backspace", kNone, true, "\x08", 0x1e, 0},
	{"Tab", "Tab", "Tab", kNone, true, "\x09", 0x26, 0},
	{"Delete", "Delete", "Delete", kNone, true, "\x7f", 0x34, 0},
	{"Home", "Home", "Home", kNone, true, "\x01", 0x20, 0},
	{"PageDown", "PageDown", "PageDown", kNone, true, "\x0c", 0x36, 0},
	{"F1", "F1", "F1", kNone, true, "\x10", B_F1_KEY, 0},
	{"F10", "F10", "F10", kNone, true, "\x10", B_F10_KEY, 0},
	{"Letter", "a", "KeyA", kNone, true, "a", 0, 0},
	{"ShiftLetter", "A", "KeyA", kShift, true, "A", 0, B_SHIFT_KEY},
	// Ctrl, Alt and Cmd are the command key alone, the letter lower-case, as on the desktop.
	{"CtrlP", "p", "KeyP", kCtrl, true, "p", 0, B_COMMAND_KEY},
	{"CtrlShiftP", "P", "KeyP", kCtrlShift, true, "p", 0, B_COMMAND_KEY | B_SHIFT_KEY},
	{"AltQ", "q", "KeyQ", kAlt, true, "q", 0, B_COMMAND_KEY},
	{"CmdQ", "q", "KeyQ", kMeta, true, "q", 0, B_COMMAND_KEY},
	{"TwoByteCharacter", "\xc3\xa9", "Digit2", kNone, true, "\xc3\xa9", 0, 0},
	{"ModifierAlone", "Shift", "ShiftLeft", kShift, false, "", 0, B_SHIFT_KEY},
	{"DeadKey", "Dead", "BracketLeft", kNone, false, "", 0, 0},
	{"Unidentified", "Unidentified", "", kNone, false, "", 0, 0},
	{"TwoCharacters", "ab", "KeyA", kNone, false, "", 0, 0},
};

class WebKeyTable : public testing::TestWithParam<WebKeyCase> {};

TEST_P(WebKeyTable, GivesTheDesktopsBytesAndModifiers)
{
	const WebKeyCase& c = GetParam();
	uint32 modifiers = TranslateWebModifiers(c.held);
	EXPECT_EQ(modifiers, c.modifiers);
	InputEvent event;
	// Fatal on a mismatch, because the event's contents mean something only when the key was
	// delivered as expected.
	ASSERT_EQ(TranslateWebKey(c.key, c.code, modifiers, &event), c.delivered);
	if (!c.delivered)
		return;
	// Built from the count, not up to a terminator: the accented letter must give exactly two
	// bytes, 0xc3 0xa9.
	EXPECT_EQ(std::string(event.bytes, size_t(event.numBytes)), c.bytes);
	EXPECT_EQ(event.key, c.keyCode);
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Keys, WebKeyTable, testing::ValuesIn(kWebKeyCases),
	[](const testing::TestParamInfo<WebKeyCase>& param) { return std::string(param.param.name); });

TEST(WebShortcuts, TheBrowserKeepsOnlyItsOwnKeys)
{
	struct Case {
		const char* key;
		WebModifiers held;
		bool browsers;
	} cases[] = {
		{"F5", kNone, true},  // reload
		{"F12", kNone, true},  // developer tools
		{"r", kCtrl, true},
		{"R", kCtrlShift, true},
		{"I", kCtrlShift, true},
		{"0", kCtrl, true},  // zoom
		{"=", kCtrl, true},
		{"t", kMeta, true},
		{"p", kCtrl, false},  // the game's: no print dialog
		{"a", kCtrl, false},
		{"e", kCtrl, false},
		{"h", kCtrl, false},
		{"q", kAlt, false},
		{"r", kAlt, false},
		{"r", kNone, false},
		{"F1", kNone, false},
		{"F10", kNone, false},
		{"Enter", kCtrl, false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(IsBrowserShortcut(c.key, c.held), c.browsers) << c.key;
}

TEST(WebButtons, MainSecondaryAndMiddle)
{
	// The single-button call takes an index, where 1 is the middle button and 2 the secondary. The
	// plural call below takes a bit mask, where 2 is the secondary button and 4 the middle one, so
	// 1 | 4 is primary with middle.
	EXPECT_EQ(TranslateWebButton(0), uint32(B_PRIMARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateWebButton(1), uint32(B_TERTIARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateWebButton(2), uint32(B_SECONDARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateWebButton(3), 0u);
	EXPECT_EQ(TranslateWebButtons(0), 0u);
	EXPECT_EQ(TranslateWebButtons(1 | 4), uint32(B_PRIMARY_MOUSE_BUTTON | B_TERTIARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateWebButtons(2), uint32(B_SECONDARY_MOUSE_BUTTON));
}

}  // namespace
}  // namespace kit
