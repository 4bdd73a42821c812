// One window's picture in the canvas's byte order, and what a new frame changed of it.
#include "web/CanvasFrame.h"

#include <algorithm>

#include <cstring>

namespace kit {

namespace {

// Two pixels a word: the comparisons below walk whole rows, and a wider step halves them.
inline uint64_t CanvasPair(uint64_t pair)
{
	return 0xff000000ff000000ull | (pair & 0x0000ff000000ff00ull)
		| ((pair >> 16) & 0x000000ff000000ffull) | ((pair & 0x000000ff000000ffull) << 16);
}

inline bool SamePair(const uint32_t* source, const uint32_t* canvas)
{
	uint64_t in;
	uint64_t out;
	std::memcpy(&in, source, sizeof(in));
	std::memcpy(&out, canvas, sizeof(out));
	return CanvasPair(in) == out;
}

// The index of the first pixel in [first, last] whose canvas word differs; last + 1 if none.
int32_t FirstDiffering(const uint32_t* source, const uint32_t* canvas, int32_t first, int32_t last)
{
	int32_t x = first;
	while (x + 1 <= last && SamePair(source + x, canvas + x))
		x += 2;
	while (x <= last && CanvasPixel(source[x]) == canvas[x])
		x++;
	return x;
}

// The index of the last differing pixel in [first, last], known to hold one.
int32_t LastDiffering(const uint32_t* source, const uint32_t* canvas, int32_t first, int32_t last)
{
	int32_t x = last;
	while (x - 1 >= first && SamePair(source + x - 1, canvas + x - 1))
		x -= 2;
	while (CanvasPixel(source[x]) == canvas[x])
		x--;
	return x;
}

}  // namespace

CanvasFrame::CanvasFrame(int32_t width, int32_t height)
	: fWidth(std::max(width, int32_t(0))),
	  fHeight(std::max(height, int32_t(0))),
	  fPixels(size_t(fWidth) * size_t(fHeight), CanvasPixel(0xffffffffu))
{}

void CanvasFrame::TakeAll(const Surface& frame)
{
	fWidth = frame.Width();
	fHeight = frame.Height();
	fPixels.resize(size_t(fWidth) * size_t(fHeight));
	const uint32_t* source = frame.Data();
	for (size_t i = 0; i < fPixels.size(); i++)
		fPixels[i] = CanvasPixel(source[i]);
}

std::vector<IntRect> CanvasFrame::Take(const Surface& frame, const std::vector<IntRect>& rects)
{
	std::vector<IntRect> changed;
	if (frame.Width() != fWidth || frame.Height() != fHeight)
		return changed;
	for (const IntRect& given : rects) {
		IntRect rect = given.Intersect(Bounds());
		if (!rect.IsEmpty())
			_TakeRect(frame, rect, &changed);
	}
	return changed;
}

void CanvasFrame::_TakeRect(
	const Surface& frame, const IntRect& rect, std::vector<IntRect>* changed)
{
	IntRect band;  // the band being gathered; empty while none is
	int32_t lastChanged = 0;
	for (int32_t y = rect.top; y <= rect.bottom; y++) {
		const uint32_t* source = frame.Row(y);
		uint32_t* row = _Row(y);
		// The first and the last pixel that differ; the run between is written whole.
		int32_t first = FirstDiffering(source, row, rect.left, rect.right);
		if (first > rect.right) {
			if (!band.IsEmpty() && y - lastChanged > kBandGap) {
				changed->push_back(band);
				band = IntRect{};
			}
			continue;
		}
		int32_t last = LastDiffering(source, row, first, rect.right);
		for (int32_t x = first; x <= last; x++)
			row[x] = CanvasPixel(source[x]);
		if (band.IsEmpty()) {
			band = IntRect{first, y, last, y};
		} else {
			band.left = std::min(band.left, first);
			band.right = std::max(band.right, last);
			band.bottom = y;
		}
		lastChanged = y;
	}
	if (!band.IsEmpty())
		changed->push_back(band);
}

}  // namespace kit
