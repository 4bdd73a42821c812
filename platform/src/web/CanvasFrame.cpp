// One window's picture in the canvas's byte order, and what a new frame changed of it.
#include "web/CanvasFrame.h"

#include <algorithm>

#include <cstring>

namespace kit {

namespace {

// Four pixels a step, as two words: rows are walked whole where they did not change.
inline bool SameFour(const uint32_t* a, const uint32_t* b)
{
	uint64_t x[2];
	uint64_t y[2];
	std::memcpy(x, a, sizeof(x));
	std::memcpy(y, b, sizeof(y));
	return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

// The index of the first pixel in [first, last] that differs; last + 1 if none.
int32_t FirstDiffering(const uint32_t* a, const uint32_t* b, int32_t first, int32_t last)
{
	int32_t x = first;
	while (x + 3 <= last && SameFour(a + x, b + x))
		x += 4;
	while (x <= last && a[x] == b[x])
		x++;
	return x;
}

// The index of the last differing pixel in [first, last], known to hold one.
int32_t LastDiffering(const uint32_t* a, const uint32_t* b, int32_t first, int32_t last)
{
	int32_t x = last;
	while (x - 3 >= first && SameFour(a + x - 3, b + x - 3))
		x -= 4;
	while (a[x] == b[x])
		x--;
	return x;
}

// The row's pixels first to end taken: kept as they are, and in the canvas's order. Two pixels
// a step, as one word: WebAssembly has no wider registers without its vector extension.
inline void TakeRun(
	const uint32_t* source, uint32_t* last, uint32_t* canvas, int32_t first, int32_t end)
{
	int32_t x = first;
	for (; x + 1 <= end; x += 2) {
		uint64_t two;
		std::memcpy(&two, source + x, sizeof(two));
		std::memcpy(last + x, &two, sizeof(two));
		two = 0xff000000ff000000ull | (two & 0x0000ff000000ff00ull)
			| ((two >> 16) & 0x000000ff000000ffull) | ((two & 0x000000ff000000ffull) << 16);
		std::memcpy(canvas + x, &two, sizeof(two));
	}
	if (x <= end) {
		last[x] = source[x];
		canvas[x] = CanvasPixel(source[x]);
	}
}

}  // namespace

CanvasFrame::CanvasFrame(int32_t width, int32_t height)
	: fWidth(std::max(width, int32_t(0))),
	  fHeight(std::max(height, int32_t(0))),
	  fPixels(size_t(fWidth) * size_t(fHeight), CanvasPixel(0xffffffffu)),
	  fFrame(fWidth, fHeight, 0xffffffffu)
{}

void CanvasFrame::TakeAll(const Surface& frame)
{
	fWidth = frame.Width();
	fHeight = frame.Height();
	fPixels.resize(size_t(fWidth) * size_t(fHeight));
	fFrame = frame;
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
		uint32_t* last = fFrame.Row(y);
		// The first and the last pixel that differ; the run between is taken whole.
		int32_t first = FirstDiffering(source, last, rect.left, rect.right);
		if (first > rect.right) {
			if (!band.IsEmpty() && y - lastChanged > kBandGap) {
				changed->push_back(band);
				band = IntRect{};
			}
			continue;
		}
		int32_t end = LastDiffering(source, last, first, rect.right);
		TakeRun(source, last, fPixels.data() + size_t(y) * size_t(fWidth), first, end);
		if (band.IsEmpty()) {
			band = IntRect{first, y, end, y};
		} else {
			band.left = std::min(band.left, first);
			band.right = std::max(band.right, end);
			band.bottom = y;
		}
		lastChanged = y;
	}
	if (!band.IsEmpty())
		changed->push_back(band);
}

}  // namespace kit
