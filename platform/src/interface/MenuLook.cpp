// How menus look and measure: the bar's row of titles and an open menu's column of items.
#include "interface/MenuLook.h"

#include "app/AppContext.h"
#include "interface/Inside.h"
#include "interface/MenuData.h"
#include "interface/WindowPort.h"
#include "render/FontEngine.h"
#include "render/Rasterizer.h"

#include <Menu.h>
#include <MenuItem.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

// Around a title's label in the bar, and around an item's label in a column.
constexpr int32 kTitleMargin = 8;
constexpr int32 kItemLeft = 14;  // room for a mark, as menus keep it
constexpr int32 kItemRight = 14;
constexpr int32 kShortcutGap = 24;
constexpr int32 kShortcutRightMargin = 10;
constexpr int32 kItemPadding = 1;  // above and below the text
constexpr int32 kSeparatorHeight = 8;
constexpr int32 kBorder = 1;
constexpr int32 kColumnInset = 1;  // between the border and the first and last item

// With a font height of 15 a text item takes 17 rows, while a separator takes 8 whatever the font.
int32 ItemHeight(const BMenuItem* item)
{
	if (item->IsSeparator())
		return kSeparatorHeight;
	return MenuLook::FontHeight() + 2 * kItemPadding;
}

void DrawText(const Canvas& canvas, float x, float baseline, const char* text, uint32_t color)
{
	if (text == nullptr || text[0] == '\0')
		return;
	AppFonts().DrawString(
		canvas, x, baseline, text, int32_t(strlen(text)), MenuLook::kFontSize, color);
}

// Climbs from the menu through its superitem to the menu above, and so on to the top, so one
// disabled menu greys what lies beneath it. A null menu counts as enabled.
bool MenuIsEnabled(const BMenu* menu)
{
	for (; menu != nullptr; menu = menu->Superitem() ? menu->Superitem()->Menu() : nullptr) {
		if (!menu->IsEnabled())
			return false;
	}
	return true;
}

}  // namespace

int32 MenuLook::FontHeight()
{
	float ascent = 0, descent = 0, leading = 0;
	AppFonts().GetHeight(kFontSize, &ascent, &descent, &leading);
	// The sum is rounded up once, not each part, so the fractions don't add up to extra rows.
	return int32(std::ceil(ascent + descent + leading));
}

float MenuLook::Ascent()
{
	float ascent = 0, descent = 0, leading = 0;
	AppFonts().GetHeight(kFontSize, &ascent, &descent, &leading);
	return ascent;
}

float MenuLook::StringWidth(const char* text)
{
	if (text == nullptr)
		return 0;
	return AppFonts().StringWidth(text, int32_t(strlen(text)), kFontSize);
}

// The bar's bottom row is at font height + 4, two rows of margin over and under the text:
// rows 0 to 19 with the default 12-pixel face (font height 15), so a view placed at y = 20
// starts just below the bar.
int32 MenuLook::BarHeight()
{
	return FontHeight() + 5;
}

// Titles lie end to end, and separators get an entry too, so an index here is also the item's
// index in the bar; PaintBar() and the tracker's hit test rely on that. Widths of 47 and 40 give
// titles 0 to 46 and 47 to 86.
std::vector<MenuLook::Title> MenuLook::BarTitles(const BMenu& bar)
{
	std::vector<Title> titles;
	int32 x = 0;
	for (const BMenuItem* item : DataOf(&bar).items) {
		// Rounded up so that a fractional text width keeps its full margin: 30.2 becomes 31, plus
		// 16 of margins makes 47.
		int32 width = int32(std::ceil(StringWidth(item->Label()))) + 2 * kTitleMargin;
		if (item->IsSeparator())
			width = 2 * kTitleMargin;
		titles.push_back(Title{x, x + width - 1});
		x += width;
	}
	return titles;
}

void MenuLook::PaintBar(
	const Canvas& canvas, const BMenu& bar, int32 width, int32 height, int32 highlighted)
{
	if (width <= 0 || height <= 0)
		return;
	// The face stops one row short of the height, leaving the last row to the edge line: at 20
	// rows, face 0 to 18 and edge 19.
	FillRect(canvas, 0, 0, float(width - 1), float(height - 2), kFace);
	StrokeLine(canvas, 0, float(height - 1), float(width - 1), float(height - 1), kEdge);

	std::vector<Title> titles = BarTitles(bar);
	// Centres the font height in the face, then rounds to a whole pixel. For 20 rows, font height
	// 15 and an ascent of 11.2: 4 / 2 + 11.2 + 0.5 = 13.7, so the baseline is 13.
	float baseline = std::floor((height - 1 - FontHeight()) / 2.0f + Ascent() + 0.5f);
	const std::vector<BMenuItem*>& items = DataOf(&bar).items;
	for (size_t i = 0; i < items.size(); i++) {
		const BMenuItem* item = items[i];
		const Title& title = titles[i];
		if (item->IsSeparator()) {
			// The groove takes the two middle columns of the 16-pixel slot: a slot from 40 to 55
			// has its lines at 47 and 48.
			float x = float(title.left + kTitleMargin - 1);
			StrokeLine(canvas, x, 2, x, float(height - 4), kGrooveDark);
			StrokeLine(canvas, x + 1, 2, x + 1, float(height - 4), kGrooveLight);
			continue;
		}
		if (int32(i) == highlighted)
			FillRect(
				canvas, float(title.left), 0, float(title.right), float(height - 2), kSelected);
		// A bar entry without a submenu depends on itself and the bar alone; one with a submenu is
		// also greyed when that menu is disabled.
		bool enabled = item->IsEnabled() && bar.IsEnabled()
			&& (item->Submenu() == nullptr || item->Submenu()->IsEnabled());
		DrawText(canvas, float(title.left + kTitleMargin), baseline, item->Label(),
			enabled ? kText : kDisabledText);
	}
}

