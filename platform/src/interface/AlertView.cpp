// What an alert shows: the grey face with its stripe and icon, the text, and the buttons.
#include "interface/AlertView.h"

#include "interface/AlertData.h"

#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

const rgb_color kFace = {216, 216, 216, 255};
const rgb_color kStripe = {184, 184, 184, 255};
const rgb_color kText = {0, 0, 0, 255};
const rgb_color kButtonFace = {232, 232, 232, 255};
const rgb_color kButtonPressed = {184, 184, 184, 255};
const rgb_color kButtonLight = {255, 255, 255, 255};
const rgb_color kButtonEdge = {120, 120, 120, 255};
// The ring's colour; its distance from the button is AlertData::kDefaultRing, which needs the
// qualified name here.
const rgb_color kDefaultRing = {72, 72, 72, 255};
// The platform marks the control with the keyboard focus in this blue.
const rgb_color kFocusMark = {0, 0, 229, 255};

}  // namespace

// The buttons must be in data already, as the focus is worked out once from their count. Without
// buttons it is -1, which matches no index when drawing.
AlertView::AlertView(BRect frame, const AlertData* data)
	: BView(frame, "alert_view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	  fData(data),
	  fFocused(int32(data->buttons.size()) - 1)
{
	SetViewColor(kFace);
}

void AlertView::AttachedToWindow()
{
	// Keys go to the window's focus view, so without this KeyDown() would not be reached.
	MakeFocus(true);
}

// Paints everything from back to front whatever the update area. The icon must follow the stripe,
// since it straddles the stripe's right edge at x 29.
void AlertView::Draw(BRect updateRect)
{
	(void)updateRect;
	BRect bounds = Bounds();
	SetHighColor(kFace);
	FillRect(bounds);
	SetHighColor(kStripe);
	FillRect(BRect(0, 0, AlertData::kStripeWidth - 1, bounds.bottom));
	_DrawIcon();

	SetHighColor(kText);
	SetFontSize(AlertData::kFontSize);
	for (size_t i = 0; i < fData->lines.size(); i++) {
		// Rounded to a whole pixel: with a text top of 6, a line height of 15 and an ascent of
		// 11.2, the second line has its baseline at floor(6 + 15 + 11.2 + 0.5) = 32.
		float baseline =
			std::floor(fData->textTop + float(fData->lineHeight) * float(i) + fData->ascent + 0.5f);
		DrawString(fData->lines[i].c_str(), BPoint(fData->textLeft, baseline));
	}
	for (size_t i = 0; i < fData->buttons.size(); i++)
		_DrawButton(int32(i));
}

// Drawn with the kit's own shapes: a disc in the kind's colour with a white mark on it, an
// "i" for information, an exclamation mark for warnings and stops.
void AlertView::_DrawIcon()
{
	alert_type type = fData->type;
	if (type == B_EMPTY_ALERT)
		return;
	// These colours serve B_INFO_ALERT. A stop alert replaces only disc and rim and so keeps the
	// white mark, while idea and warning set a dark one.
	rgb_color disc = {24, 96, 200, 255};
	rgb_color rim = {10, 56, 140, 255};
	rgb_color mark = {255, 255, 255, 255};
	if (type == B_IDEA_ALERT) {
		disc = {240, 200, 40, 255};
		rim = {170, 130, 10, 255};
		mark = {60, 40, 0, 255};
	} else if (type == B_WARNING_ALERT) {
		disc = {250, 180, 20, 255};
		rim = {180, 110, 0, 255};
		mark = {0, 0, 0, 255};
	} else if (type == B_STOP_ALERT) {
		disc = {210, 30, 30, 255};
		rim = {130, 10, 10, 255};
	}
	float left = AlertData::kIconLeft;
	float top = AlertData::kIconTop;
	// The centre is (33, 21); with radius 15 the disc spans x 18 to 48 and y 6 to 36.
	BPoint centre(left + 15, top + 15);
	SetHighColor(disc);
	FillEllipse(centre, 15, 15);
	SetHighColor(rim);
	StrokeEllipse(centre, 15, 15);

	SetHighColor(mark);
	float cx = centre.x;
	if (type == B_INFO_ALERT || type == B_IDEA_ALERT) {
		FillEllipse(BPoint(cx, top + 8), 2, 2);
		FillRect(BRect(cx - 2, top + 13, cx + 2, top + 23));
		FillRect(BRect(cx - 4, top + 13, cx - 2, top + 14));
		FillRect(BRect(cx - 4, top + 23, cx + 4, top + 24));
	} else {
		FillRect(BRect(cx - 2, top + 5, cx + 2, top + 18));
		FillEllipse(BPoint(cx, top + 23), 2, 2);
	}
}

void AlertView::_DrawButton(int32 index)
{
	const AlertData::Button& button = fData->buttons[size_t(index)];
	BRect frame = button.frame;
	bool isDefault = index == int32(fData->buttons.size()) - 1;
	// True only while the pointer is over the button it went down on, so dragging off shows the
	// button raised again.
	bool pressed = index == fTracking && fTrackingInside;

	if (isDefault) {
		SetHighColor(kDefaultRing);
		// Two one-pixel outlines, 3 and 2 pixels out, leave one pixel of face next to the edge.
		// For a frame starting at x 241 they lie at 238 and 239.
		StrokeRect(frame.InsetByCopy(-AlertData::kDefaultRing, -AlertData::kDefaultRing));
		StrokeRect(frame.InsetByCopy(-AlertData::kDefaultRing + 1, -AlertData::kDefaultRing + 1));
	}
	SetHighColor(kButtonEdge);
	StrokeRect(frame);
	BRect inside = frame.InsetByCopy(1, 1);
	SetHighColor(pressed ? kButtonPressed : kButtonFace);
	FillRect(inside);
	if (!pressed) {
		SetHighColor(kButtonLight);
		StrokeLine(inside.LeftTop(), BPoint(inside.right, inside.top));
		StrokeLine(inside.LeftTop(), BPoint(inside.left, inside.bottom));
	}

	SetHighColor(kText);
	SetFontSize(AlertData::kFontSize);
	float width = StringWidth(button.label.c_str());
	// Centres the label: in a frame from 241 to 300, a 25 pixel label starts at floor(241 + 35 /
	// 2) = 258.
	float x = std::floor(frame.left + (frame.Width() + 1 - width) / 2);
	float baseline = std::floor(
		frame.top + (frame.Height() + 1 - float(fData->lineHeight)) / 2 + fData->ascent + 0.5f);
	DrawString(button.label.c_str(), BPoint(x, baseline));
	// The keyboard focus: a line under the label.
	if (index == fFocused) {
		SetHighColor(kFocusMark);
		// This line falls inside the button's frame, so invalidating the frame is enough to show a
		// focus change.
		float y = baseline + 2;
		StrokeLine(BPoint(x, y), BPoint(x + std::ceil(width) - 1, y));
	}
}

// Tests the frames alone, so a click on the default button's ring hits nothing and gives -1.
int32 AlertView::_ButtonAt(BPoint where) const
{
	for (size_t i = 0; i < fData->buttons.size(); i++) {
		if (fData->buttons[i].frame.Contains(where))
			return int32(i);
	}
	return -1;
}

// Only starts tracking; nothing is sent until MouseUp(). A press beside the buttons leaves
// fTracking at -1, which makes the following moves and the release do nothing.
void AlertView::MouseDown(BPoint where)
{
	fTracking = _ButtonAt(where);
	fTrackingInside = fTracking >= 0;
	if (fTracking >= 0)
		Invalidate(fData->buttons[size_t(fTracking)].frame);
}

void AlertView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	(void)transit;
	(void)dragMessage;
	if (fTracking < 0)
		return;
	bool inside = fData->buttons[size_t(fTracking)].frame.Contains(where);
	// Redraws only when the pointer crosses the button's edge, not on each move.
	if (inside != fTrackingInside) {
		fTrackingInside = inside;
		Invalidate(fData->buttons[size_t(fTracking)].frame);
	}
}

