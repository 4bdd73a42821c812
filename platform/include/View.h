// A view: a rectangle of a window that draws itself and receives the pointer and the keys.
#ifndef _VIEW_H
#define _VIEW_H

#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BMessage;
class BWindow;

namespace kit {
struct Inside;
struct ViewState;
}  // namespace kit

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	// Hooks, called on the window's thread.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();
	virtual void MakeFocus(bool focus = true);

	BWindow* Window() const;
	bool IsFocus() const;

	// Frame() in the window's coordinates, Bounds() in the view's own, from (0, 0).
	BRect Frame() const;
	BRect Bounds() const;
	uint32 Flags() const;
	uint32 ResizingMode() const;

	// Asks for Draw() later: the window fills the view with its view colour first.
	void Invalidate();
	void Invalidate(BRect rect);

	void SetHighColor(rgb_color color);
	void SetHighColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color LowColor() const;
	void SetViewColor(rgb_color color);
	void SetViewColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color ViewColor() const;

	// Integer coordinates fall on pixel centres; edges and end points are included.
	void FillRect(BRect rect, pattern fill = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern stroke = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, pattern fill = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern stroke = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern fill = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern stroke = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, pattern stroke = B_SOLID_HIGH);
	void StrokeLine(BPoint end, pattern stroke = B_SOLID_HIGH);

	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	BPoint PenLocation() const;

	void SetFontSize(float size);
	float FontSize() const;
	// The baseline starts at the pen; the pen ends just past the text.
	void DrawString(const char* string);
	void DrawString(const char* string, BPoint where);
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	// Flush() hands what was drawn to the screen; Sync() also waits until it is there.
	void Flush() const;
	void Sync() const;

private:
	friend class BWindow;
	friend struct kit::Inside;
	kit::ViewState& State() const { return *fState; }

	kit::ViewState* fState;
};

#endif