// Stacks the items from row 2, below the border and inset. With a font height of 15, an item, a
// separator and an item take rows 2 to 18, 19 to 26 and 27 to 43, and the menu is 46 high.
// Separators are recorded too, so the row lists share the menu's item indices.
MenuLook::Column MenuLook::LayoutColumn(const BMenu& menu, int32 minWidth)
{
	Column column;
	float widestLabel = 0;
	float widestShortcut = 0;
	int32 y = kBorder + kColumnInset;
	for (const BMenuItem* item : DataOf(&menu).items) {
		int32 height = ItemHeight(item);
		column.tops.push_back(y);
		column.bottoms.push_back(y + height - 1);
		y += height;
		// A separator takes up rows but has no say in the width.
		if (item->IsSeparator())
			continue;
		widestLabel = std::max(widestLabel, StringWidth(item->Label()));
		std::string shortcut = ShortcutText(item);
		if (!shortcut.empty())
			widestShortcut = std::max(widestShortcut, StringWidth(shortcut.c_str()));
	}
	// A widest label of 50.3 gives 1 + 14 + 51 + 14 + 1 = 81. A widest shortcut of 39.5 adds 24 +
	// 40, making 145, and shortcuts then end at 134. Without shortcuts the gap is left out as
	// well.
	int32 width = kBorder + kItemLeft + int32(std::ceil(widestLabel)) + kItemRight + kBorder;
	if (widestShortcut > 0)
		width += kShortcutGap + int32(std::ceil(widestShortcut));
	column.width = std::max(width, minWidth);
	column.height = y + kColumnInset + kBorder;
	column.shortcutRight = column.width - kBorder - kShortcutRightMargin;
	return column;
}

void MenuLook::PaintColumn(
	const Canvas& canvas, const BMenu& menu, const Column& column, int32 selected)
{
	float right = float(column.width - 1);
	float bottom = float(column.height - 1);
	FillRect(canvas, 0, 0, right, bottom, kFace);
	StrokeRect(canvas, 0, 0, right, bottom, kEdge);

	float ascent = Ascent();
	const std::vector<BMenuItem*>& items = DataOf(&menu).items;
	// Bounded by both lists, since the column may have been laid out before the menu's items last
	// changed.
	for (size_t i = 0; i < items.size() && i < column.tops.size(); i++) {
		const BMenuItem* item = items[i];
		float top = float(column.tops[i]);
		if (item->IsSeparator()) {
			// A groove: a darker line over a lighter one, inset a pixel from each side.
			float y = top + kSeparatorHeight / 2 - 1;
			// For a separator on rows 19 to 26 the two lines fall on rows 22 and 23.
			StrokeLine(canvas, kBorder + 1, y, right - kBorder - 1, y, kGrooveDark);
			StrokeLine(canvas, kBorder + 1, y + 1, right - kBorder - 1, y + 1, kGrooveLight);
			continue;
		}
		if (int32(i) == selected)
			FillRect(canvas, kBorder, top, right - kBorder, float(column.bottoms[i]), kSelected);
		// Greyed by the same test that decides whether the item can be picked, so the look and the
		// behaviour agree, also under a disabled parent menu.
		uint32_t color = IsChoosable(item) ? kText : kDisabledText;
		float baseline = std::floor(top + kItemPadding + ascent + 0.5f);
		DrawText(canvas, float(kBorder + kItemLeft), baseline, item->Label(), color);
		std::string label = ShortcutText(item);
		if (!label.empty()) {
			// Shortcuts are aligned by their right ends, so each starts at its own x, floored to a
			// whole pixel.
			float x = float(column.shortcutRight) - StringWidth(label.c_str());
			DrawText(canvas, std::floor(x), baseline, label.c_str(), color);
		}
	}
}

// "Ctrl+" stands for the command key and is there whatever the modifiers say; the others follow in
// a fixed order. 'p' with Shift gives "Ctrl+Shift+P", and with B_CONTROL_KEY "Ctrl+Control+P".
std::string MenuLook::ShortcutLabel(char shortcut, uint32 modifiers)
{
	if (shortcut == 0)
		return std::string();
	std::string label = "Ctrl+";
	if ((modifiers & B_CONTROL_KEY) != 0)
		label += "Control+";
	if ((modifiers & B_OPTION_KEY) != 0)
		label += "Option+";
	if ((modifiers & B_MENU_KEY) != 0)
		label += "Menu+";
	if ((modifiers & B_SHIFT_KEY) != 0)
		label += "Shift+";
	unsigned char key = static_cast<unsigned char>(shortcut);
	if (key >= 'a' && key <= 'z')
		key = static_cast<unsigned char>(key - 'a' + 'A');
	label += char(key);
	return label;
}

// A real shortcut wins over the key label. The label is never null, since the item stores an empty
// string for null, so it can become a std::string directly.
std::string MenuLook::ShortcutText(const BMenuItem* item)
{
	uint32 modifiers = 0;
	char shortcut = item->Shortcut(&modifiers);
	if (shortcut != 0)
		return ShortcutLabel(shortcut, modifiers);
	return item->KeyLabel();
}

// Takes null, so callers can pass on the result of an item lookup unchecked. An item in no menu is
// judged by its own state and its submenu's.
bool MenuLook::IsChoosable(const BMenuItem* item)
{
	if (item == nullptr || item->IsSeparator() || !item->IsEnabled())
		return false;
	if (item->Submenu() != nullptr && !item->Submenu()->IsEnabled())
		return false;
	return MenuIsEnabled(item->Menu());
}

}  // namespace kit
