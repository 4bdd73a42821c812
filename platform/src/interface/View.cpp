// A view: its place in the window, its graphics state, and its drawing.
//
// A view draws through its window's picture (interface/WindowSurface.h), in the view's
// coordinates and clipped to its frame; the picture notes what changed, and the window hands
// that over once the current message is done. An unattached view draws nothing.
#include <View.h>

#include "app/AppContext.h"
#include "interface/Inside.h"
#include "interface/ViewState.h"
#include "interface/WindowPort.h"
#include "render/FontEngine.h"
#include "render/Rasterizer.h"

#include <Window.h>

#include <cstring>

namespace {

uint32_t Pack(rgb_color color)
{
	return kit::PackColor(color.red, color.green, color.blue, 255);
}

// Every row of the pattern is that byte; one comparison, as every shape call asks.
bool IsUniform(const pattern& fill, uint8 byte)
{
	static_assert(sizeof(fill.data) == sizeof(uint64));
	uint64 rows;
	std::memcpy(&rows, fill.data, sizeof(rows));
	return rows == uint64(byte) * 0x0101010101010101ull;
}

// Draws a shape with a pattern: solid patterns straight, others through a mask of the
// shape's pixels, each then taking the high or the low colour by its bit. Returns the surface
// pixels it may have changed.
template <typename Shape>
kit::IntRect DrawPatterned(
	const kit::Canvas& canvas, const pattern& fill, rgb_color high, rgb_color low, Shape shape)
{
	if (IsUniform(fill, 0xff))
		return shape(canvas, Pack(high));
	if (IsUniform(fill, 0x00))
		return shape(canvas, Pack(low));
	if (canvas.clip.IsEmpty())
		return kit::IntRect{};
	kit::Surface mask(canvas.clip.Width(), canvas.clip.Height(), 0);
	kit::Canvas maskCanvas;
	maskCanvas.surface = &mask;
	maskCanvas.originX = canvas.originX - canvas.clip.left;
	maskCanvas.originY = canvas.originY - canvas.clip.top;
	maskCanvas.clip = mask.Bounds();
	maskCanvas.scale = canvas.scale;
	kit::IntRect drawn = shape(maskCanvas, 0xffffffff);
	// The pattern repeats every eight of the view's pixels, whatever the scale.
	const int32_t scale = canvas.scale > 1 ? canvas.scale : 1;
	auto patternIndex = [scale](int32_t offset) {
		int32_t pixel = offset >= 0 ? offset / scale : -((-offset + scale - 1) / scale);
		return (pixel % 8 + 8) % 8;
	};
	for (int32_t y = 0; y < mask.Height(); y++) {
		int32_t surfaceY = canvas.clip.top + y;
		uint8 row = fill.data[patternIndex(surfaceY - canvas.originY)];
		for (int32_t x = 0; x < mask.Width(); x++) {
			if (mask.Pixel(x, y) == 0)
				continue;
			int32_t surfaceX = canvas.clip.left + x;
			int32_t bit = patternIndex(surfaceX - canvas.originX);
			bool isHigh = (row & (0x80 >> bit)) != 0;
			canvas.surface->SetPixel(surfaceX, surfaceY, Pack(isHigh ? high : low));
		}
	}
	if (drawn.IsEmpty())
		return drawn;
	return kit::IntRect{drawn.left + canvas.clip.left, drawn.top + canvas.clip.top,
		drawn.right + canvas.clip.left, drawn.bottom + canvas.clip.top};
}

// A shape in a pattern that is neither all high nor all low colour: drawn here, and kept out
// of line so that the solid shapes' way stays short.
[[gnu::noinline]] void DrawMixedShape(kit::WindowSurface& picture, const kit::ViewState& state,
	kit::Shape shape, float a, float b, float c, float d, const pattern& fill)
{
	const kit::GraphicsState& graphics = state.graphics;
	picture.Paint(state, [&](const kit::Canvas& canvas) {
		return DrawPatterned(
			canvas, fill, graphics.high, graphics.low, [&](const kit::Canvas& on, uint32_t color) {
				return kit::DrawShape(on, shape, a, b, c, d, color);
			});
	});
}

// Solid shapes go to the window, which may draw them with the patch they belong to; patterned
// ones are drawn here.
void DrawShape(
	const BView* view, kit::Shape shape, float a, float b, float c, float d, const pattern& fill)
{
	const kit::ViewState& state = kit::StateOf(view);
	if (state.window == NULL)
		return;
	kit::WindowSurface& picture = kit::PortOf(state.window).Picture();
	if (IsUniform(fill, 0xff))
		picture.DrawShape(state, shape, a, b, c, d, state.graphics.highPixel);
	else if (IsUniform(fill, 0x00))
		picture.DrawShape(state, shape, a, b, c, d, state.graphics.lowPixel);
	else
		DrawMixedShape(picture, state, shape, a, b, c, d, fill);
}

}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fState(new kit::ViewState)
{
	fState->frame = frame;
	fState->SetPixelFrame(frame);
	fState->resizingMode = resizingMode;
	fState->flags = flags;
}

BView::~BView()
{
	if (fState->window != NULL)
		fState->window->RemoveChild(this);
	delete fState;
}

void BView::AttachedToWindow() {}
void BView::DetachedFromWindow() {}
void BView::Draw(BRect updateRect)
{
	(void)updateRect;
}
void BView::MouseDown(BPoint where)
{
	(void)where;
}
void BView::MouseUp(BPoint where)
{
	(void)where;
}
void BView::KeyUp(const char* bytes, int32 numBytes)
{
	(void)bytes;
	(void)numBytes;
}
void BView::Pulse() {}

