// The bar of menu titles along the top of a window.
#include <MenuBar.h>

#include "interface/Inside.h"
#include "interface/MenuData.h"
#include "interface/MenuLook.h"
#include "interface/MenuTracker.h"
#include "interface/WindowPort.h"

#include <Window.h>

namespace {

// With resize-to-fit a row bar keeps the frame's left, top and width and takes the height
// of the menu font; the width stays as given, which is the window's across for the usual
// B_FOLLOW_LEFT_RIGHT bar.
BRect FitFrame(BRect frame, menu_layout layout, bool resizeToFit)
{
	if (resizeToFit && layout == B_ITEMS_IN_ROW)
		frame.bottom = frame.top + float(kit::MenuLook::BarHeight() - 1);
	return frame;
}

}  // namespace

BMenuBar::BMenuBar(
	BRect frame, const char* name, uint32 resizingMode, menu_layout layout, bool resizeToFit)
	: BMenu(
		FitFrame(frame, layout, resizeToFit), name, resizingMode, B_WILL_DRAW, layout, resizeToFit)
{
	SetViewColor(216, 216, 216);
}

BMenuBar::~BMenuBar()
{
	if (kit::DataOf(this).tracker != nullptr)
		kit::DataOf(this).tracker->Detach();
}

// The last bar attached is the window's key menu bar, the one its shortcuts go to.
void BMenuBar::AttachedToWindow()
{
	BWindow* window = Window();
	if (window == nullptr)
		return;
	window->SetKeyMenuBar(this);
	if (kit::DataOf(this).tracker == nullptr)
		kit::DataOf(this).tracker = std::make_unique<kit::MenuTracker>(this);
	kit::DataOf(this).tracker->Attach(&kit::PortOf(window));
}

void BMenuBar::DetachedFromWindow()
{
	if (kit::DataOf(this).tracker != nullptr)
		kit::DataOf(this).tracker->Detach();
	BWindow* window = Window();
	if (window != nullptr && window->KeyMenuBar() == this)
		window->SetKeyMenuBar(NULL);
}

// Titles are pressed through the tracker, which sees the press first; a press that reaches
// the view fell beside the titles.
void BMenuBar::MouseDown(BPoint where)
{
	(void)where;
}
