// The application's one scale: how it is chosen, how every window takes it, how a view draws at
// it and how the pointer comes back from the screen's pixels.
#include "KitTestFixture.h"

#include "display/Scale.h"
#include "sdl/SdlDesktop.h"

#include <cstdlib>
#include <optional>
#include <ostream>

namespace kit {
namespace {

struct ChoiceCase {
	const char* name;
	const char* morvaxScale;
	const char* gdkScale;
	const char* xftDpi;
	int32 outputScale;
	ScreenRect usable;
	int32 scale;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
	*os << c.name;
}

const ScreenRect kFullHd{0, 27, 1920, 1053};
const ScreenRect kUhd{0, 0, 3840, 2100};

class ScaleChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ScaleChoice, SettingThenDesktopThenRoomOnTheScreen)
{
	const ChoiceCase& c = GetParam();
	ScaleRequest request;
	request.morvaxScale = c.morvaxScale;
	request.gdkScale = c.gdkScale;
	request.desktop.xftDpi = c.xftDpi != nullptr ? c.xftDpi : "";
	request.desktop.outputScale = c.outputScale;
	request.desktop.usable = c.usable;
	request.width = 321;
	request.height = 341;
	EXPECT_EQ(ChooseScale(request), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Table, ScaleChoice,
	::testing::Values(
		// The fit rule, as before: the largest factor within 85 % of the usable area.
		ChoiceCase{"FitFullHd", nullptr, nullptr, nullptr, 0, kFullHd, 2},
		ChoiceCase{"FitUhd", nullptr, nullptr, nullptr, 0, kUhd, 5},
		ChoiceCase{"FitSmall", nullptr, nullptr, nullptr, 0, {0, 0, 640, 480}, 1},
		ChoiceCase{"FitUnknownScreen", nullptr, nullptr, nullptr, 0, {}, 1},
		// The user's own setting wins over everything.
		ChoiceCase{"Variable", "3", "2", "192", 2, kUhd, 3},
		ChoiceCase{"VariableOne", "1", "2", nullptr, 0, kUhd, 1},
		ChoiceCase{"VariableTooBigLowered", "4", nullptr, nullptr, 0, kFullHd, 3},
		ChoiceCase{"VariableFarTooBigLowered", "16", nullptr, nullptr, 0, {0, 0, 800, 600}, 1},
		// The desktop's: GDK_SCALE, then Xft.dpi / 96 rounded, then the Wayland output's.
		ChoiceCase{"GdkScale", nullptr, "2", "288", 3, kUhd, 2},
		ChoiceCase{"XftDpi", nullptr, nullptr, "192", 3, kUhd, 2},
		ChoiceCase{"XftDpiRoundsUp", nullptr, nullptr, "144", 0, kUhd, 2},
		ChoiceCase{"XftDpiRoundsDown", nullptr, nullptr, "130.5", 0, kUhd, 1},
		ChoiceCase{"XftDpiPlain", nullptr, nullptr, "96", 0, kUhd, 1},
		ChoiceCase{"XftDpiTooBigLowered", nullptr, nullptr, "384", 0, kFullHd, 3},
		ChoiceCase{"WaylandOutput", nullptr, nullptr, nullptr, 2, kUhd, 2},
		// Bad values are passed over, to the next rule.
		ChoiceCase{"VariableZero", "0", nullptr, nullptr, 0, kFullHd, 2},
		ChoiceCase{"VariableNegative", "-2", nullptr, nullptr, 0, kFullHd, 2},
		ChoiceCase{"VariableLetters", "two", nullptr, nullptr, 0, kFullHd, 2},
		ChoiceCase{"VariableTrailing", "2x", "3", nullptr, 0, kUhd, 3},
		ChoiceCase{"VariableFraction", "1.5", nullptr, "192", 0, kUhd, 2},
		ChoiceCase{"VariableHuge", "99999999999999999999", nullptr, nullptr, 0, kFullHd, 2},
		ChoiceCase{"VariableAboveLimit", "17", nullptr, nullptr, 0, kFullHd, 2},
		ChoiceCase{"VariableEmpty", "", nullptr, nullptr, 0, kUhd, 5},
		ChoiceCase{"VariableSpace", " 2", nullptr, nullptr, 0, kUhd, 5},
		ChoiceCase{"GdkScaleBad", nullptr, "x", "192", 0, kUhd, 2},
		ChoiceCase{"XftDpiBad", nullptr, nullptr, "lots", 0, kUhd, 5},
		ChoiceCase{"XftDpiZero", nullptr, nullptr, "0", 0, kUhd, 5},
		ChoiceCase{"XftDpiNegative", nullptr, nullptr, "-192", 0, kUhd, 5},
		ChoiceCase{"XftDpiHuge", nullptr, nullptr, "1e300", 0, kUhd, 5},
		ChoiceCase{"WaylandOutputBad", nullptr, nullptr, nullptr, -1, kFullHd, 2}),
	[](const ::testing::TestParamInfo<ChoiceCase>& param) {
		return std::string(param.param.name);
	});

TEST(ScaleChoice, XftDpiFoundInTheResourceText)
{
	struct Case {
		const char* resources;
		const char* dpi;
	} cases[] = {
		{"Xft.dpi:\t192\n", "192"},
		{"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", "144"},
		{"Xft.dpi: 120 \r\n", "120"},
		{"Xft.dpi:\t96", "96"},
		{"Xft.dpix:\t192\n*Xft.dpi:\t192\n", ""},
		{"Xft.hinting:\t1\n", ""},
		{"", ""},
		{nullptr, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.resources != nullptr ? c.resources : "(none)");
		EXPECT_EQ(FindXftDpi(c.resources), c.dpi);
	}
}

// At scale 3 every screen pixel of a window pixel's block leads back to it, and the pixels just
// outside the window to just outside it.
TEST(ScaleChoice, PointerMapsToTheWindowPixelUnderIt)
{
	struct Case {
		int32 device;
		int32 pixel;
	} cases[] = {
		{-4, -2},
		{-3, -1},
		{-1, -1},
		{0, 0},
		{1, 0},
		{2, 0},
		{3, 1},
		{5, 1},
		{6, 2},
		{299, 99},
		{300, 100},
		{962, 320},
		{963, 321},
	};
	for (const Case& c : cases)
		EXPECT_EQ(LogicalPixel(c.device, 3), c.pixel) << "screen pixel " << c.device;
	for (int32 device : {-1, 0, 7, 641})
		EXPECT_EQ(LogicalPixel(device, 1), device);
}

// Sets a variable for a test and puts the old value back.
class ScopedVariable {
public:
	ScopedVariable(const char* name, const char* value) : fName(name)
	{
		if (const char* old = std::getenv(name))
			fOld = old;
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~ScopedVariable()
	{
		if (fOld)
			setenv(fName, fOld->c_str(), 1);
		else
			unsetenv(fName);
	}

private:
	const char* fName;
	std::optional<std::string> fOld;
};

// A headless application whose scale is chosen by the rules, not fixed by the test.
class KitScale : public ::testing::Test {
protected:
	void StartWith(const DesktopFacts& facts, const std::function<void(RecordingView*)>& draw)
	{
		fDriver.SetDesktop(facts);
		fApp = std::make_unique<BApplication>("application/x-vnd.Morvax-KitScale");
		fWindow = new RecordingWindow("Scaled", BRect(100, 100, 420, 440));
		fView = new RecordingView(BRect(0, 0, 320, 340), "view", B_WILL_DRAW);
		fView->fOnDraw = draw;
		fWindow->AddChild(fView);
		fWindow->Show();
		fDriver.Start(fApp.get());
	}
	void TearDown() override
	{
		if (fDriver.IsRunning()) {
			EXPECT_TRUE(fDriver.Quit());
		}
		fApp.reset();
	}

