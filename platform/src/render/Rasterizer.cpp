// Exact integer rasterization of rectangles, lines, ellipses and coverage masks.
//
// Supported: solid opaque fills and one-pixel strokes, masks blended in one colour, clipping
// to the canvas clip and the surface. Not yet: pen sizes above one, patterns, drawing modes,
// antialiased shape edges.
#include "render/Rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

// Coordinates beyond this are clamped, so that float-to-integer conversion and the products
// of the line and ellipse arithmetic stay defined whatever a caller passes.
constexpr int64_t kCoordLimit = int64_t(1) << 28;
// Above this radius the ellipse test leaves exact 64-bit arithmetic for double precision.
constexpr int64_t kExactRadius = 16383;
// Up to this radius an ellipse's half-widths come from a small per-thread cache.
constexpr int64_t kCachedRadius = 63;

// The drawable area: the canvas clip within the surface; empty when there is no surface.
IntRect DrawableArea(const Canvas& canvas)
{
	if (canvas.surface == nullptr)
		return IntRect{};
	return canvas.clip.Intersect(canvas.surface->Bounds());
}

// A view coordinate rounded to its pixel centre (floor(v + 0.5)) and moved to the surface.
// Returns false for NaN, which draws nothing.
inline bool ToPixel(float v, int32_t origin, int64_t* out)
{
	// Views mostly draw at whole coordinates: those need neither rounding nor doubles. The
	// range test is false for NaN and for values too large to convert, which go the long way.
	if (v > -16777216.0f && v < 16777216.0f) {
		const int32_t whole = int32_t(v);
		if (float(whole) == v) {
			*out = std::clamp<int64_t>(int64_t(whole) + origin, -kCoordLimit, kCoordLimit);
			return true;
		}
	}
	if (std::isnan(v))
		return false;
	double p = std::floor(double(v) + 0.5) + double(origin);
	p = std::clamp(p, double(-kCoordLimit), double(kCoordLimit));
	*out = int64_t(p);
	return true;
}

uint32_t Opaque(uint32_t color)
{
	return color | 0xff000000u;
}

// Rows up to this many pixels are filled by a plain loop; a library call costs more there.
constexpr int64_t kShortRun = 64;

// Four pixels a store: fixed-size copies become single vector moves, where a loop of single
// pixels would not be vectorized at the optimisation level the kit is built with.
inline void FillRun(uint32_t* pixels, int64_t count, uint32_t color)
{
	const uint32_t four[4] = {color, color, color, color};
	int64_t i = 0;
	for (; i + 4 <= count; i += 4)
		std::memcpy(pixels + i, four, sizeof(four));
	if (i + 2 <= count) {
		std::memcpy(pixels + i, four, 2 * sizeof(uint32_t));
		i += 2;
	}
	if (i < count)
		pixels[i] = color;
}

// Fills the pixels [x0, x1] of row y, already known to lie inside the drawable area.
inline void Span(Surface* surface, int64_t y, int64_t x0, int64_t x1, uint32_t color)
{
	FillRun(surface->Row(int32_t(y)) + x0, x1 - x0 + 1, color);
}

// Fills [x0, x1] of row y, clipped to the area.
inline void ClippedSpan(
	Surface* surface, const IntRect& area, int64_t y, int64_t x0, int64_t x1, uint32_t color)
{
	if (y < area.top || y > area.bottom)
		return;
	x0 = std::max<int64_t>(x0, area.left);
	x1 = std::min<int64_t>(x1, area.right);
	if (x0 <= x1)
		Span(surface, y, x0, x1, color);
}

