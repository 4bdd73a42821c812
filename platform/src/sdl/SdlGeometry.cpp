// Where a window goes on the screen, and where the pointer went when it left.
#include "sdl/SdlGeometry.h"

#include <algorithm>

namespace kit {

bool FitsAt(int32 left, int32 top, int32 width, int32 height, const ScreenRect& usable)
{
	return left >= usable.x && top >= usable.y
		&& int64(left) + width <= int64(usable.x) + usable.width
		&& int64(top) + height <= int64(usable.y) + usable.height;
}

void PastTheEdge(int32* x, int32* y, int32 width, int32 height)
{
	if (*x <= 0)
		*x = -1;
	else if (*x >= width - 1)
		*x = width;
	if (*y <= 0)
		*y = -1;
	else if (*y >= height - 1)
		*y = height;
}

}  // namespace kit
