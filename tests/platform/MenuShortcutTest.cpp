// Command-key shortcuts: which key and modifiers choose which item, and that a key with the
// command key never reaches the views.
#include "MenuTestFixture.h"

#include <InterfaceDefs.h>
#include <MenuBar.h>
#include <MenuItem.h>

class MenuShortcutTest : public MenuFixture {};

TEST_F(MenuShortcutTest, MatchesTheLetterInEitherCaseAndTheModifiersExactly)
{
	// The window's items: "Open" 'O' with modifiers 0, "Save as" 'S' with B_SHIFT_KEY,
	// "Locked" 'L' disabled, "About" 'H'.
	struct Case {
		const char* name;
		const char* bytes;
		uint32 modifiers;
		std::vector<uint32> commands;
		std::vector<std::string> keys;  // what the view's KeyDown gets
	};
	const Case cases[] = {
		{"'o'/0 by 'O'+Cmd", "O", B_COMMAND_KEY, {CMD_OPEN}, {}},
		{"'o'/0 by 'o'+Cmd", "o", B_COMMAND_KEY, {CMD_OPEN}, {}},
		{"'o'/0 by 'o'+Cmd+Shift", "o", B_COMMAND_KEY | B_SHIFT_KEY, {}, {}},
		{"'o'/0 by 'o'+Cmd+Option", "o", B_COMMAND_KEY | B_OPTION_KEY, {}, {}},
		{"'o'/0 by 'o'+Cmd+Control", "o", B_COMMAND_KEY | B_CONTROL_KEY, {}, {}},
		{"'o'/0 by 'O'+Cmd with the locks on", "O", B_COMMAND_KEY | B_CAPS_LOCK | B_NUM_LOCK,
			{CMD_OPEN}, {}},
		{"'s'/Shift by 'S'+Cmd+Shift", "S", B_COMMAND_KEY | B_SHIFT_KEY, {CMD_SAVE}, {}},
		{"'s'/Shift by 's'+Cmd", "s", B_COMMAND_KEY, {}, {}},
		{"'o'/0 by 'o' without Cmd", "o", 0, {}, {"o"}},
		{"disabled 'l'/0 by 'l'+Cmd", "l", B_COMMAND_KEY, {}, {}},
		{"no item by 'z'+Cmd", "z", B_COMMAND_KEY, {}, {}},
		{"'h'/0 in the second menu", "h", B_COMMAND_KEY, {CMD_ABOUT}, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ClearRecords();
		fDriver->PressKey(fWindow, c.bytes, c.modifiers);
		fDriver->WaitIdle();
		EXPECT_EQ(Commands(), c.commands);
		EXPECT_EQ(Keys(), c.keys);
	}
}

TEST_F(MenuShortcutTest, WorksWithAMenuOpenAndClosesIt)
{
	ASSERT_TRUE(fMenus->OpenMenu(fWindow, "Help"));
	fMenus->PressShortcut(fWindow, 's', B_SHIFT_KEY);
	fDriver->WaitIdle();
	EXPECT_EQ(Commands(), std::vector<uint32>{CMD_SAVE});
	EXPECT_EQ(fMenus->OpenTitle(fWindow), "");
	EXPECT_TRUE(Keys().empty());
}

TEST_F(MenuShortcutTest, AnItemEnabledAgainAnswersAgain)
{
	fMenus->PressShortcut(fWindow, 'l');
	fDriver->RunOnWindow(
		fWindow, [&] { fWindow->KeyMenuBar()->FindItem(CMD_LOCKED)->SetEnabled(true); });
	fMenus->PressShortcut(fWindow, 'l');
	fDriver->WaitIdle();
	EXPECT_EQ(Commands(), std::vector<uint32>{CMD_LOCKED});
}