// A button is pressed when the pointer goes down and comes up on it, as with any button.
void AlertView::MouseUp(BPoint where)
{
	// Tracking is cleared before the redraw and the press, so the button is painted raised and
	// later moves are ignored.
	int32 tracking = fTracking;
	fTracking = -1;
	fTrackingInside = false;
	if (tracking < 0)
		return;
	Invalidate(fData->buttons[size_t(tracking)].frame);
	// Decided by the release point itself rather than fTrackingInside, which only reflects the
	// last move received.
	if (fData->buttons[size_t(tracking)].frame.Contains(where))
		_Press(tracking);
}

void AlertView::KeyDown(const char* bytes, int32 numBytes)
{
	// Shortcuts are single bytes, so multi-byte characters are dropped. The empty check also keeps
	// last and fFocused from being used as an index of -1 below.
	if (numBytes != 1 || fData->buttons.empty())
		return;
	// A button's own key comes first, so that Escape given to a Cancel button presses it.
	for (size_t i = 0; i < fData->buttons.size(); i++) {
		// A shortcut of 0 means none. The match is case-sensitive, and if two buttons share a key
		// the lower index wins.
		if (fData->buttons[i].shortcut != 0 && fData->buttons[i].shortcut == bytes[0]) {
			_Press(int32(i));
			return;
		}
	}
	int32 last = int32(fData->buttons.size()) - 1;
	bool shift = false;
	if (BWindow* window = Window()) {
		// The modifiers come from the message the window is handling; if it has none, Tab counts
		// as unshifted.
		int32 modifiers = 0;
		if (window->CurrentMessage() != nullptr
			&& window->CurrentMessage()->FindInt32("modifiers", &modifiers) == B_OK)
			shift = (modifiers & B_SHIFT_KEY) != 0;
	}
	switch (bytes[0]) {
		// With three buttons last is 2: Tab goes from 2 to 0, and Shift+Tab from 0 to 2. The
		// arrows stop at the ends instead, where _Focus() finds the same index and does nothing.
		case B_TAB:
			if (shift)
				_Focus(fFocused > 0 ? fFocused - 1 : last);
			else
				_Focus(fFocused < last ? fFocused + 1 : 0);
			break;
		case B_LEFT_ARROW: _Focus(std::max(fFocused - 1, int32(0))); break;
		case B_RIGHT_ARROW: _Focus(std::min(fFocused + 1, last)); break;
		case B_SPACE: _Press(fFocused); break;
		case B_ENTER: _Press(last); break;
		case B_ESCAPE: _Press(0); break;
		default: break;
	}
}

void AlertView::_Focus(int32 index)
{
	if (index == fFocused)
		return;
	int32 old = fFocused;
	fFocused = index;
	// Both buttons need a redraw: the old one to lose its focus line, the new one to gain it.
	Invalidate(fData->buttons[size_t(old)].frame);
	Invalidate(fData->buttons[size_t(index)].frame);
}

// Only posts the answer; BAlert::MessageReceived() checks the index, keeps the first answer and
// closes the alert. Enter with three buttons posts 2, which Go() then returns.
void AlertView::_Press(int32 index)
{
	BWindow* window = Window();
	if (window == nullptr)
		return;
	BMessage message(kAlertButtonPressed);
	message.AddInt32("which", index);
	window->PostMessage(&message);
}

}  // namespace kit
