// A window's picture: the frame it is drawn on (the display's buffer, or one of its own), the
// damage, the overlays and the hand-over.
#include "interface/WindowSurface.h"

#include "app/AppContext.h"
#include "render/FontEngine.h"
#include "render/Rasterizer.h"

#include <algorithm>

namespace kit {

void WindowSurface::SetSize(int32_t width, int32_t height, int32_t scale)
{
	fWidth = width * scale;
	fHeight = height * scale;
	fScale = scale;
	fDamage.SetBounds(IntRect{0, 0, fWidth - 1, fHeight - 1});
}

void WindowSurface::SetDisplay(DisplayWindow* display, std::function<void(const IntRect&)> repaint)
{
	fDisplay = display;
	fRepaint = std::move(repaint);
}

// The display's buffer where it lends one; else the frame of the surface's own, made white
// the first time. A picture the window had is carried over where it can be read (from its own
// frame into a buffer now lent), else the views draw it again.
void WindowSurface::_Borrow()
{
	LentPixels loan;
	if (fDisplay != nullptr && fDisplay->BorrowPixels(&loan) && loan.pixels != nullptr) {
		// Not fresh, the buffer holds the frame handed over last, though it may be another
		// of the display's (one that takes turns brings the one it lends up to date).
		const bool same =
			fLent && !loan.fresh && loan.width == fFrame.Width() && loan.height == fFrame.Height();
		if (same && loan.pixels != fFrame.Data())
			fFrame = Surface::Over(loan.pixels, loan.width, loan.height, loan.pitch);
		if (!same) {
			Surface own = std::move(fOwn);
			fFrame = Surface::Over(loan.pixels, loan.width, loan.height, loan.pitch);
			_Switched(fFrame.Bounds());
			if (own.Width() > 0) {
				const IntRect both = own.Bounds().Intersect(fFrame.Bounds());
				CopyArea(fFrame.Data(), fFrame.Pitch(), own.Data(), own.Pitch(), both);
			} else if (loan.fresh && fHasPicture && fRepaint) {
				fRepaint(fDamage.Bounds());
			}
		}
		fLent = true;
		fHeld = true;
		return;
	}
	if (fOwn.Width() == 0) {
		// The display's buffer, and what it held, cannot be read any more.
		fOwn = Surface(fWidth, fHeight, 0xffffffff);
		fFrame = Surface::Over(fOwn.Data(), fWidth, fHeight, fOwn.Pitch());
		_Switched(fFrame.Bounds());
		if (fLent && fHasPicture && fRepaint)
			fRepaint(fDamage.Bounds());
	}
	fLent = false;
	fHeld = true;
}

// No patch lies anywhere on a buffer drawn on first, and all of it is handed over.
void WindowSurface::_Switched(const IntRect& bounds)
{
	fPatches.ForgetAll();
	fDamage.SetBounds(bounds.Intersect(IntRect{0, 0, fWidth - 1, fHeight - 1}));
	fDamage.AddAll();
}

void WindowSurface::_OfferShape(
	const ViewState& state, Shape shape, float a, float b, float c, float d, uint32_t color)
{
	_Hold();
	fPatches.Offer(&state, _CanvasOf(state), shape, a, b, c, d, color, fDamage);
}

float WindowSurface::DrawText(const ViewState& state, float x, float y, const char* text,
	int32_t length, float size, uint32_t color)
{
	_Hold();
	const Canvas canvas = _CanvasOf(state);
	FontEngine& fonts = AppFonts();
	// Everything the text's pixels depend on: the engine, the canvas (where the view lies and
	// what it may draw on, at what scale), where, how large, what colour, and the text.
	const FontEngine* engine = &fonts;
	const int32_t place[7] = {canvas.originX, canvas.originY, canvas.scale, canvas.clip.left,
		canvas.clip.top, canvas.clip.right, canvas.clip.bottom};
	const float numbers[3] = {x, y, size};
	fTextKey.assign(reinterpret_cast<const char*>(&engine), sizeof(engine));
	fTextKey.append(reinterpret_cast<const char*>(place), sizeof(place));
	fTextKey.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
	fTextKey.append(reinterpret_cast<const char*>(&color), sizeof(color));
	fTextKey.append(text, size_t(length));
	return fPatches.OfferText(
		&state, fTextKey,
		[&](float* advance) {
			IntRect touched;
			*advance = fonts.DrawString(canvas, x, y, text, length, size, color, &touched);
			return touched;
		},
		fDamage);
}

// #pragma mark - Overlays

IntRect WindowSurface::_OverlayArea(const Overlay& overlay) const
{
	if (overlay.surface == nullptr)
		return IntRect{};
	const int32_t x = overlay.x * fScale;
	const int32_t y = overlay.y * fScale;
	return IntRect{x, y, x + overlay.surface->Width() - 1, y + overlay.surface->Height() - 1}
		.Intersect(IntRect{0, 0, fWidth - 1, fHeight - 1});
}

void WindowSurface::AddOverlay(const Overlay* overlay)
{
	ShownOverlay shown;
	shown.overlay = overlay;
	shown.at = _OverlayArea(*overlay);
	fOverlays.push_back(shown);
	fDamage.Add(shown.at);
}

void WindowSurface::RemoveOverlay(const Overlay* overlay)
{
	for (auto it = fOverlays.begin(); it != fOverlays.end();) {
		if (it->overlay == overlay) {
			const IntRect was = it->at;
			it = fOverlays.erase(it);
			_Uncovered(was, IntRect{});
		} else {
			++it;
		}
	}
}

void WindowSurface::DamageOverlay(const Overlay* overlay)
{
	for (ShownOverlay& shown : fOverlays) {
		if (shown.overlay != overlay)
			continue;
		const IntRect was = shown.at;
		shown.at = _OverlayArea(*overlay);
		fDamage.Add(shown.at);
		_Uncovered(was, shown.at);
	}
}

// What an overlay covered and no longer does holds its pixels still: the views beneath draw
// there again, as they would on a screen that moved a window off them.
void WindowSurface::_Uncovered(const IntRect& was, const IntRect& is)
{
	if (was.IsEmpty())
		return;
	const IntRect kept = was.Intersect(is);
	if (kept == was)
		return;
	// What no view covers shows the window's own white, as a frame new made does.
	_Hold();
	fPatches.Flush(fDamage);
	Canvas canvas;
	canvas.surface = &fFrame;
	canvas.clip = was.Intersect(fFrame.Bounds());
	FillRect(canvas, float(canvas.clip.left), float(canvas.clip.top), float(canvas.clip.right),
		float(canvas.clip.bottom), 0xffffffff);
	_Touched(was);
	if (fRepaint)
		fRepaint(was);
}

// The overlays' pixels over the frame's inside the rectangle; opaque where they draw, alpha 0
// leaves the frame beneath. The patches' notes of what lies beneath stay: while an overlay
// covers a patch nothing of it shows, and where it leaves one the notes are forgotten.
void WindowSurface::_ComposeOverlays(const IntRect& rect)
{
	for (const ShownOverlay& shown : fOverlays) {
		const Overlay& overlay = *shown.overlay;
		const IntRect area = shown.at.Intersect(rect).Intersect(fFrame.Bounds());
		if (area.IsEmpty())
			continue;
		for (int32_t y = area.top; y <= area.bottom; y++) {
			const uint32_t* from = overlay.surface->Row(y - overlay.y * fScale);
			uint32_t* to = fFrame.Row(y);
			for (int32_t x = area.left; x <= area.right; x++) {
				const uint32_t pixel = from[x - overlay.x * fScale];
				if ((pixel >> 24) != 0)
					to[x] = pixel | 0xff000000;
			}
		}
	}
}

// #pragma mark - The hand-over

uint64_t WindowSurface::Present()
{
	_Hold();
	fPatches.Flush(fDamage);
	fHanded = fDamage.Rects();
	fDamage.Clear();
	if (!fOverlays.empty()) {
		for (const IntRect& rect : fHanded)
			_ComposeOverlays(rect);
	}
	if (!fHanded.empty())
		fHasPicture = true;
	fHeld = false;
	if (fDisplay == nullptr)
		return 0;
	if (fLent)
		return fDisplay->ReturnPixels(fHanded);
	return fDisplay->Present(fFrame, fHanded);
}

void WindowSurface::Recover()
{
	// A buffer still held is given back first, so that the display may have replaced it.
	if (fHeld)
		Present();
	_Hold();
	fDamage.AddAll();
}

Surface WindowSurface::Copy()
{
	_Hold();
	fPatches.Flush(fDamage);
	Surface copy = fFrame;
	for (const IntRect& rect : fDamage.Rects()) {
		for (const ShownOverlay& shown : fOverlays) {
			const Overlay& overlay = *shown.overlay;
			const IntRect area = shown.at.Intersect(rect).Intersect(copy.Bounds());
			for (int32_t y = area.top; y <= area.bottom; y++) {
				for (int32_t x = area.left; x <= area.right; x++) {
					const uint32_t pixel =
						overlay.surface->Pixel(x - overlay.x * fScale, y - overlay.y * fScale);
					if ((pixel >> 24) != 0)
						copy.SetPixel(x, y, pixel | 0xff000000);
				}
			}
		}
	}
	return copy;
}

uint32_t WindowSurface::Pixel(int32_t x, int32_t y)
{
	const Surface copy = Copy();
	if (x < 0 || y < 0 || x >= copy.Width() || y >= copy.Height())
		return 0;
	return copy.Pixel(x, y);
}

}  // namespace kit
