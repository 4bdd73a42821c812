// The one scale an application draws at, and the way back from screen pixels to its own.
#include "display/Scale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kit {

int32 ParseScale(const char* text)
{
	if (text == nullptr || text[0] < '0' || text[0] > '9')
		return 0;
	errno = 0;
	char* end = nullptr;
	long value = std::strtol(text, &end, 10);
	if (errno != 0 || end == text || *end != '\0')
		return 0;
	if (value < 1 || value > kMaxScale)
		return 0;
	return int32(value);
}

int32 ScaleFromDpi(const char* text)
{
	if (text == nullptr || text[0] == '\0')
		return 0;
	errno = 0;
	char* end = nullptr;
	double dpi = std::strtod(text, &end);
	if (errno != 0 || end == text)
		return 0;
	while (*end == ' ' || *end == '\t')
		end++;
	if (*end != '\0' || !std::isfinite(dpi) || dpi < 48 || dpi > 96.0 * kMaxScale)
		return 0;
	return std::max<int32>(1, int32(std::lround(dpi / 96.0)));
}

int32 ScaleFor(int32 width, int32 height, const ScreenRect& usable)
{
	if (width <= 0 || height <= 0 || usable.width <= 0 || usable.height <= 0)
		return 1;
	// A window filling the screen edge to edge would leave no room for the title bar and panels.
	int64 roomX = int64(usable.width) * 85 / 100;
	int64 roomY = int64(usable.height) * 85 / 100;
	int64 factor = std::min(roomX / width, roomY / height);
	return int32(std::clamp<int64>(factor, 1, kMaxScale));
}

namespace {

// The factor, lowered until the window fits the usable area; a screen of unknown size takes
// any factor.
int32 Fitted(int32 factor, int32 width, int32 height, const ScreenRect& usable)
{
	if (usable.width <= 0 || usable.height <= 0 || width <= 0 || height <= 0)
		return factor;
	while (factor > 1
		&& (int64(width) * factor > usable.width || int64(height) * factor > usable.height))
		factor--;
	return factor;
}

}  // namespace

int32 ChooseScale(const ScaleRequest& request)
{
	const DesktopFacts& desktop = request.desktop;
	if (desktop.fixedScale >= 1 && desktop.fixedScale <= kMaxScale)
		return desktop.fixedScale;
	int32 asked = ParseScale(request.morvaxScale);
	if (asked == 0)
		asked = ParseScale(request.gdkScale);
	if (asked == 0)
		asked = ScaleFromDpi(desktop.xftDpi.c_str());
	if (asked == 0 && desktop.outputScale >= 1 && desktop.outputScale <= kMaxScale)
		asked = desktop.outputScale;
	if (asked == 0)
		return ScaleFor(request.width, request.height, desktop.usable);
	return Fitted(asked, request.width, request.height, desktop.usable);
}

int32 LogicalPixel(int32 device, int32 scale)
{
	if (scale <= 1)
		return device;
	int32 quotient = device / scale;
	if (device % scale != 0 && device < 0)
		quotient--;
	return quotient;
}

}  // namespace kit
