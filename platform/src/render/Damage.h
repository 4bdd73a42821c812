// The parts of a frame that changed since it was last handed over: a few rectangles in the
// frame's pixels, and copying such a rectangle scaled up by a whole factor.
#ifndef KIT_RENDER_DAMAGE_H
#define KIT_RENDER_DAMAGE_H

#include "render/Surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// The smallest rectangle holding both; the other one when either is empty.
IntRect Union(const IntRect& a, const IntRect& b);

// Rectangles clipped to the frame's bounds, none overlapping another: a rectangle that meets
// one already held (overlapping, or beside it along a whole edge) is merged with it into their
// bounding box. Past kMaxRects they fold into one bounding box, since handing over many small
// pieces costs more than a few more pixels.
class Damage {
public:
	static constexpr size_t kMaxRects = 8;

	Damage() = default;
	explicit Damage(const IntRect& bounds) : fBounds(bounds) {}

	// Drops everything held when the bounds change.
	void SetBounds(const IntRect& bounds);
	const IntRect& Bounds() const { return fBounds; }

	void Add(const IntRect& rect)
	{
		// The usual case while a view draws: one more shape inside what it just touched.
		if (!fRects.empty()) {
			const IntRect& last = fRects.back();
			if (last.left <= rect.left && last.top <= rect.top && last.right >= rect.right
				&& last.bottom >= rect.bottom) {
				return;
			}
		}
		_Add(rect);
	}
	void AddAll() { Add(fBounds); }
	void Add(const Damage& other);
	void Clear() { fRects.clear(); }

	bool IsEmpty() const { return fRects.empty(); }
	const std::vector<IntRect>& Rects() const { return fRects; }
	// How many pixels the rectangles cover.
	int64_t Area() const;

private:
	void _Add(const IntRect& rect);

	IntRect fBounds;
	std::vector<IntRect> fRects;
};

// The screen pixels that show a frame's rectangle when every frame pixel is a scale x scale
// block.
IntRect ScaleUp(const IntRect& rect, int32_t scale);

// Copies the frame's pixels inside rect (clipped to the frame) into a 32-bit pixel buffer as
// scale x scale blocks, nearest-neighbour; rowBytes apart in the buffer, whose size must hold
// the scaled frame. Alpha is set opaque.
void CopyScaled(
	const Surface& frame, const IntRect& rect, int32_t scale, void* pixels, size_t rowBytes);

}  // namespace kit

#endif
