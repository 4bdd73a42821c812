// The parts of a frame that changed since it was last handed over, and scaled copies of them.
#include "render/Damage.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

// Two rectangles whose union is exactly the pixels of both: overlapping ones merge anyway, and
// these merge without adding a pixel.
bool FormOneRectangle(const IntRect& a, const IntRect& b)
{
	const bool sameColumns = a.left == b.left && a.right == b.right;
	const bool sameRows = a.top == b.top && a.bottom == b.bottom;
	return (sameColumns && (a.bottom + 1 == b.top || b.bottom + 1 == a.top))
		|| (sameRows && (a.right + 1 == b.left || b.right + 1 == a.left));
}

bool Overlap(const IntRect& a, const IntRect& b)
{
	return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Holds(const IntRect& outer, const IntRect& inner)
{
	return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right
		&& outer.bottom >= inner.bottom;
}

}  // namespace

IntRect Union(const IntRect& a, const IntRect& b)
{
	if (a.IsEmpty())
		return b;
	if (b.IsEmpty())
		return a;
	return IntRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
		std::max(a.bottom, b.bottom)};
}

void Damage::SetBounds(const IntRect& bounds)
{
	if (bounds == fBounds)
		return;
	fBounds = bounds;
	fRects.clear();
}

void Damage::_Add(const IntRect& rect)
{
	IntRect merged = rect.Intersect(fBounds);
	if (merged.IsEmpty())
		return;
	for (const IntRect& held : fRects) {
		if (Holds(held, merged))
			return;
	}
	// A merged rectangle may now meet others it did not before: merge until none does.
	for (size_t i = 0; i < fRects.size();) {
		if (Overlap(fRects[i], merged) || FormOneRectangle(fRects[i], merged)) {
			merged = Union(merged, fRects[i]);
			fRects[i] = fRects.back();
			fRects.pop_back();
			i = 0;
			continue;
		}
		i++;
	}
	if (fRects.size() < kMaxRects) {
		fRects.push_back(merged);
		return;
	}
	for (const IntRect& held : fRects)
		merged = Union(merged, held);
	fRects.assign(1, merged);
}

void Damage::Add(const Damage& other)
{
	for (const IntRect& rect : other.fRects)
		Add(rect);
}

int64_t Damage::Area() const
{
	int64_t area = 0;
	for (const IntRect& rect : fRects)
		area += int64_t(rect.Width()) * rect.Height();
	return area;
}

IntRect ScaleUp(const IntRect& rect, int32_t scale)
{
	if (rect.IsEmpty())
		return IntRect{};
	return IntRect{rect.left * scale, rect.top * scale, (rect.right + 1) * scale - 1,
		(rect.bottom + 1) * scale - 1};
}

void CopyScaled(
	const Surface& frame, const IntRect& rect, int32_t scale, void* pixels, size_t rowBytes)
{
	const IntRect area = rect.Intersect(frame.Bounds());
	if (area.IsEmpty() || scale < 1 || pixels == nullptr)
		return;
	auto* base = static_cast<uint8_t*>(pixels);
	const size_t width = size_t(area.Width());
	for (int32_t y = area.top; y <= area.bottom; y++) {
		const uint32_t* from = frame.Row(y) + area.left;
		auto* first = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(scale) * rowBytes)
			+ size_t(area.left) * size_t(scale);
		if (scale == 1) {
			for (size_t x = 0; x < width; x++)
				first[x] = from[x] | 0xff000000u;
		} else {
			uint32_t* to = first;
			for (size_t x = 0; x < width; x++) {
				const uint32_t pixel = from[x] | 0xff000000u;
				for (int32_t k = 0; k < scale; k++)
					*to++ = pixel;
			}
		}
		// The other rows of the block repeat the first.
		for (int32_t k = 1; k < scale; k++) {
			std::memcpy(base + (size_t(y) * size_t(scale) + size_t(k)) * rowBytes
					+ size_t(area.left) * size_t(scale) * sizeof(uint32_t),
				first, width * size_t(scale) * sizeof(uint32_t));
		}
	}
}

}  // namespace kit
