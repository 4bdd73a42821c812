// A window's picture and its one owner: the frame the views, the menu bar and open menus draw
// on, what changed of it since it was last handed over, the patches drawn on it, the overlays
// over it, and the hand-over to the display.
//
// Where the display lends its own buffer (the X11 shared-memory image, SDL's window surface),
// the frame is that buffer: drawing goes straight into it and the hand-over only says which
// rectangles changed. Only where the display lends none does the surface keep a frame of its
// own, handed over through DisplayWindow::Present().
//
// Nothing else holds the frame: whoever draws does so through the operations here, which note
// what they touched (the damage, and the patches' record of what lies where) themselves. The
// damage is the one record of change, in frame pixels (the screen's: Scale() x Scale() for each
// of the window's).
//
// Threads: the window's thread, or whoever holds the window's lock.
#ifndef KIT_INTERFACE_WINDOW_SURFACE_H
#define KIT_INTERFACE_WINDOW_SURFACE_H

#include "display/Display.h"
#include "interface/ViewState.h"
#include "render/Damage.h"
#include "render/Patches.h"
#include "render/Surface.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {

// Something drawn over the views (an open menu), without being any view's: composed into the
// frame over what changed beneath it.
struct Overlay {
	const Surface* surface = nullptr;  // at the window's scale
	int32_t x = 0;  // window coordinates of its top-left pixel
	int32_t y = 0;
};

class WindowSurface {
public:
	WindowSurface() = default;
	WindowSurface(const WindowSurface&) = delete;
	WindowSurface& operator=(const WindowSurface&) = delete;

	// The frame of a window of width x height window pixels at that scale, white.
	void SetSize(int32_t width, int32_t height, int32_t scale);
	// The display it is handed to. repaint is called when views must draw again what lay in
	// a frame area: the display's buffer was replaced (the whole frame), or an overlay no
	// longer covers it.
	void SetDisplay(DisplayWindow* display, std::function<void(const IntRect&)> repaint);

	int32_t Scale() const { return fScale; }
	// The frame pixels of a rectangle of window pixels.
	IntRect ToFrame(const IntRect& rect) const
	{
		if (rect.IsEmpty())
			return rect;
		return IntRect{rect.left * fScale, rect.top * fScale, rect.right * fScale + fScale - 1,
			rect.bottom * fScale + fScale - 1};
	}

	// A view's solid shape in the rasterizer's arguments: drawn now or with the patch it
	// belongs to (see render/Patches.h). Inline: every drawing call comes here. A view's
	// canvas is fixed once it is built, so its state stands for it.
	void DrawShape(
		const ViewState& state, Shape shape, float a, float b, float c, float d, uint32_t color)
	{
		if (!fPatches.Append(&state, shape, a, b, c, d, color))
			_OfferShape(state, shape, a, b, c, d, color);
	}
	// A view's line of text, its baseline starting at (x, y) in view coordinates; returns its
	// advance. Text drawn again unchanged on the fill drawn right before it, where both still
	// lie, is not drawn again.
	float DrawText(const ViewState& state, float x, float y, const char* text, int32_t length,
		float size, uint32_t color);
	// Anything else drawn within a view's frame (a patterned shape, the menu bar, an update's
	// background): draw gets the view's canvas, good only for the call, and returns the frame
	// pixels it may have changed.
	template <typename Draw>
	void Paint(const ViewState& state, Draw&& draw)
	{
		const Canvas canvas = _OpenCanvas(state);
		_Touched(draw(canvas).Intersect(canvas.clip));
	}

	// Overlays are composed, in the order added, over the frame. Adding one, or changing its
	// pixels, place or size (then DamageOverlay()), damages where it lies; what it no longer
	// covers afterwards is the views' to draw again.
	void AddOverlay(const Overlay* overlay);
	void RemoveOverlay(const Overlay* overlay);
	void DamageOverlay(const Overlay* overlay);

	// Whether anything waits to be handed over, or the display's buffer to be given back
	// (drawing that changed nothing borrows it too).
	bool HasChanges() const { return fHeld || !fDamage.IsEmpty() || fPatches.IsWaiting(); }
	// Hands over what changed (an empty list still counts as a frame) and returns its serial.
	uint64_t Present();
	// The display lost its picture: it gets the whole frame again, or, where its buffer was
	// replaced, the views draw it again.
	void Recover();

	// The frame as it is now, overlays and all, and one pixel of it (for tests).
	Surface Copy();
	uint32_t Pixel(int32_t x, int32_t y);
	// Whether the frame is the display's own buffer.
	bool IsLent() const { return fLent; }
	const Patches& DrawnPatches() const { return fPatches; }

private:
	Canvas _CanvasOf(const ViewState& state)
	{
		Canvas canvas;
		canvas.surface = &fFrame;
		canvas.originX = state.originX * fScale;
		canvas.originY = state.originY * fScale;
		canvas.clip = ToFrame(state.pixelFrame).Intersect(fFrame.Bounds());
		canvas.scale = fScale;
		return canvas;
	}
	// A canvas to draw on now: the frame is at hand and the waiting patch drawn.
	Canvas _OpenCanvas(const ViewState& state)
	{
		_Hold();
		fPatches.Flush(fDamage);
		return _CanvasOf(state);
	}
	void _Touched(const IntRect& rect)
	{
		fPatches.Forget(rect);
		fDamage.Add(rect);
	}
	void _OfferShape(
		const ViewState& state, Shape shape, float a, float b, float c, float d, uint32_t color);
	// Makes the frame's pixels reachable for this turn: the display's buffer, borrowed, or the
	// surface's own frame.
	void _Hold()
	{
		if (!fHeld)
			_Borrow();
	}
	void _Borrow();
	// Another buffer than the one drawn on before.
	void _Switched(const IntRect& bounds);
	IntRect _OverlayArea(const Overlay& overlay) const;
	void _ComposeOverlays(const IntRect& rect);
	void _Uncovered(const IntRect& was, const IntRect& is);

	int32_t fWidth = 0;  // frame pixels
	int32_t fHeight = 0;
	int32_t fScale = 1;
	DisplayWindow* fDisplay = nullptr;
	std::function<void(const IntRect&)> fRepaint;

	// What is drawn on: a view of the display's buffer while lent, else of fOwn.
	Surface fFrame;
	Surface fOwn;
	bool fHeld = false;  // fFrame may be drawn on until the next hand-over
	bool fLent = false;  // fFrame is the display's
	bool fHasPicture = false;  // something was handed over: a fresh buffer lost it

	Damage fDamage;
	// The views' last patch, kept back until it is complete, and the patches drawn before.
	Patches fPatches;
	std::string fTextKey;  // DrawText()'s, kept for its buffer

	struct ShownOverlay {
		const Overlay* overlay = nullptr;
		IntRect at;  // where it lies, in frame pixels
	};
	std::vector<ShownOverlay> fOverlays;
	std::vector<IntRect> fHanded;  // kept, so that a hand-over does not allocate
};

}  // namespace kit

#endif