	kit::testing::HeadlessDriver fDriver;
	std::unique_ptr<BApplication> fApp;
	RecordingWindow* fWindow = nullptr;
	RecordingView* fView = nullptr;
};

TEST_F(KitScale, EveryWindowTakesTheScaleTheFirstWasGiven)
{
	ScopedVariable gdk("GDK_SCALE", nullptr);
	ScopedVariable morvax("MORVAX_SCALE", "3");
	DesktopFacts facts;
	facts.usable = ScreenRect{0, 0, 3840, 2100};
	StartWith(facts, nullptr);
	EXPECT_EQ(fDriver.Scale(fWindow), 3);
	EXPECT_EQ(fDriver.Screenshot(fWindow).Width(), 321 * 3);
	EXPECT_EQ(fDriver.Screenshot(fWindow).Height(), 341 * 3);

	// A later window, even once the variable says otherwise, and however small it is.
	setenv("MORVAX_SCALE", "1", 1);
	RecordingWindow* second = nullptr;
	fDriver.RunOnWindow(fWindow, [&] {
		second = new RecordingWindow("Second", BRect(50, 50, 149, 89));
		second->Show();
	});
	fDriver.WaitIdle();
	ASSERT_NE(fDriver.FindWindow("Second"), nullptr);
	EXPECT_EQ(fDriver.Scale(second), 3);
	EXPECT_EQ(fDriver.Screenshot(second).Width(), 100 * 3);
	EXPECT_EQ(fDriver.Screenshot(second).Height(), 40 * 3);
}

TEST_F(KitScale, WithoutSettingsTheScreensRoomDecides)
{
	ScopedVariable gdk("GDK_SCALE", nullptr);
	ScopedVariable morvax("MORVAX_SCALE", "zero");
	DesktopFacts facts;
	facts.usable = ScreenRect{0, 27, 1920, 1053};
	StartWith(facts, nullptr);
	EXPECT_EQ(fDriver.Scale(fWindow), 2);
}

// A view's rectangles, lines and patterns at scale 3 are block for block what they are at
// scale 1; its circle is not; the pointer comes in at the view's own pixels.
TEST_F(KitScale, ViewDrawsOnBlocksAndHearsThePointerInItsPixels)
{
	DesktopFacts facts;
	facts.fixedScale = 3;
	StartWith(facts, [](RecordingView* view) {
		view->SetHighColor(200, 0, 0);
		view->FillRect(BRect(10, 10, 29, 19));
		view->SetHighColor(0, 0, 200);
		view->StrokeRect(BRect(40, 10, 59, 29));
		view->StrokeLine(BPoint(70, 10), BPoint(89, 17));
		view->SetLowColor(255, 255, 255);
		view->FillRect(BRect(100, 10, 115, 25), B_MIXED_COLORS);
		view->SetHighColor(0, 150, 0);
		view->FillEllipse(BPoint(150, 20), 9, 9);
	});
	const kit::Surface shot = fDriver.Screenshot(fWindow);
	ASSERT_EQ(shot.Width(), 321 * 3);
	auto block = [&](int32 x, int32 y) {
		const uint32 first = shot.Pixel(3 * x, 3 * y);
		for (int32 d = 1; d < 9; d++) {
			if (shot.Pixel(3 * x + d % 3, 3 * y + d / 3) != first)
				return uint32(0);
		}
		return first & 0xffffff;
	};
	for (int32 y = 5; y < 35; y++) {
		for (int32 x = 5; x < 120; x++) {
			uint32 want = 0xffffff;
			if (x >= 10 && x <= 29 && y >= 10 && y <= 19)
				want = 0xc80000;
			if ((x == 40 || x == 59) && y >= 10 && y <= 29)
				want = 0x0000c8;
			if ((y == 10 || y == 29) && x >= 40 && x <= 59)
				want = 0x0000c8;
			// The checkerboard repeats by the view's pixels: high where x + y is even.
			if (x >= 100 && x <= 115 && y >= 10 && y <= 25)
				want = (x + y) % 2 == 0 ? 0x0000c8 : 0xffffff;
			if (x >= 70 && x <= 89 && y >= 10 && y <= 17) {
				// The line: one pixel a column, as at scale 1.
				continue;
			}
			EXPECT_EQ(block(x, y), want) << x << "," << y;
		}
	}
	for (int32 x = 70; x <= 89; x++) {
		int32 inked = 0;
		for (int32 y = 10; y <= 17; y++)
			inked += block(x, y) == 0x0000c8 ? 1 : 0;
		EXPECT_EQ(inked, 1) << "line column " << x;
	}
	int32 split = 0;
	for (int32 y = 10; y <= 30; y++) {
		for (int32 x = 140; x <= 160; x++)
			split += block(x, y) == 0 ? 1 : 0;
	}
	EXPECT_GT(split, 10) << "the circle is drawn in blocks";

	fDriver.MoveMouse(fWindow, 150, 20);
	fDriver.Click(fWindow, 321 - 1, 340);
	std::vector<HookCall> calls;
	fDriver.RunOnWindow(fWindow, [&] { calls = fView->fCalls; });
	bool down = false;
	for (const HookCall& call : calls) {
		if (call.hook == "MouseDown") {
			EXPECT_EQ(call.where, BPoint(320, 340));
			down = true;
		}
	}
	EXPECT_TRUE(down);
}

}  // namespace
}  // namespace kit