// The box [l, r] x [t, b] clipped to the area, as a rectangle (empty when nothing is left).
IntRect ClippedBox(const IntRect& area, int64_t l, int64_t t, int64_t r, int64_t b)
{
	l = std::max<int64_t>(l, area.left);
	t = std::max<int64_t>(t, area.top);
	r = std::min<int64_t>(r, area.right);
	b = std::min<int64_t>(b, area.bottom);
	if (l > r || t > b)
		return IntRect{};
	return IntRect{int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
}

IntRect FillBox(Surface* surface, const IntRect& area, int64_t l, int64_t t, int64_t r, int64_t b,
	uint32_t color)
{
	const IntRect box = ClippedBox(area, l, t, r, b);
	if (box.IsEmpty())
		return box;
	l = box.left;
	t = box.top;
	r = box.right;
	b = box.bottom;
	const int64_t width = r - l + 1;
	const size_t stride = surface->Pitch();
	uint32_t* row = surface->Row(int32_t(t)) + l;
	if (width <= kShortRun) {
		for (int64_t y = t; y <= b; y++, row += stride)
			FillRun(row, width, color);
		return box;
	}
	// Wide boxes: later rows copy the first, as a block copy outruns filling long runs anew.
	FillRun(row, width, color);
	const uint32_t* first = row;
	for (int64_t y = t + 1; y <= b; y++)
		std::copy_n(first, size_t(width), row += stride);
	return box;
}

// Half-widths of an ellipse's rows: the pixel (cx + dx, cy + dy) lies inside when its centre
// lies inside the ellipse whose bounding box runs half a pixel beyond the outermost centres,
// i.e. semi-axes rx + 0.5 and ry + 0.5. In doubled units, with A = 2 rx + 1 and B = 2 ry + 1,
// that is (2 dx)^2 B^2 + (2 dy)^2 A^2 <= A^2 B^2. A and B are odd, so no pixel centre lies
// exactly on the curve and the test has no ties to break.
class EllipseRows {
public:
	EllipseRows(int64_t rx, int64_t ry) : fRx(rx), fRy(ry)
	{
		fCached = rx <= kCachedRadius && ry <= kCachedRadius;
		if (fCached)
			_LoadHalfWidths();
	}

	// The largest dx inside on row dy (|dy| <= ry).
	int64_t HalfWidth(int64_t dy) const
	{
		if (fCached)
			return fHalfWidths[size_t(dy)];
		const double a = double(fRx) + 0.5;
		const double b = double(fRy) + 0.5;
		const double f = 1.0 - (double(dy) / b) * (double(dy) / b);
		int64_t w = f <= 0 ? 0 : int64_t(std::floor(a * std::sqrt(f)));
		w = std::clamp<int64_t>(w, 0, fRx);
		if (fRx > kExactRadius || fRy > kExactRadius)
			return w;
		// The double estimate can be one off next to the curve; settle it exactly.
		while (w < fRx && _Inside(w + 1, dy))
			w++;
		while (w > 0 && !_Inside(w, dy))
			w--;
		return w;
	}

	// The half-width on row dy (0 <= dy <= ry), given w, that of a row nearer the centre:
	// each row's inside is one run about the centre, and it narrows away from the centre.
	int64_t NextHalfWidth(int64_t w, int64_t dy) const
	{
		if (fCached)
			return fHalfWidths[size_t(dy)];
		if (fRx > kExactRadius || fRy > kExactRadius)
			return HalfWidth(dy);
		while (w > 0 && !_Inside(w, dy))
			w--;
		return w;
	}

	// Calls row(py, |dy|, halfWidth) for every row of the ellipse centred on row y that lies
	// within the area: first the centre row and those below it, then those above it, each run
	// moving away from the centre so that the half-width only has to shrink.
	template <typename Row>
	void ForEachRow(int64_t y, const IntRect& area, Row row) const
	{
		const int64_t top = std::max(y - fRy, int64_t(area.top));
		const int64_t bottom = std::min(y + fRy, int64_t(area.bottom));
		if (top > bottom)
			return;
		// Below and on the centre: |dy| = py - y grows with py.
		const int64_t firstBelow = std::max(top, y);
		int64_t w = 0;
		for (int64_t py = firstBelow; py <= bottom; py++) {
			const int64_t dy = py - y;
			w = py == firstBelow ? HalfWidth(dy) : NextHalfWidth(w, dy);
			row(py, dy, w);
		}
		// Above the centre: |dy| = y - py grows as py falls.
		const int64_t firstAbove = std::min(bottom, y - 1);
		for (int64_t py = firstAbove; py >= top; py--) {
			const int64_t dy = y - py;
			w = py == firstAbove ? HalfWidth(dy) : NextHalfWidth(w, dy);
			row(py, dy, w);
		}
	}

private:
	bool _Inside(int64_t dx, int64_t dy) const
	{
		const int64_t A = 2 * fRx + 1;
		const int64_t B = 2 * fRy + 1;
		return 4 * dx * dx * B * B + 4 * dy * dy * A * A <= A * A * B * B;
	}

	// The exact half-width of every row, from the thread's cache of recent radii (the board
	// draws the same few circles over and over), computed there on a miss. The rows are
	// copied out, as a later ellipse may take the cache's slot.
	void _LoadHalfWidths()
	{
		struct Slot {
			int64_t rx = -1;
			int64_t ry = -1;
			HalfWidths widths{};
		};
		thread_local std::array<Slot, 32> cache;
		Slot& slot = cache[size_t(fRx * 33 + fRy) % cache.size()];
		if (slot.rx != fRx || slot.ry != fRy) {
			int64_t w = fRx;
			for (int64_t dy = 0; dy <= fRy; dy++) {
				while (w > 0 && !_Inside(w, dy))
					w--;
				slot.widths[size_t(dy)] = uint8_t(w);
			}
			slot.rx = fRx;
			slot.ry = fRy;
		}
		std::copy_n(slot.widths.begin(), size_t(fRy + 1), fHalfWidths.begin());
	}

	using HalfWidths = std::array<uint8_t, kCachedRadius + 1>;

	int64_t fRx;
	int64_t fRy;
	bool fCached = false;
	HalfWidths fHalfWidths;
};

// Two corners or end points of a call in surface pixels; false when one is out of reach.
inline bool PointsToPixels(const Canvas& canvas, float x0, float y0, float x1, float y1,
	int64_t* px0, int64_t* py0, int64_t* px1, int64_t* py1)
{
	return ToPixel(x0, canvas.originX, px0) && ToPixel(y0, canvas.originY, py0)
		&& ToPixel(x1, canvas.originX, px1) && ToPixel(y1, canvas.originY, py1);
}

// Centre and radii of an ellipse call in surface pixels; false when it draws nothing.
bool EllipseGeometry(const Canvas& canvas, float cx, float cy, float rx, float ry, int64_t* x,
	int64_t* y, int64_t* irx, int64_t* iry)
{
	if (std::isnan(rx) || std::isnan(ry) || rx < 0 || ry < 0)
		return false;
	if (!ToPixel(cx, canvas.originX, x) || !ToPixel(cy, canvas.originY, y))
		return false;
	*irx = int64_t(std::min(std::floor(double(rx) + 0.5), double(kCoordLimit)));
	*iry = int64_t(std::min(std::floor(double(ry) + 0.5), double(kCoordLimit)));
	return true;
}

// #pragma mark - Scaled canvases

// The view's pixel a coordinate falls in (floor(v + 0.5)); false for NaN.
inline bool ToViewPixel(float v, int64_t* out)
{
	return ToPixel(v, 0, out);
}

// The first surface pixel of a view pixel's block along one axis.
inline int64_t BlockStart(int64_t p, int32_t origin, int32_t scale)
{
	return p * scale + origin;
}

inline int64_t BlockEnd(int64_t p, int32_t origin, int32_t scale)
{
	return p * scale + scale - 1 + origin;
}

// The view pixel whose block holds surface pixel d.
inline int64_t ViewPixelOf(int64_t d, int32_t origin, int32_t scale)
{
	const int64_t offset = d - origin;
	return offset >= 0 ? offset / scale : -((-offset + scale - 1) / scale);
}

// Four corners or end points in view pixels; false when one is NaN.
inline bool ViewPixels(
	float x0, float y0, float x1, float y1, int64_t* px0, int64_t* py0, int64_t* px1, int64_t* py1)
{
	return ToViewPixel(x0, px0) && ToViewPixel(y0, py0) && ToViewPixel(x1, px1)
		&& ToViewPixel(y1, py1);
}

// The block of the view pixels [l, r] x [t, b], clipped and filled.
IntRect FillBlocks(const Canvas& canvas, const IntRect& area, int64_t l, int64_t t, int64_t r,
	int64_t b, uint32_t color)
{
	const int32_t s = canvas.scale;
	return FillBox(canvas.surface, area, BlockStart(l, canvas.originX, s),
		BlockStart(t, canvas.originY, s), BlockEnd(r, canvas.originX, s),
		BlockEnd(b, canvas.originY, s), color);
}

IntRect BlocksBox(
	const Canvas& canvas, const IntRect& area, int64_t l, int64_t t, int64_t r, int64_t b)
{
	const int32_t s = canvas.scale;
	return ClippedBox(area, BlockStart(l, canvas.originX, s), BlockStart(t, canvas.originY, s),
		BlockEnd(r, canvas.originX, s), BlockEnd(b, canvas.originY, s));
}

// An ellipse at the surface's pixels. The view's ellipse of centre pixel (cx, cy) and whole
// radii covers the blocks of the pixels cx - rx to cx + rx at scale 1; at scale s the same
// bounding box, (2 rx + 1) s surface pixels across, holds the ellipse that touches its edges,
// and a surface pixel lies inside when its centre does. In doubled units about the centre,
// with A = (2 rx + 1) s and B = (2 ry + 1) s, that is dx^2 B^2 + dy^2 A^2 <= A^2 B^2, where
// dx = 2 (px - left of the centre block) + 1 - s. At s = 1 this is the unscaled test.
class ScaledEllipse {
public:
	ScaledEllipse(const Canvas& canvas, int64_t cx, int64_t cy, int64_t rx, int64_t ry)
		: fScale(canvas.scale),
		  fBlockX(BlockStart(cx, canvas.originX, canvas.scale)),
		  fBlockY(BlockStart(cy, canvas.originY, canvas.scale)),
		  fA((2 * rx + 1) * canvas.scale),
		  fB((2 * ry + 1) * canvas.scale),
		  fRx(rx),
		  fRy(ry)
	{
		fExact = fA <= (int64_t(1) << 15) && fB <= (int64_t(1) << 15);
	}

	int64_t Top() const { return fBlockY - fRy * fScale; }
	int64_t Bottom() const { return fBlockY + fRy * fScale + fScale - 1; }

	// The inside of surface row py as [*left, *right]; false when the row has none.
	bool Row(int64_t py, int64_t* left, int64_t* right) const
	{
		const int64_t dy = 2 * (py - fBlockY) + 1 - fScale;
		if (dy <= -fB || dy >= fB)
			return false;
		// u counts surface pixels from the centre block's left edge; dx = 2 u + 1 - s. The
		// inside is symmetric about the block's middle: u and s - 1 - u.
		const double a = double(fA);
		const double b = double(fB);
		const double room = a * std::sqrt(std::max(0.0, 1.0 - (double(dy) / b) * (double(dy) / b)));
		int64_t u = int64_t(std::floor((double(fScale - 1) + room) / 2));
		const int64_t most = fRx * fScale + fScale - 1;
		u = std::clamp<int64_t>(u, 0, most);
		if (fExact) {
			while (u < most && _Inside(2 * (u + 1) + 1 - fScale, dy))
				u++;
			while (2 * u + 1 - fScale >= 0 && !_Inside(2 * u + 1 - fScale, dy))
				u--;
		}
		const int64_t mirrored = fScale - 1 - u;
		if (u < mirrored)
			return false;
		*left = fBlockX + mirrored;
		*right = fBlockX + u;
		return true;
	}

private:
	bool _Inside(int64_t dx, int64_t dy) const
	{
		return dx * dx * fB * fB + dy * dy * fA * fA <= fA * fA * fB * fB;
	}

	int32_t fScale;
	int64_t fBlockX;
	int64_t fBlockY;
	int64_t fA;
	int64_t fB;
	int64_t fRx;
	int64_t fRy;
	bool fExact = true;
};

IntRect FillScaledEllipse(const Canvas& canvas, const IntRect& area, int64_t x, int64_t y,
	int64_t rx, int64_t ry, uint32_t color)
{
	const ScaledEllipse ellipse(canvas, x, y, rx, ry);
	const int64_t top = std::max(ellipse.Top(), int64_t(area.top));
	const int64_t bottom = std::min(ellipse.Bottom(), int64_t(area.bottom));
	for (int64_t py = top; py <= bottom; py++) {
		int64_t left, right;
		if (ellipse.Row(py, &left, &right))
			ClippedSpan(canvas.surface, area, py, left, right, color);
	}
	return BlocksBox(canvas, area, x - rx, y - ry, x + rx, y + ry);
}

// The fill less the fill one of the view's pixels smaller all round, both at the surface's
// pixels: a ring one view pixel wide that a fill of radius r - 1 drawn after it completes.
IntRect StrokeScaledEllipse(const Canvas& canvas, const IntRect& area, int64_t x, int64_t y,
	int64_t rx, int64_t ry, uint32_t color)
{
	if (rx < 1 || ry < 1)
		return FillScaledEllipse(canvas, area, x, y, rx, ry, color);
	const ScaledEllipse outer(canvas, x, y, rx, ry);
	const ScaledEllipse inner(canvas, x, y, rx - 1, ry - 1);
	const int64_t top = std::max(outer.Top(), int64_t(area.top));
	const int64_t bottom = std::min(outer.Bottom(), int64_t(area.bottom));
	for (int64_t py = top; py <= bottom; py++) {
		int64_t left, right;
		if (!outer.Row(py, &left, &right))
			continue;
		int64_t innerLeft, innerRight;
		if (py < inner.Top() || py > inner.Bottom() || !inner.Row(py, &innerLeft, &innerRight)) {
			ClippedSpan(canvas.surface, area, py, left, right, color);
			continue;
		}
		ClippedSpan(canvas.surface, area, py, left, innerLeft - 1, color);
		ClippedSpan(canvas.surface, area, py, innerRight + 1, right, color);
	}
	return BlocksBox(canvas, area, x - rx, y - ry, x + rx, y + ry);
}

IntRect StrokeScaledRect(const Canvas& canvas, const IntRect& area, int64_t l, int64_t t, int64_t r,
	int64_t b, uint32_t color)
{
	if (l > r || t > b)
		return IntRect{};
	FillBlocks(canvas, area, l, t, r, t, color);
	FillBlocks(canvas, area, l, b, r, b, color);
	if (b - t >= 2) {
		FillBlocks(canvas, area, l, t + 1, l, b - 1, color);
		FillBlocks(canvas, area, r, t + 1, r, b - 1, color);
	}
	return BlocksBox(canvas, area, l, t, r, b);
}

// A sloped line's walk along its major axis, at any scale. It always starts from the end with
// the smaller major coordinate, so that a line and its reverse settle every tie the same way
// and paint the same pixels. The minor coordinate at step i is the nearest to the true line, a
// half rounded away from the start: start + sign * floor((2 i |d| + D) / 2D), Bresenham's
// choice.
struct LineWalk {
	LineWalk(int64_t ax, int64_t ay, int64_t bx, int64_t by)
		: xMajor(std::llabs(bx - ax) >= std::llabs(by - ay))
	{
		if ((xMajor && ax > bx) || (!xMajor && ay > by)) {
			std::swap(ax, bx);
			std::swap(ay, by);
		}
		major0 = xMajor ? ax : ay;
		major1 = xMajor ? bx : by;
		minor0 = xMajor ? ay : ax;
		span = major1 - major0;
		const int64_t delta = xMajor ? by - ay : bx - ax;
		sign = delta < 0 ? -1 : 1;
		absDelta = std::llabs(delta);
	}
	// The minor coordinate at major coordinate m, major0 <= m <= major1.
	int64_t MinorAt(int64_t m) const
	{
		return minor0 + sign * ((2 * (m - major0) * absDelta + span) / (2 * span));
	}

	bool xMajor;
	int64_t major0, major1, minor0, span, sign, absDelta;
};

// The line's pixels as at scale 1 (the same walk as StrokeLine's), each as its block.
IntRect StrokeScaledLine(const Canvas& canvas, const IntRect& area, int64_t ax, int64_t ay,
	int64_t bx, int64_t by, uint32_t color)
{
	const IntRect touched = BlocksBox(
		canvas, area, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
	if (ay == by || ax == bx) {
		FillBlocks(canvas, area, std::min(ax, bx), std::min(ay, by), std::max(ax, bx),
			std::max(ay, by), color);
		return touched;
	}
	const LineWalk walk(ax, ay, bx, by);
	// Only the view pixels whose blocks reach the drawable area along the major axis.
	const int32_t s = canvas.scale;
	const int64_t first = walk.xMajor ? ViewPixelOf(area.left, canvas.originX, s)
									  : ViewPixelOf(area.top, canvas.originY, s);
	const int64_t last = walk.xMajor ? ViewPixelOf(area.right, canvas.originX, s)
									 : ViewPixelOf(area.bottom, canvas.originY, s);
	const int64_t lo = std::max(walk.major0, first);
	const int64_t hi = std::min(walk.major1, last);
	for (int64_t m = lo; m <= hi; m++) {
		const int64_t minor = walk.MinorAt(m);
		const int64_t px = walk.xMajor ? m : minor;
		const int64_t py = walk.xMajor ? minor : m;
		FillBlocks(canvas, area, px, py, px, py, color);
	}
	return touched;
}

}  // namespace

IntRect FillRect(
	const Canvas& canvas, float left, float top, float right, float bottom, uint32_t color)
{
	const IntRect area = DrawableArea(canvas);
	if (area.IsEmpty())
		return IntRect{};
	int64_t l, t, r, b;
	if (canvas.scale > 1) {
		if (!ViewPixels(left, top, right, bottom, &l, &t, &r, &b))
			return IntRect{};
		return FillBlocks(canvas, area, l, t, r, b, Opaque(color));
	}
	if (!PointsToPixels(canvas, left, top, right, bottom, &l, &t, &r, &b))
		return IntRect{};
	return FillBox(canvas.surface, area, l, t, r, b, Opaque(color));
}

IntRect StrokeRect(
	const Canvas& canvas, float left, float top, float right, float bottom, uint32_t color)
{
	const IntRect area = DrawableArea(canvas);
	if (area.IsEmpty())
		return IntRect{};
	int64_t l, t, r, b;
	if (canvas.scale > 1) {
		if (!ViewPixels(left, top, right, bottom, &l, &t, &r, &b))
			return IntRect{};
		return StrokeScaledRect(canvas, area, l, t, r, b, Opaque(color));
	}
	if (!PointsToPixels(canvas, left, top, right, bottom, &l, &t, &r, &b))
		return IntRect{};
	if (l > r || t > b)
		return IntRect{};
	const IntRect touched = ClippedBox(area, l, t, r, b);
	color = Opaque(color);
	Surface* surface = canvas.surface;
	if (l >= area.left && r <= area.right && t >= area.top && b <= area.bottom) {
		// Wholly inside, the usual case: the ring without clipping each side again.
		FillRun(surface->Row(int32_t(t)) + l, r - l + 1, color);
		FillRun(surface->Row(int32_t(b)) + l, r - l + 1, color);
		for (int64_t y = t + 1; y < b; y++) {
			uint32_t* row = surface->Row(int32_t(y));
			row[l] = color;
			row[r] = color;
		}
		return touched;
	}
	FillBox(surface, area, l, t, r, t, color);
	FillBox(surface, area, l, b, r, b, color);
	// The sides, without the corners the top and bottom rows already hold.
	if (b - t >= 2) {
		FillBox(surface, area, l, t + 1, l, b - 1, color);
		FillBox(surface, area, r, t + 1, r, b - 1, color);
	}
	return touched;
}

IntRect StrokeLine(const Canvas& canvas, float x0, float y0, float x1, float y1, uint32_t color)
{
	const IntRect area = DrawableArea(canvas);
	if (area.IsEmpty())
		return IntRect{};
	int64_t ax, ay, bx, by;
	if (canvas.scale > 1) {
		if (!ViewPixels(x0, y0, x1, y1, &ax, &ay, &bx, &by))
			return IntRect{};
		return StrokeScaledLine(canvas, area, ax, ay, bx, by, Opaque(color));
	}
	if (!PointsToPixels(canvas, x0, y0, x1, y1, &ax, &ay, &bx, &by))
		return IntRect{};
	color = Opaque(color);
	Surface* surface = canvas.surface;
	const IntRect touched =
		ClippedBox(area, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
	if (ay == by) {
		ClippedSpan(surface, area, ay, std::min(ax, bx), std::max(ax, bx), color);
		return touched;
	}
	if (ax == bx) {
		FillBox(surface, area, ax, std::min(ay, by), ax, std::max(ay, by), color);
		return touched;
	}
	const LineWalk walk(ax, ay, bx, by);
	const int64_t lo = std::max(walk.major0, int64_t(walk.xMajor ? area.left : area.top));
	const int64_t hi = std::min(walk.major1, int64_t(walk.xMajor ? area.right : area.bottom));
	for (int64_t m = lo; m <= hi; m++) {
		const int64_t minor = walk.MinorAt(m);
		const int64_t px = walk.xMajor ? m : minor;
		const int64_t py = walk.xMajor ? minor : m;
		if (px >= area.left && px <= area.right && py >= area.top && py <= area.bottom)
			surface->SetPixel(int32_t(px), int32_t(py), color);
	}
	return touched;
}

IntRect FillEllipse(const Canvas& canvas, float cx, float cy, float rx, float ry, uint32_t color)
{
	const IntRect area = DrawableArea(canvas);
	if (area.IsEmpty())
		return IntRect{};
	int64_t x, y, irx, iry;
	if (canvas.scale > 1) {
		Canvas view = canvas;
		view.originX = 0;
		view.originY = 0;
		if (!EllipseGeometry(view, cx, cy, rx, ry, &x, &y, &irx, &iry))
			return IntRect{};
		return FillScaledEllipse(canvas, area, x, y, irx, iry, Opaque(color));
	}
	if (!EllipseGeometry(canvas, cx, cy, rx, ry, &x, &y, &irx, &iry))
		return IntRect{};
	color = Opaque(color);
	EllipseRows(irx, iry).ForEachRow(y, area, [&](int64_t py, int64_t, int64_t w) {
		ClippedSpan(canvas.surface, area, py, x - w, x + w, color);
	});
	return ClippedBox(area, x - irx, y - iry, x + irx, y + iry);
}

// The outline is the fill less the fill one pixel smaller all round. It therefore lies
// inside the fill, is closed, and a fill of radius r - 1 drawn after it covers the rest of
// the fill of radius r without a gap: the game shades its circle that way.
IntRect StrokeEllipse(const Canvas& canvas, float cx, float cy, float rx, float ry, uint32_t color)
{
	const IntRect area = DrawableArea(canvas);
	if (area.IsEmpty())
		return IntRect{};
	int64_t x, y, irx, iry;
	if (canvas.scale > 1) {
		Canvas view = canvas;
		view.originX = 0;
		view.originY = 0;
		if (!EllipseGeometry(view, cx, cy, rx, ry, &x, &y, &irx, &iry))
			return IntRect{};
		return StrokeScaledEllipse(canvas, area, x, y, irx, iry, Opaque(color));
	}
	if (!EllipseGeometry(canvas, cx, cy, rx, ry, &x, &y, &irx, &iry))
		return IntRect{};
	color = Opaque(color);
	const bool hollow = irx >= 1 && iry >= 1;
	const EllipseRows inner(hollow ? irx - 1 : 0, hollow ? iry - 1 : 0);
	int64_t innerDy = -1;
	int64_t innerW = 0;
	EllipseRows(irx, iry).ForEachRow(y, area, [&](int64_t py, int64_t dy, int64_t wo) {
		if (!hollow || dy > iry - 1) {
			ClippedSpan(canvas.surface, area, py, x - wo, x + wo, color);
			return;
		}
		// Rows come in runs of growing |dy|; the inner half-width follows them the same way.
		innerW = dy == innerDy + 1 && innerDy >= 0 ? inner.NextHalfWidth(innerW, dy)
												   : inner.HalfWidth(dy);
		innerDy = dy;
		ClippedSpan(canvas.surface, area, py, x - wo, x - innerW - 1, color);
		ClippedSpan(canvas.surface, area, py, x + innerW + 1, x + wo, color);
	});
	return ClippedBox(area, x - irx, y - iry, x + irx, y + iry);
}

IntRect BlendMask(const Canvas& canvas, int32_t x, int32_t y, const uint8_t* mask, int32_t width,
	int32_t height, int32_t rowBytes, uint32_t color)
{
	const IntRect area = DrawableArea(canvas);
	if (area.IsEmpty() || mask == nullptr || width <= 0 || height <= 0)
		return IntRect{};
	const int64_t left = int64_t(x) + canvas.originX;
	const int64_t top = int64_t(y) + canvas.originY;
	const int64_t x0 = std::max<int64_t>(left, area.left);
	const int64_t y0 = std::max<int64_t>(top, area.top);
	const int64_t x1 = std::min<int64_t>(left + width - 1, area.right);
	const int64_t y1 = std::min<int64_t>(top + height - 1, area.bottom);
	if (x0 > x1 || y0 > y1)
		return IntRect{};
	// dst + (src - dst) * a / 255 rounded equals (dst * (255 - a) + src * a + 127) / 255, as
	// 255 is odd and no quotient ends in a half. Two channels are mixed at once, one in each
	// 16-bit lane; no lane exceeds 65152 + 255, below the 65535 where the division trick fails.
	const uint32_t srcRB = color & 0x00ff00ffu;
	const uint32_t srcAG = ((color >> 8) & 0x000000ffu) | 0x00ff0000u;
	for (int64_t py = y0; py <= y1; py++) {
		const uint8_t* coverage = mask + (py - top) * int64_t(rowBytes) + (x0 - left);
		uint32_t* row = canvas.surface->Row(int32_t(py));
		for (int64_t px = x0; px <= x1; px++) {
			// A glyph's mask is mostly empty or solid: four of either at once.
			if (px + 3 <= x1) {
				uint32_t four;
				std::memcpy(&four, coverage, sizeof(four));
				if (four == 0 || four == 0xffffffffu) {
					if (four != 0)
						FillRun(row + px, 4, Opaque(color));
					coverage += 4;
					px += 3;
					continue;
				}
			}
			const uint32_t a = *coverage++;
			if (a == 0)
				continue;
			uint32_t& pixel = row[px];
			if (a == 255) {
				pixel = Opaque(color);
				continue;
			}
			const uint32_t dstRB = pixel & 0x00ff00ffu;
			const uint32_t dstAG = (pixel >> 8) & 0x00ff00ffu;
			uint32_t rb = dstRB * (255 - a) + srcRB * a + 0x007f007fu;
			uint32_t ag = dstAG * (255 - a) + srcAG * a + 0x007f007fu;
			rb = ((rb + ((rb >> 8) & 0x00ff00ffu) + 0x00010001u) >> 8) & 0x00ff00ffu;
			ag = ((ag + ((ag >> 8) & 0x00ff00ffu) + 0x00010001u) >> 8) & 0x00ff00ffu;
			pixel = rb | (ag << 8);
		}
	}
	return IntRect{int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
}

}  // namespace kit
