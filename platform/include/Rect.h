// A rectangle whose right and bottom edges belong to it: (0, 0)-(3, 3) covers 4 x 4 pixels.
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

#include <math.h>

// Stores four edges and derives everything else from them. OffsetBy(), OffsetTo() and InsetBy()
// change the rectangle and return it for chaining, while the ByCopy forms and the operators leave
// it alone. Nothing here puts crossed edges right, so callers ask IsValid() where that matters.
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	// The default rectangle is invalid (right < left), as on the platform.
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{}

	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }

	// The distance between the edges, one less than the pixels covered: left 0 and right 3 give 3,
	// not 4.
	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	// Rounds up, so 2.5 gives 3; the default rectangle gives -1.
	int32 IntegerWidth() const { return (int32)ceilf(right - left); }
	int32 IntegerHeight() const { return (int32)ceilf(bottom - top); }

	bool IsValid() const { return left <= right && top <= bottom; }
	bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	bool Intersects(const BRect& r) const
	{
		// Sharing an edge is enough: right 3 meets left 3, but not left 4. Without the validity
		// tests the default rectangle would seem to meet (-5, -5)-(5, 5).
		return IsValid() && r.IsValid() && left <= r.right && r.left <= right && top <= r.bottom
			&& r.top <= bottom;
	}

	BRect& OffsetBy(float dx, float dy)
	{
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
		return *this;
	}
	BRect OffsetByCopy(float dx, float dy) const
	{
		BRect r(*this);
		return r.OffsetBy(dx, dy);
	}
	BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
	BRect& InsetBy(float dx, float dy)
	{
		// Each edge moves, so the width shrinks by twice dx; (0, 0)-(3, 3) inset by 2 becomes the
		// invalid (2, 2)-(1, 1).
		left += dx;
		right -= dx;
		top += dy;
		bottom -= dy;
		return *this;
	}
	BRect InsetByCopy(float dx, float dy) const
	{
		BRect r(*this);
		return r.InsetBy(dx, dy);
	}

	// Intersection and union.
	BRect operator&(const BRect& r) const
	{
		// Rectangles that lie apart give crossed edges: 0 to 3 and 5 to 8 yield left 5, right 3.
		return BRect(
			fmaxf(left, r.left), fmaxf(top, r.top), fminf(right, r.right), fminf(bottom, r.bottom));
	}
	BRect operator|(const BRect& r) const
	{
		// An invalid operand still counts: the default rectangle joined with (5, 5)-(8, 8) gives
		// (0, 0)-(8, 8).
		return BRect(
			fminf(left, r.left), fminf(top, r.top), fmaxf(right, r.right), fmaxf(bottom, r.bottom));
	}
	bool operator==(const BRect& r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	bool operator!=(const BRect& r) const { return !(*this == r); }
};

#endif