void BView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	(void)where;
	(void)transit;
	(void)dragMessage;
}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
	(void)bytes;
	(void)numBytes;
}

// The window's one focus view; the old one hears MakeFocus(false). No effect unattached.
void BView::MakeFocus(bool focus)
{
	BWindow* window = fState->window;
	if (window == NULL)
		return;
	kit::WindowPort& port = kit::PortOf(window);
	if (focus) {
		if (port.Focus() == this)
			return;
		BView* previous = port.Focus();
		port.SetFocus(this);
		if (previous != NULL)
			previous->MakeFocus(false);
	} else if (port.Focus() == this)
		port.SetFocus(NULL);
}

BWindow* BView::Window() const
{
	return fState->window;
}

bool BView::IsFocus() const
{
	return fState->window != NULL && fState->window->CurrentFocus() == this;
}

BRect BView::Frame() const
{
	return fState->frame;
}

BRect BView::Bounds() const
{
	return BRect(0, 0, fState->frame.Width(), fState->frame.Height());
}

uint32 BView::Flags() const
{
	return fState->flags;
}

uint32 BView::ResizingMode() const
{
	return fState->resizingMode;
}

void BView::Invalidate()
{
	if (fState->window != NULL)
		kit::PortOf(fState->window).RequestUpdate(this);
}

// The whole view is repainted whatever the rectangle: the updates are not clipped yet.
void BView::Invalidate(BRect rect)
{
	if (rect.IsValid() && rect.Intersects(Bounds()))
		Invalidate();
}

void BView::SetHighColor(rgb_color color)
{
	fState->graphics.high = color;
	fState->graphics.highPixel = Pack(color);
}
rgb_color BView::HighColor() const
{
	return fState->graphics.high;
}
void BView::SetLowColor(rgb_color color)
{
	fState->graphics.low = color;
	fState->graphics.lowPixel = Pack(color);
}
rgb_color BView::LowColor() const
{
	return fState->graphics.low;
}
void BView::SetViewColor(rgb_color color)
{
	fState->viewColor = color;
}
rgb_color BView::ViewColor() const
{
	return fState->viewColor;
}

void BView::SetHighColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetHighColor(make_color(red, green, blue, alpha));
}

void BView::SetLowColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetLowColor(make_color(red, green, blue, alpha));
}

void BView::SetViewColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}

void BView::FillRect(BRect rect, pattern fill)
{
	DrawShape(this, kit::Shape::kFillRect, rect.left, rect.top, rect.right, rect.bottom, fill);
}

void BView::StrokeRect(BRect rect, pattern stroke)
{
	DrawShape(this, kit::Shape::kStrokeRect, rect.left, rect.top, rect.right, rect.bottom, stroke);
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern fill)
{
	DrawShape(this, kit::Shape::kFillEllipse, center.x, center.y, xRadius, yRadius, fill);
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern stroke)
{
	DrawShape(this, kit::Shape::kStrokeEllipse, center.x, center.y, xRadius, yRadius, stroke);
}

void BView::FillEllipse(BRect rect, pattern fill)
{
	FillEllipse(BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
		rect.Width() / 2, rect.Height() / 2, fill);
}

void BView::StrokeEllipse(BRect rect, pattern stroke)
{
	StrokeEllipse(BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
		rect.Width() / 2, rect.Height() / 2, stroke);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern stroke)
{
	fState->graphics.pen = end;
	DrawShape(this, kit::Shape::kLine, start.x, start.y, end.x, end.y, stroke);
}

void BView::StrokeLine(BPoint end, pattern stroke)
{
	StrokeLine(fState->graphics.pen, end, stroke);
}

void BView::MovePenTo(BPoint point)
{
	fState->graphics.pen = point;
}
void BView::MovePenTo(float x, float y)
{
	fState->graphics.pen = BPoint(x, y);
}
BPoint BView::PenLocation() const
{
	return fState->graphics.pen;
}

void BView::SetFontSize(float size)
{
	if (size > 0)
		fState->graphics.fontSize = size;
}

float BView::FontSize() const
{
	return fState->graphics.fontSize;
}

void BView::DrawString(const char* string)
{
	if (string == NULL)
		return;
	int32 length = int32(strlen(string));
	kit::GraphicsState& graphics = fState->graphics;
	float advance = 0;
	if (fState->window != NULL) {
		advance = kit::PortOf(fState->window)
					  .Picture()
					  .DrawText(*fState, graphics.pen.x, graphics.pen.y, string, length,
						  graphics.fontSize, graphics.highPixel);
	} else {
		advance = kit::AppFonts().StringWidth(string, length, graphics.fontSize);
	}
	graphics.pen.x += advance;
}

void BView::DrawString(const char* string, BPoint where)
{
	fState->graphics.pen = where;
	DrawString(string);
}

float BView::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	return StringWidth(string, int32(strlen(string)));
}

float BView::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	length = int32(strnlen(string, size_t(length)));
	return kit::AppFonts().StringWidth(string, length, fState->graphics.fontSize);
}

void BView::Flush() const
{
	if (fState->window != NULL)
		kit::PortOf(fState->window).PresentNow();
}

void BView::Sync() const
{
	if (fState->window != NULL)
		kit::PortOf(fState->window).PresentAndWait();
}
