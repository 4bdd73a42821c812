// A 32-bit frame buffer (0xAARRGGBB per pixel) and the clip rectangle drawing respects.
#ifndef KIT_RENDER_SURFACE_H
#define KIT_RENDER_SURFACE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kit {

// An integer rectangle whose right and bottom edges are included; empty when right < left.
struct IntRect {
	int32_t left = 0;
	int32_t top = 0;
	int32_t right = -1;
	int32_t bottom = -1;

	bool IsEmpty() const { return right < left || bottom < top; }
	int32_t Width() const { return IsEmpty() ? 0 : right - left + 1; }
	int32_t Height() const { return IsEmpty() ? 0 : bottom - top + 1; }
	bool Contains(int32_t x, int32_t y) const
	{
		return x >= left && x <= right && y >= top && y <= bottom;
	}
	IntRect Intersect(const IntRect& o) const
	{
		return IntRect{left > o.left ? left : o.left, top > o.top ? top : o.top,
			right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
	}
	bool operator==(const IntRect& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
};

inline uint32_t PackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
	return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

class Surface {
public:
	Surface() = default;
	Surface(int32_t width, int32_t height, uint32_t fill = 0xffffffff)
		: fWidth(width),
		  fHeight(height),
		  fPitch(size_t(width)),
		  fPixels(size_t(width) * size_t(height), fill),
		  fData(fPixels.data())
	{}
	// Pixels that belong to someone else (a display's buffer), pitch pixels from one row to the
	// next; they must outlive the surface. A copy of it holds pixels of its own.
	static Surface Over(uint32_t* pixels, int32_t width, int32_t height, size_t pitch)
	{
		Surface surface;
		surface.fWidth = width;
		surface.fHeight = height;
		surface.fPitch = pitch;
		surface.fData = pixels;
		return surface;
	}

	Surface(const Surface& other) { *this = other; }
	Surface& operator=(const Surface& other)
	{
		if (this == &other)
			return *this;
		fWidth = other.fWidth;
		fHeight = other.fHeight;
		fPitch = size_t(other.fWidth);
		fPixels.resize(size_t(other.fWidth) * size_t(other.fHeight));
		fData = fPixels.data();
		for (int32_t y = 0; y < fHeight; y++)
			std::memcpy(Row(y), other.Row(y), size_t(fWidth) * sizeof(uint32_t));
		return *this;
	}
	Surface(Surface&& other) noexcept { *this = std::move(other); }
	Surface& operator=(Surface&& other) noexcept
	{
		if (this == &other)
			return *this;
		const bool owned = other.fData == other.fPixels.data();
		fWidth = other.fWidth;
		fHeight = other.fHeight;
		fPitch = other.fPitch;
		uint32_t* data = other.fData;
		fPixels = std::move(other.fPixels);
		fData = owned ? fPixels.data() : data;
		other.fWidth = 0;
		other.fHeight = 0;
		other.fPitch = 0;
		other.fPixels.clear();
		other.fData = nullptr;
		return *this;
	}

	int32_t Width() const { return fWidth; }
	int32_t Height() const { return fHeight; }
	// Pixels from one row to the next.
	size_t Pitch() const { return fPitch; }
	IntRect Bounds() const { return IntRect{0, 0, fWidth - 1, fHeight - 1}; }
	uint32_t* Row(int32_t y) { return fData + size_t(y) * fPitch; }
	const uint32_t* Row(int32_t y) const { return fData + size_t(y) * fPitch; }
	// The first row; the rows follow Pitch() pixels apart.
	uint32_t* Data() { return fData; }
	const uint32_t* Data() const { return fData; }
	uint32_t Pixel(int32_t x, int32_t y) const { return Row(y)[x]; }
	void SetPixel(int32_t x, int32_t y, uint32_t color) { Row(y)[x] = color; }

private:
	int32_t fWidth = 0;
	int32_t fHeight = 0;
	size_t fPitch = 0;
	std::vector<uint32_t> fPixels;  // empty when the pixels are someone else's
	uint32_t* fData = nullptr;
};

// Copies the pixels of area (already inside both) from one buffer of rows to another, pitches
// in pixels. When the area spans whole rows of both, its rows lie end to end and go as one
// block: the C library moves a block that large with its fastest stores, which a row's copy is
// too short for.
inline void CopyArea(
	uint32_t* to, size_t toPitch, const uint32_t* from, size_t fromPitch, const IntRect& area)
{
	if (area.IsEmpty())
		return;
	const size_t width = size_t(area.Width());
	const size_t first = size_t(area.top);
	const size_t left = size_t(area.left);
	if (left == 0 && width == toPitch && width == fromPitch) {
		std::memcpy(to + first * toPitch, from + first * fromPitch,
			width * size_t(area.Height()) * sizeof(uint32_t));
		return;
	}
	for (size_t y = first; y <= size_t(area.bottom); y++)
		std::memcpy(to + y * toPitch + left, from + y * fromPitch + left, width * sizeof(uint32_t));
}

// Where a view draws: the surface, the view's origin on it, and the clip in surface pixels.
// At a scale above 1 the surface has scale x scale pixels for each of the view's: the origin
// and the clip are in surface pixels, what is drawn is given in the view's.
struct Canvas {
	Surface* surface = nullptr;
	int32_t originX = 0;
	int32_t originY = 0;
	IntRect clip;
	int32_t scale = 1;
};

}  // namespace kit

#endif
