// The Wayland display's buffers lent to the window, under a real compositor (a private headless
// sway): the buffers take turns, and each one lent holds the frame handed over last; a window
// mapped again is asked for its frame once, and buffers made anew at another output scale are
// told once and come back fresh.
#include "Compositor.h"
#include "wayland/WaylandDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

constexpr int32_t kSide = 321;  // the window's, in the compositor's units at scale 2
constexpr int32_t kScale = Compositor::kScale;

class Recorder : public WindowClient, public AppClient {
public:
	void HandleInput(const InputEvent& event) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		fEvents.push_back(event);
		fChanged.notify_all();
	}
	bool HandlePendingMessages() override
	{
		std::lock_guard<std::mutex> guard(fLock);
		return !fQuit;
	}
	void Quit(Display& display)
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fQuit = true;
		}
		display.Wake();
	}
	bool WaitFor(InputEvent::Kind kind, int count = 1)
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(
			lock, std::chrono::seconds(20), [&] { return _Count(kind) >= count; });
	}
	int Count(InputEvent::Kind kind)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return _Count(kind);
	}

private:
	int _Count(InputEvent::Kind kind) const
	{
		int count = 0;
		for (const InputEvent& event : fEvents)
			count += event.kind == kind ? 1 : 0;
		return count;
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<InputEvent> fEvents;
	bool fQuit = false;
};

// A picture in which a misplaced or missing rectangle shows: a gradient.
Surface Pattern(int32_t side)
{
	Surface frame(side, side, 0xffffffff);
	for (int32_t y = 0; y < side; y++) {
		for (int32_t x = 0; x < side; x++)
			frame.SetPixel(
				x, y, 0xff000000 | uint32_t(x % 256) << 16 | uint32_t(y % 256) << 8 | 0x40);
	}
	return frame;
}

IntRect Paint(Surface& frame, const IntRect& rect, uint32_t color)
{
	for (int32_t y = rect.top; y <= rect.bottom; y++) {
		for (int32_t x = rect.left; x <= rect.right; x++)
			frame.SetPixel(x, y, color);
	}
	return rect;
}

class WaylandDisplayTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!fCompositor.Error().empty())
			GTEST_SKIP() << fCompositor.Error();
		setenv("WAYLAND_DISPLAY", fCompositor.SocketName().c_str(), 1);
		setenv("XDG_RUNTIME_DIR", fCompositor.RuntimeDir().c_str(), 1);
	}

	// The first mismatch between what the output shows of the window and the frame, after
	// waiting a while for it to come; "" once they agree.
	std::string Settle(const Surface& want, int scale)
	{
		std::string last = "the window never showed";
		for (int tries = 0; tries < 100; tries++) {
			std::optional<Compositor::Window> window = fCompositor.Find("morvax");
			std::vector<uint32_t> screen;
			const int32_t side = want.Width() / scale;
			if (window && window->width == side
				&& fCompositor.Capture(window->x, window->y, side, side, &screen, scale)) {
				last = Mismatch(screen, want);
				if (last.empty())
					return last;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return last;
	}

	static std::string Mismatch(const std::vector<uint32_t>& screen, const Surface& want)
	{
		for (int32_t y = 0; y < want.Height(); y++) {
			for (int32_t x = 0; x < want.Width(); x++) {
				const uint32_t is = screen[size_t(y) * size_t(want.Width()) + size_t(x)];
				if (is != (want.Pixel(x, y) & 0xffffff)) {
					return "at " + std::to_string(x) + "," + std::to_string(y) + ": "
						+ std::to_string(is);
				}
			}
		}
		return "";
	}

	Compositor fCompositor;
};

TEST_F(WaylandDisplayTest, LentBuffersHoldTheLastFrameAndANewScaleAsksForItOnceFresh)
{
	std::string error;
	std::shared_ptr<Display> display = CreateWaylandDisplay(&error);
	ASSERT_NE(display, nullptr) << error;
	Recorder recorder;
	WindowSpec spec;
	spec.title = "lent";
	spec.width = kSide;
	spec.height = kSide;
	spec.scale = kScale;
	spec.client = &recorder;
	std::unique_ptr<DisplayWindow> window = display->CreateWindow(spec, &error);
	ASSERT_NE(window, nullptr) << error;

	Surface frame = Pattern(kSide * kScale);
	int loans = 0;
	int freshLoans = 0;
	std::vector<uint32_t*> buffers;
	// Draws the frame's changed rectangles in the lent buffer, and only those (none where the
	// window only hands its frame over again, as it does when the display lost it).
	auto hand = [&](const std::vector<IntRect>& changed, bool draw = true) {
		LentPixels loan;
		if (!window->BorrowPixels(&loan))
			return uint64_t(0);
		loans++;
		freshLoans += loan.fresh ? 1 : 0;
		if (std::find(buffers.begin(), buffers.end(), loan.pixels) == buffers.end())
			buffers.push_back(loan.pixels);
		Surface lent = Surface::Over(loan.pixels, loan.width, loan.height, loan.pitch);
		for (const IntRect& rect : changed) {
			if (draw)
				CopyArea(lent.Data(), lent.Pitch(), frame.Data(), frame.Pitch(), rect);
		}
		return window->ReturnPixels(changed);
	};
	const uint64_t first = hand({frame.Bounds()});
	window->Show();

	std::string shown;
	std::string afterTurns;
	std::string afterRemap;
	std::string afterScale;
	bool remapAsked = false;
	bool asked = false;
	int lostBefore = -1;
	int lostAfter = -1;
	std::thread driver([&] {
		window->WaitPresented(first);
		shown = Settle(frame, kScale);
		lostBefore = recorder.Count(InputEvent::kFrameLost);
		// Small changes one after another, each shown before the next: the compositor holds
		// the buffer shown, so the next goes to another, which must have the last ones too.
		const uint32_t colors[] = {0xff101010, 0xffe0e040, 0xff802080, 0xff20a0a0};
		for (int i = 0; i < 8; i++) {
			const int32_t at = 20 + 70 * i;
			window->WaitPresented(
				hand({Paint(frame, IntRect{at, at, at + 39, at + 59}, colors[i % 4])}));
			std::this_thread::sleep_for(std::chrono::milliseconds(40));
		}
		afterTurns = Settle(frame, kScale);

		// Unmapped and mapped again: the compositor had only the damage of each, so only the
		// whole frame handed over again, as it lies in the buffer lent, shows whether that
		// buffer missed any of them.
		window->Hide();
		window->Show();
		remapAsked = recorder.WaitFor(InputEvent::kFrameLost);
		window->WaitPresented(hand({frame.Bounds()}, false));
		afterRemap = Settle(frame, kScale);

		// Another output scale: new buffers, white; the window hears it once, and the next
		// loan says it is fresh.
		fCompositor.Run({"swaymsg", "output * scale 3"});
		asked = recorder.WaitFor(InputEvent::kFrameLost, 2);
		window->WaitPresented(hand({frame.Bounds()}));
		afterScale = Settle(frame, 3);
		lostAfter = recorder.Count(InputEvent::kFrameLost);
		recorder.Quit(*display);
	});
	display->Run(recorder);
	driver.join();
	window.reset();

	EXPECT_EQ(shown, "");
	EXPECT_EQ(lostBefore, 0);
	EXPECT_EQ(afterTurns, "");
	EXPECT_GE(buffers.size(), 2u) << "the buffers never took turns";
	EXPECT_TRUE(remapAsked);
	EXPECT_EQ(afterRemap, "");
	EXPECT_TRUE(asked);
	EXPECT_EQ(afterScale, "");
	EXPECT_EQ(lostAfter, 2);
	EXPECT_EQ(loans, 11);
	// The first loan is of new buffers, and so is the one after the new scale.
	EXPECT_EQ(freshLoans, 2);
}

}  // namespace
}  // namespace kit
