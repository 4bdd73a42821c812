// The Wayland display's key translation and the choice of display, checked against tables
// without a compositor.
#include "app/DisplayChoice.h"
#include "wayland/WaylandKeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kit {
namespace {

// One row of the translation table: sym, text, held and press go in, while bytes, key and
// modifiers are what must come out. One key and one modifiers value serve the whole row, so a
// press that delivers several events must give each of them the same pair.
struct KeyCase {
	const char* name;
	uint32_t sym;
	// May differ from the bytes expected: Return types "\r" yet must deliver "\x0a".
	const char* text;  // what xkbcommon types for the key
	KeyModifiers held;
	bool press;
	// Empty means no event at all; key and modifiers are then never compared.
	std::vector<std::string> bytes;  // one a delivered event
	int32 key;
	uint32 modifiers;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of KeyCase.
void PrintTo(const KeyCase& c, std::ostream* os)
{
	*os << c.name;
}

// These initializers go by position: Shift, Ctrl, Alt, Caps Lock, Num Lock. As all five are bools,
// reordering the members of KeyModifiers would still compile and quietly change what the rows hold
// down.
constexpr KeyModifiers kNone = {};
constexpr KeyModifiers kShift = {true, false, false, false, false};
constexpr KeyModifiers kCtrl = {false, true, false, false, false};
constexpr KeyModifiers kAlt = {false, false, true, false, false};
constexpr KeyModifiers kCtrlShift = {true, true, false, false, false};
constexpr KeyModifiers kNumLock = {false, false, false, false, true};
constexpr KeyModifiers kCapsLock = {false, false, false, true, false};

// The byte alone does not identify a key. F1, F10 and Pause all deliver "\x10" and differ only in
// key, and KeypadEnter shares Return's "\x0a" but has key 0. CtrlP is typed as that same "\x10",
// so passing its text through would deliver the function keys' byte instead of "p".
const KeyCase kKeyCases[] = {
	{"Return", XKB_KEY_Return, "\r", kNone, true, {"\x0a"}, 0x47, 0},
	{"KeypadEnter", XKB_KEY_KP_Enter, "\r", kNone, true, {"\x0a"}, 0, 0},
	{"Space", XKB_KEY_space, " ", kShift, true, {" "}, 0x5e, B_SHIFT_KEY},
	{"Escape", XKB_KEY_Escape, "\x1b", kNone, true, {"\x1b"}, 0x01, 0},
	{"Right", XKB_KEY_Right, "", kNone, true, {"\x1d"}, 0x63, 0},
	{"DownWithNumLock", XKB_KEY_Down, "", kNumLock, true, {"\x1f"}, 0x62, B_NUM_LOCK},
	{"Backspace", XKB_KEY_BackSpace, "\x08", kNone, true, {"\x08"}, 0x1e, 0},
	{"ShiftTab", XKB_KEY_ISO_Left_Tab, "\t", kShift, true, {"\x09"}, 0x26, B_SHIFT_KEY},
	{"Delete", XKB_KEY_Delete, "\x7f", kNone, true, {"\x7f"}, 0x34, 0},
	{"PageDown", XKB_KEY_Page_Down, "", kNone, true, {"\x0c"}, 0x36, 0},
	{"F1", XKB_KEY_F1, "", kNone, true, {"\x10"}, B_F1_KEY, 0},
	{"F10", XKB_KEY_F10, "", kNone, true, {"\x10"}, B_F10_KEY, 0},
	{"Pause", XKB_KEY_Pause, "", kNone, true, {"\x10"}, B_PAUSE_KEY, 0},
	// The keypad without Num Lock names its second meanings; with it, it types digits.
	{"KeypadHome", XKB_KEY_KP_Home, "", kNone, true, {"\x01"}, 0, 0},
	{"KeypadSeven", XKB_KEY_KP_7, "7", kNumLock, true, {"7"}, 0, B_NUM_LOCK},
	{"Letter", XKB_KEY_p, "p", kNone, true, {"p"}, 0, 0},
	{"ShiftedLetter", XKB_KEY_P, "P", kShift, true, {"P"}, 0, B_SHIFT_KEY},
	{"CapsLockLetter", XKB_KEY_P, "P", kCapsLock, true, {"P"}, 0, B_CAPS_LOCK},
	{"Accented", XKB_KEY_eacute, "\xc3\xa9", kNone, true, {"\xc3\xa9"}, 0, 0},
	// Ctrl and Alt are the command key, and give the key's own lower-case character although
	// xkbcommon types a control code for them.
	{"CtrlP", XKB_KEY_p, "\x10", kCtrl, true, {"p"}, 0, B_COMMAND_KEY},
	{"AltP", XKB_KEY_p, "p", kAlt, true, {"p"}, 0, B_COMMAND_KEY},
	{"CtrlShiftP", XKB_KEY_P, "\x10", kCtrlShift, true, {"p"}, 0, B_COMMAND_KEY | B_SHIFT_KEY},
	{"CtrlReturn", XKB_KEY_Return, "\r", kCtrl, true, {"\x0a"}, 0x47, B_COMMAND_KEY},
	// A release types no text: the key's own character.
	{"ReleasedLetter", XKB_KEY_A, "", kShift, false, {"a"}, 0, B_SHIFT_KEY},
	{"ReleasedArrow", XKB_KEY_Left, "", kNone, false, {"\x1c"}, 0x61, 0},
	// Keys that type nothing the kit takes: none delivered.
	{"Shift", XKB_KEY_Shift_L, "", kShift, true, {}, 0, 0},
	{"CapsLock", XKB_KEY_Caps_Lock, "", kNone, true, {}, 0, 0},
	{"CtrlAlone", XKB_KEY_Control_L, "", kCtrl, true, {}, 0, 0},
	{"ControlCodeText", XKB_KEY_VoidSymbol, "\x01", kNone, true, {}, 0, 0},
	// An input method's several characters: one event each, a broken one left out.
	{"SeveralCharacters", XKB_KEY_VoidSymbol, "a\xc3\xa9\xffz", kNone, true, {"a", "\xc3\xa9", "z"},
		0, 0},
};

class WaylandKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WaylandKeys, Translates)
{
	const KeyCase& c = GetParam();
	InputEvent events[8];
	// Room for eight is ample, as the longest row delivers three events; no row is cut short by
	// the capacity.
	const int32 count = TranslateKeySym(c.sym, c.text, c.held, c.press, events, 8);
	// Fatal on purpose: the loop indexes both events and c.bytes up to count, so unequal sizes
	// would read past the end of one of them.
	ASSERT_EQ(count, int32(c.bytes.size()));
	for (int32 i = 0; i < count; i++) {
		SCOPED_TRACE(i);
		// The length comes from numBytes, not from a terminator. An accented letter is one event
		// of two bytes, not two events.
		EXPECT_EQ(std::string(events[i].bytes, size_t(events[i].numBytes)), c.bytes[size_t(i)]);
		EXPECT_EQ(events[i].kind, c.press ? InputEvent::kKeyDown : InputEvent::kKeyUp);
		EXPECT_EQ(events[i].key, c.key);
		EXPECT_EQ(events[i].modifiers, c.modifiers);
	}
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, WaylandKeys, ::testing::ValuesIn(kKeyCases),
	[](const ::testing::TestParamInfo<KeyCase>& item) { return std::string(item.param.name); });

TEST(WaylandKeysCapacity, TakesNoMoreThanItIsGiven)
{
	InputEvent events[2];
	// Four characters with room for two: the result counts the events written, not those wanted,
	// and the first ones are kept, so events[1] holds "b".
	EXPECT_EQ(TranslateKeySym(XKB_KEY_VoidSymbol, "abcd", kNone, true, events, 2), 2);
	EXPECT_EQ(std::string(events[1].bytes, size_t(events[1].numBytes)), "b");
	// Return gives one event in the table above; with no room the count is 0.
	EXPECT_EQ(TranslateKeySym(XKB_KEY_Return, "\r", kNone, true, events, 0), 0);
}

TEST(WaylandButtons, MapsTheThreeButtons)
{
	EXPECT_EQ(TranslateLinuxButton(0x110), uint32(B_PRIMARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateLinuxButton(0x111), uint32(B_SECONDARY_MOUSE_BUTTON));
	EXPECT_EQ(TranslateLinuxButton(0x112), uint32(B_TERTIARY_MOUSE_BUTTON));
	// The code just past the third button gives 0 instead of carrying the mapping on.
	EXPECT_EQ(TranslateLinuxButton(0x113), 0u);
}

// The three strings may be null as well as empty; the table has rows for both.
struct ChoiceCase {
	const char* name;
	const char* videoDriver;
	const char* waylandDisplay;
	const char* waylandSocket;
	bool wayland;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
	*os << c.name;
}

class DisplayChoiceWayland : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DisplayChoiceWayland, TriesWaylandFirstUnlessTold)
{
	const ChoiceCase& c = GetParam();
	EXPECT_EQ(WantsWayland(c.videoDriver, c.waylandDisplay, c.waylandSocket), c.wayland);
}

// A driver that is set decides by its first name, whatever the other two say: "x11,wayland"
// refuses although wayland-0 is there, and "wayland" accepts with neither set. The name must match
// whole, so "waylandish" is refused. With the driver null or empty, a non-empty display or a
// socket is enough.
INSTANTIATE_TEST_SUITE_P(Table, DisplayChoiceWayland,
	::testing::Values(ChoiceCase{"NothingSet", nullptr, nullptr, nullptr, false},
		ChoiceCase{"WaylandDisplay", nullptr, "wayland-0", nullptr, true},
		ChoiceCase{"EmptyWaylandDisplay", nullptr, "", nullptr, false},
		ChoiceCase{"WaylandSocket", nullptr, nullptr, "5", true},
		ChoiceCase{"EmptyDriverIsUnset", "", "wayland-0", nullptr, true},
		ChoiceCase{"ForcedX11", "x11", "wayland-0", nullptr, false},
		ChoiceCase{"ForcedWayland", "wayland", nullptr, nullptr, true},
		ChoiceCase{"ListStartingWithWayland", "wayland,x11", "wayland-0", nullptr, true},
		ChoiceCase{"ListStartingWithX11", "x11,wayland", "wayland-0", nullptr, false},
		ChoiceCase{"NameThatOnlyStartsLikeIt", "waylandish", "wayland-0", nullptr, false},
		ChoiceCase{"OtherDriver", "dummy", "wayland-0", nullptr, false}),
	[](const ::testing::TestParamInfo<ChoiceCase>& item) { return std::string(item.param.name); });

}  // namespace
}  // namespace kit
