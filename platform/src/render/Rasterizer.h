// Exact integer rasterization of the kit's primitives into a Canvas.
//
// Coordinates are the view's; integer coordinates fall on pixel centres. Rectangles and lines
// include their right and bottom edges and both end points. On a canvas of scale s each of
// the view's pixels is s x s surface pixels: rectangles and lines cover exactly the blocks of
// the view's pixels they cover at scale 1, while ellipses are worked out at the surface's own
// pixels, so that their edges are as fine as the screen. Every entry point clips to the
// canvas's clip and returns early when nothing is left. Colours are 0xAARRGGBB, drawn opaque.
// Each returns the surface pixels it may have changed, as a rectangle within the clip (empty
// when it drew nothing), so that a window knows what to hand over.
#ifndef KIT_RENDER_RASTERIZER_H
#define KIT_RENDER_RASTERIZER_H

#include "render/Surface.h"

namespace kit {

// Every pixel inside (left, top)-(right, bottom) or on its edges.
IntRect FillRect(
	const Canvas& canvas, float left, float top, float right, float bottom, uint32_t color);
// The one-pixel ring of the same pixels.
IntRect StrokeRect(
	const Canvas& canvas, float left, float top, float right, float bottom, uint32_t color);
// A one-pixel line, both end points included.
IntRect StrokeLine(const Canvas& canvas, float x0, float y0, float x1, float y1, uint32_t color);
// The ellipse inscribed in (cx - rx, cy - ry)-(cx + rx, cy + ry), symmetric about its centre.
IntRect FillEllipse(const Canvas& canvas, float cx, float cy, float rx, float ry, uint32_t color);
// The one-pixel outline of the same ellipse.
IntRect StrokeEllipse(const Canvas& canvas, float cx, float cy, float rx, float ry, uint32_t color);
// Blends an 8-bit coverage mask (width x height, rowBytes apart) in the colour with its top
// left at (x, y) surface pixels from the view's origin (the view's coordinates at scale 1):
// dst + (colour - dst) * coverage / 255, rounded.
IntRect BlendMask(const Canvas& canvas, int32_t x, int32_t y, const uint8_t* mask, int32_t width,
	int32_t height, int32_t rowBytes, uint32_t color);

}  // namespace kit

#endif
