// How menus look and measure: the bar's row of titles and an open menu's column of items.
//
// One place for the numbers, so the bar view, the open menu's surface and the test driver
// agree on where every title and item is.
#ifndef KIT_INTERFACE_MENU_LOOK_H
#define KIT_INTERFACE_MENU_LOOK_H

#include "render/Surface.h"

#include <SupportDefs.h>

#include <string>
#include <vector>

class BMenu;
class BMenuItem;

namespace kit {

class MenuLook {
public:
	static constexpr float kFontSize = 12;

	static constexpr uint32_t kFace = 0xffd8d8d8;  // 216 grey
	static constexpr uint32_t kSelected = 0xff999999;  // 153 grey
	static constexpr uint32_t kText = 0xff000000;
	static constexpr uint32_t kDisabledText = 0xff808080;  // 216 darkened three steps
	static constexpr uint32_t kEdge = 0xff989898;  // 152: the bar's lower edge, borders
	static constexpr uint32_t kGrooveDark = 0xffb8b8b8;  // 184
	static constexpr uint32_t kGrooveLight = 0xfff0f0f0;  // 240

	// A title of the bar, in the bar's own coordinates.
	struct Title {
		int32 left = 0;
		int32 right = 0;  // included
	};

	// An open menu: its size and each item's rows, in the menu's own coordinates.
	struct Column {
		int32 width = 0;
		int32 height = 0;
		std::vector<int32> tops;
		std::vector<int32> bottoms;  // included
		int32 shortcutRight = 0;  // where right-aligned shortcuts end
	};

	// ceil(ascent + descent + leading) of the menu font.
	static int32 FontHeight();
	static float Ascent();

	// Rows the bar takes at the menu font: its face plus the one-row lower edge.
	static int32 BarHeight();
	static std::vector<Title> BarTitles(const BMenu& bar);
	// Paints the whole bar (width x height pixels at the canvas origin); the title at
	// `highlighted` (or none, -1) on the selection colour.
	static void PaintBar(
		const Canvas& canvas, const BMenu& bar, int32 width, int32 height, int32 highlighted);

	// At least minWidth wide, so a menu never looks narrower than its title.
	static Column LayoutColumn(const BMenu& menu, int32 minWidth);
	static void PaintColumn(
		const Canvas& canvas, const BMenu& menu, const Column& column, int32 selected);

	// Shortcuts read as a Linux desktop writes them, "Ctrl+P", "Ctrl+Shift+P": the display
	// puts the command key on Ctrl (and Alt), and a Linux user reads that at once, where a
	// keycap picture of the platform's "Alt" key would only puzzle. Empty with no shortcut.
	static std::string ShortcutLabel(char shortcut, uint32 modifiers);
	// What an item shows in the shortcut column: its shortcut, else its key label.
	static std::string ShortcutText(const BMenuItem* item);

	// Whether the item can be chosen: enabled, not a separator, in enabled menus.
	static bool IsChoosable(const BMenuItem* item);

	static float StringWidth(const char* text);
};

}  // namespace kit

#endif
