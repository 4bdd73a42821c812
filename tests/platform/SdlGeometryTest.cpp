// Window scaling and placement on screens of various sizes.
#include "sdl/SdlGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kit {
namespace {

struct ScaleCase {
	int32 width;
	int32 height;
	ScreenRect usable;
	int32 scale;
};

// Shown in test listings as the sizes, not as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os)
{
	*os << c.width << "x" << c.height << " on " << c.usable.width << "x" << c.usable.height;
}

class SdlScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(SdlScale, LargestFactorThatFitsComfortably)
{
	const ScaleCase& c = GetParam();
	EXPECT_EQ(ScaleFor(c.width, c.height, c.usable), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlScale,
	testing::Values(ScaleCase{321, 321, {0, 0, 1024, 768}, 2},  // 642 <= 652
		ScaleCase{321, 321, {0, 0, 1280, 720}, 1},  // 642 > 612
		ScaleCase{321, 321, {0, 27, 1920, 1053}, 2},  // 963 > 895
		ScaleCase{321, 321, {0, 0, 2560, 1400}, 3}, ScaleCase{321, 321, {0, 0, 3840, 2100}, 5},
		ScaleCase{321, 321, {0, 0, 800, 600}, 1},
		ScaleCase{321, 321, {0, 0, 300, 200}, 1},  // too small for even one: still 1
		ScaleCase{321, 321, {0, 0, 0, 0}, 1},  // unknown screen
		ScaleCase{600, 100, {0, 0, 1600, 1200}, 2}));  // width limits too

struct FitCase {
	int32 left;
	int32 top;
	int32 width;
	int32 height;
	bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
	*os << c.width << "x" << c.height << " at " << c.left << "," << c.top;
}

class SdlPlacement : public testing::TestWithParam<FitCase> {};

TEST_P(SdlPlacement, KeepsPositionOnlyWhenWhollyVisible)
{
	const FitCase& c = GetParam();
	EXPECT_EQ(FitsAt(c.left, c.top, c.width, c.height, ScreenRect{0, 30, 1024, 738}), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlPlacement,
	testing::Values(FitCase{100, 100, 642, 642, true}, FitCase{0, 30, 1024, 738, true},
		FitCase{100, 130, 642, 642, false},  // bottom edge off the screen
		FitCase{100, 10, 321, 321, false},  // under the top panel
		FitCase{-5, 100, 321, 321, false}, FitCase{2000, 100, 321, 321, false}));

// A position SDL clamped onto the edge of a 642 x 642 window as the pointer left it goes just
// past that edge; one inside stays.
struct EdgeCase {
	const char* name;
	int32 x;
	int32 y;
	int32 pastX;
	int32 pastY;
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
	*os << c.name;
}

class SdlLeave : public testing::TestWithParam<EdgeCase> {};

TEST_P(SdlLeave, ClampedPositionGoesPastItsEdge)
{
	const EdgeCase& c = GetParam();
	int32 x = c.x;
	int32 y = c.y;
	PastTheEdge(&x, &y, 642, 642);
	EXPECT_EQ(x, c.pastX);
	EXPECT_EQ(y, c.pastY);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlLeave,
	testing::Values(EdgeCase{"Left", 0, 300, -1, 300}, EdgeCase{"Right", 641, 300, 642, 300},
		EdgeCase{"Top", 300, 0, 300, -1}, EdgeCase{"Bottom", 300, 641, 300, 642},
		EdgeCase{"TopLeftCorner", 0, 0, -1, -1}, EdgeCase{"BottomRightCorner", 641, 641, 642, 642},
		EdgeCase{"Inside", 1, 640, 1, 640}),
	[](const testing::TestParamInfo<EdgeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kit
