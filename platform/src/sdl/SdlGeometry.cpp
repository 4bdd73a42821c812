// Where a window goes on the screen and by how much its pixels are scaled up.
#include "sdl/SdlGeometry.h"

#include <algorithm>

namespace kit {

int32 ScaleFor(int32 width, int32 height, const ScreenRect& usable)
{
	if (width <= 0 || height <= 0 || usable.width <= 0 || usable.height <= 0)
		return 1;
	// A window filling the screen edge to edge would leave no room for the title bar and panels.
	int64 roomX = int64(usable.width) * 85 / 100;
	int64 roomY = int64(usable.height) * 85 / 100;
	int64 factor = std::min(roomX / width, roomY / height);
	return int32(std::max<int64>(factor, 1));
}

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
