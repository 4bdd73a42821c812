// A point in view or window coordinates, in floating-point pixels.
#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

// Holds a coordinate pair as a plain value; arithmetic returns a new point and leaves both
// operands alone.
class BPoint {
public:
	float x;
	float y;

	constexpr BPoint() : x(0), y(0) {}
	constexpr BPoint(float px, float py) : x(px), y(py) {}

	void Set(float px, float py)
	{
		x = px;
		y = py;
	}

	BPoint operator+(const BPoint& other) const { return BPoint(x + other.x, y + other.y); }
	BPoint operator-(const BPoint& other) const { return BPoint(x - other.x, y - other.y); }
	// Compares exactly: a rounding difference makes two points unequal, and a NaN coordinate never
	// equals itself.
	bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
	bool operator!=(const BPoint& other) const { return !(*this == other); }
};

#endif
