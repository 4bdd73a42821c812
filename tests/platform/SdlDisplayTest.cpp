// The SDL display against a real X server (Xvfb): windows, frames on the screen, injected input;
// and its refusal, with a reason, when no display can be reached.
#include "sdl/SdlDisplay.h"

#include "ChildProcess.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
	void Set(const char* name, const char* value)
	{
		const char* old = std::getenv(name);
		fSaved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~EnvironmentGuard()
	{
		for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
			if (it->second)
				setenv(it->first.c_str(), it->second->c_str(), 1);
			else
				unsetenv(it->first.c_str());
		}
	}

private:
	std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

struct NoDisplayCase {
	const char* name;
	const char* display;
	const char* wayland;
	const char* driver;
	const char* reason;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NoDisplayCase& c, std::ostream* os)
{
	*os << c.name;
}

class SdlNoDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(SdlNoDisplay, FailsWithReason)
{
	const NoDisplayCase& c = GetParam();
	EnvironmentGuard env;
	env.Set("DISPLAY", c.display);
	env.Set("WAYLAND_DISPLAY", c.wayland);
	env.Set("SDL_VIDEODRIVER", c.driver);
	std::string error;
	EXPECT_EQ(CreateSdlDisplay(&error), nullptr);
	EXPECT_NE(error.find(c.reason), std::string::npos) << error;
	// Nothing is left open: a later attempt meets the same refusal, not "already open".
	std::string again;
	EXPECT_EQ(CreateSdlDisplay(&again), nullptr);
	EXPECT_EQ(again, error);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlNoDisplay,
	testing::Values(NoDisplayCase{"NothingSet", nullptr, nullptr, nullptr, "DISPLAY is not set"},
		NoDisplayCase{"EmptyDisplay", "", "", nullptr, "DISPLAY is not set"},
		NoDisplayCase{"DummyDriver", nullptr, nullptr, "dummy", "'dummy'"},
		NoDisplayCase{"OffscreenDriver", ":0", nullptr, "offscreen", "'offscreen'"},
		NoDisplayCase{"ConsoleDriver", nullptr, nullptr, "KMSDRM", "'KMSDRM'"},
		NoDisplayCase{"ListWithConsole", nullptr, nullptr, "x11,KMSDRM", "'x11,KMSDRM'"},
		NoDisplayCase{"ForcedX11Unset", nullptr, nullptr, "x11", "DISPLAY is not set"},
		NoDisplayCase{
			"ForcedWaylandUnset", nullptr, nullptr, "wayland", "cannot reach the Wayland display"}),
	[](const testing::TestParamInfo<NoDisplayCase>& param) {
		return std::string(param.param.name);
	});

bool HaveProgram(const char* name)
{
	ChildProcess::Options which;
	which.argv = {"which", name};
	return ChildProcess::Run(which).status == 0;
}

// An Xvfb of its own per test, on a display number the server picks itself.
class SdlXvfb : public testing::Test {
protected:
	void SetUp() override
	{
		if (!HaveProgram("Xvfb"))
			GTEST_SKIP() << "Xvfb is not installed";
		fServer = std::make_unique<XServer>("");
		ASSERT_TRUE(fServer->IsReady()) << fServer->Error();
		fDisplayName = fServer->Name();
		fEnv.Set("DISPLAY", fDisplayName.c_str());
		fEnv.Set("WAYLAND_DISPLAY", nullptr);
		fEnv.Set("SDL_VIDEODRIVER", nullptr);
	}

	void TearDown() override { fServer.reset(); }

	// Runs a program on the test's display and returns what it printed.
	std::string Capture(const std::vector<std::string>& argv)
	{
		ChildProcess::Options options;
		options.argv = argv;
		options.display = fDisplayName;
		return ChildProcess::Run(options, 60000).out;
	}

	// xdotool with its arguments separated by spaces.
	std::string XDoTool(const std::string& arguments)
	{
		std::vector<std::string> argv = {"xdotool"};
		std::istringstream words(arguments);
		for (std::string word; words >> word;)
			argv.push_back(word);
		return Capture(argv);
	}

	// The id of the window with that title, once it is on the screen.
	std::string VisibleWindowId(const std::string& title)
	{
		std::string id = XDoTool("search --sync --onlyvisible --name " + title);
		while (!id.empty() && id.back() == '\n')
			id.pop_back();
		return id;
	}

	// The screen's pixels as 0xRRGGBB.
	std::vector<uint32_t> GrabScreen(int* width, int* height)
	{
		*width = fServer->Width();
		*height = fServer->Height();
		std::vector<uint32_t> pixels;
		if (!fServer->Capture(0, 0, *width, *height, &pixels))
			pixels.clear();
		return pixels;
	}

	std::unique_ptr<XServer> fServer;
	std::string fDisplayName;
	EnvironmentGuard fEnv;
};

// Records what the display hands the window and stops the loop when told.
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
		fHandled++;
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
	// Waits (with a generous guard against a hang) until an event matches.
	bool WaitFor(const std::function<bool(const InputEvent&)>& match)
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, std::chrono::seconds(30), [&] {
			for (const InputEvent& event : fEvents) {
				if (match(event))
					return true;
			}
			return false;
		});
	}
	std::vector<InputEvent> Events()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fEvents;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<InputEvent> fEvents;
	int fHandled = 0;
	bool fQuit = false;
};

// Cells of 20 pixels in three colours with one-pixel white seams.
Surface Pattern()
{
	Surface frame(321, 321);
	const uint32_t colours[3] = {0xff2050c0, 0xffc02828, 0xff30a040};
	for (int32_t y = 0; y < frame.Height(); y++) {
		for (int32_t x = 0; x < frame.Width(); x++) {
			bool seam = x % 20 == 19 || y % 20 == 19;
			frame.SetPixel(x, y, seam ? 0xffffffff : colours[(x / 20 + y / 20) % 3]);
		}
	}
	return frame;
}

// The frame as the display takes it from a window at scale 2: each pixel a 2 x 2 block.
Surface Device(const Surface& frame)
{
	Surface device(frame.Width() * 2, frame.Height() * 2);
	for (int32_t y = 0; y < device.Height(); y++) {
		for (int32_t x = 0; x < device.Width(); x++)
			device.SetPixel(x, y, frame.Pixel(x / 2, y / 2));
	}
	return device;
}

std::vector<IntRect> Device(const std::vector<IntRect>& rects)
{
	std::vector<IntRect> device;
	for (const IntRect& r : rects)
		device.push_back(IntRect{r.left * 2, r.top * 2, r.right * 2 + 1, r.bottom * 2 + 1});
	return device;
}

WindowSpec GameWindowSpec(const std::string& title, WindowClient* client)
{
	WindowSpec spec;
	spec.title = title;
	spec.left = 100;
	spec.top = 100;
	spec.width = 321;
	spec.height = 321;
	spec.scale = 2;
	spec.flags = B_NOT_RESIZABLE | B_NOT_ZOOMABLE;
	spec.client = client;
	return spec;
}

TEST_F(SdlXvfb, FramesScaledSharpAndInputInContentCoordinates)
{
	std::string error;
	std::shared_ptr<Display> display = CreateSdlDisplay(&error);
	ASSERT_NE(display, nullptr) << error;
	EXPECT_STREQ(display->Name(), "sdl");

	Recorder recorder;
	std::string title = "sdl-input-" + std::to_string(getpid());
	std::unique_ptr<DisplayWindow> window =
		display->CreateWindow(GameWindowSpec(title, &recorder), &error);
	ASSERT_NE(window, nullptr) << error;
	Surface frame = Pattern();
	uint64_t serial = window->PresentAll(Device(frame));
	window->Show();

	std::vector<uint32_t> screen;
	int screenWidth = 0;
	int screenHeight = 0;
	std::thread driver([&] {
		window->WaitPresented(serial);
		std::string id = VisibleWindowId(title);
		XDoTool("windowfocus --sync " + id);
		recorder.WaitFor(
			[](const InputEvent& e) { return e.kind == InputEvent::kActivated && e.active; });
		screen = GrabScreen(&screenWidth, &screenHeight);
		// 1024 x 768 leaves room for twice the size: window pixel 101 lies in content pixel 50.
		XDoTool("mousemove --sync 201 221");
		XDoTool("click 1");
		XDoTool("click 3");
		XDoTool("click --repeat 2 --delay 80 1");
		XDoTool("key a space Return ctrl+q shift+b alt+e F5");
		recorder.WaitFor([](const InputEvent& e) {
			return e.kind == InputEvent::kKeyDown && e.key == B_F5_KEY;
		});
		recorder.Quit(*display);
	});
	display->Run(recorder);
	driver.join();

	// The frame fills 642 x 642 screen pixels at (100, 100), each one a 2 x 2 block.
	ASSERT_EQ(screen.size(), size_t(1024 * 768));
	for (int32_t y : {0, 18, 19, 20, 160, 320}) {
		for (int32_t x : {0, 19, 20, 39, 200, 320}) {
			uint32_t expected = frame.Pixel(x, y) & 0xffffff;
			for (int dy = 0; dy < 2; dy++) {
				for (int dx = 0; dx < 2; dx++) {
					size_t at = size_t(100 + 2 * y + dy) * 1024 + size_t(100 + 2 * x + dx);
					EXPECT_EQ(screen[at], expected) << "content (" << x << ", " << y << ")";
				}
			}
		}
	}

	std::vector<InputEvent> events = recorder.Events();
	auto find = [&](InputEvent::Kind kind, uint32 buttons) -> const InputEvent* {
		for (const InputEvent& e : events) {
			if (e.kind == kind && e.buttons == buttons)
				return &e;
		}
		return nullptr;
	};
	const InputEvent* moved = find(InputEvent::kMouseMoved, 0);
	ASSERT_NE(moved, nullptr);
	const InputEvent* left = find(InputEvent::kMouseDown, B_PRIMARY_MOUSE_BUTTON);
	ASSERT_NE(left, nullptr);
	EXPECT_FLOAT_EQ(left->x, 50.0f);
	EXPECT_FLOAT_EQ(left->y, 60.0f);
	EXPECT_EQ(left->clicks, 1);
	const InputEvent* right = find(InputEvent::kMouseDown, B_SECONDARY_MOUSE_BUTTON);
	ASSERT_NE(right, nullptr);
	EXPECT_FLOAT_EQ(right->x, 50.0f);
	EXPECT_NE(find(InputEvent::kMouseUp, 0), nullptr);
	// The second press of a quick pair counts as a double click.
	std::vector<int32> primaryClicks;
	for (const InputEvent& e : events) {
		if (e.kind == InputEvent::kMouseDown && e.buttons == B_PRIMARY_MOUSE_BUTTON)
			primaryClicks.push_back(e.clicks);
	}
	ASSERT_EQ(primaryClicks.size(), 3u);
	EXPECT_GE(primaryClicks[2], 2);
	EXPECT_EQ(primaryClicks[2], primaryClicks[1] + 1);

	// Every key arrives once, text keys with their text, command keys with their letter.
	struct Expected {
		std::string bytes;
		uint32 modifiers;
		int32 key;
	};
	const std::vector<Expected> expected = {
		{"a", 0, 0},
		{" ", 0, 0x5e},
		{"\n", 0, 0x47},
		{"q", B_COMMAND_KEY, 0},
		{"B", B_SHIFT_KEY, 0},
		{"e", B_COMMAND_KEY, 0},
		{"\x10", 0, B_F5_KEY},
	};
	std::vector<const InputEvent*> keys;
	for (const InputEvent& e : events) {
		if (e.kind == InputEvent::kKeyDown)
			keys.push_back(&e);
	}
	ASSERT_EQ(keys.size(), expected.size());
	const uint32 locks = B_CAPS_LOCK | B_NUM_LOCK | B_SCROLL_LOCK;
	for (size_t i = 0; i < keys.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(std::string(keys[i]->bytes, size_t(keys[i]->numBytes)), expected[i].bytes);
		EXPECT_EQ(keys[i]->modifiers & ~locks, expected[i].modifiers);
		if (expected[i].key != 0) {
			EXPECT_EQ(keys[i]->key, expected[i].key);
		}
		EXPECT_EQ(keys[i]->repeat, 0);
	}

	// Once the loop has ended, waiting for a frame returns instead of hanging.
	uint64_t late = window->PresentAll(Device(frame));
	std::thread waiter([&] { window->WaitPresented(late); });
	waiter.join();
}

// What the desktop says for the choice of scale: the usable area of the screen, and Xft.dpi
// from the resources xrdb would have loaded (the root window's RESOURCE_MANAGER).
TEST_F(SdlXvfb, DesktopFactsComeFromTheServer)
{
	Capture({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
		"Xcursor.size:\t24\nXft.dpi:\t192\nXft.hinting:\t1\n"});
	std::string error;
	std::shared_ptr<Display> display = CreateSdlDisplay(&error);
	ASSERT_NE(display, nullptr) << error;
	DesktopFacts facts = display->Desktop(100, 100);
	EXPECT_EQ(facts.xftDpi, "192");
	EXPECT_EQ(facts.outputScale, 0);
	EXPECT_EQ(facts.usable.width, 1024);
	EXPECT_EQ(facts.usable.height, 768);
	ScaleRequest request;
	request.desktop = facts;
	request.width = 321;
	request.height = 321;
	EXPECT_EQ(ChooseScale(request), 2);
	request.desktop.xftDpi = "288";  // 3 would not fit 768 rows: lowered
	EXPECT_EQ(ChooseScale(request), 2);
}

TEST_F(SdlXvfb, HeldKeyRepeatsAndExposedWindowShowsItsFrameAgain)
{
	std::string error;
	std::shared_ptr<Display> display = CreateSdlDisplay(&error);
	ASSERT_NE(display, nullptr) << error;

	Recorder recorder;
	std::string title = "sdl-repeat-" + std::to_string(getpid());
	std::unique_ptr<DisplayWindow> window =
		display->CreateWindow(GameWindowSpec(title, &recorder), &error);
	ASSERT_NE(window, nullptr) << error;
	Surface frame = Pattern();
	uint64_t serial = window->PresentAll(Device(frame));
	window->Show();

	bool reappeared = false;
	std::thread driver([&] {
		window->WaitPresented(serial);
		std::string id = VisibleWindowId(title);
		XDoTool("windowfocus --sync " + id);
		recorder.WaitFor(
			[](const InputEvent& e) { return e.kind == InputEvent::kActivated && e.active; });
		// The server repeats a held key; SDL marks the repeats.
		XDoTool("keydown Left");
		recorder.WaitFor(
			[](const InputEvent& e) { return e.kind == InputEvent::kKeyDown && e.repeat >= 2; });
		XDoTool("keyup Left");
		recorder.WaitFor([](const InputEvent& e) { return e.kind == InputEvent::kKeyUp; });

		// Mapped again, the window is exposed with nothing on it until the loop redraws it
		// from the last frame; no new frame is presented.
		XDoTool("windowunmap --sync " + id);
		XDoTool("windowmap --sync " + id);
		for (int tries = 0; tries < 300 && !reappeared; tries++) {
			int width = 0;
			int height = 0;
			std::vector<uint32_t> screen = GrabScreen(&width, &height);
			reappeared = width == 1024 && screen.size() == size_t(1024 * 768);
			for (int32_t y : {0, 100, 320}) {
				for (int32_t x : {0, 39, 200}) {
					size_t at = size_t(100 + 2 * y) * 1024 + size_t(100 + 2 * x);
					reappeared = reappeared && screen[at] == (frame.Pixel(x, y) & 0xffffff);
				}
			}
			if (!reappeared)
				std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}
		recorder.Quit(*display);
	});
	display->Run(recorder);
	driver.join();

	std::vector<int32> repeats;
	for (const InputEvent& e : recorder.Events()) {
		if (e.kind == InputEvent::kKeyDown) {
			EXPECT_EQ(std::string(e.bytes, size_t(e.numBytes)), "\x1c");
			repeats.push_back(e.repeat);
		}
	}
	ASSERT_GE(repeats.size(), 3u);
	for (size_t i = 0; i < repeats.size(); i++)
		EXPECT_EQ(repeats[i], int32(i));
	EXPECT_TRUE(reappeared);
}

// The pointer, with no button held, leaves the window in one jump across each edge: the last
// position the window hears of lies outside it, not on the edge SDL clamps it to.
TEST_F(SdlXvfb, PointerLeavingTheWindowIsOutsideIt)
{
	std::string error;
	std::shared_ptr<Display> display = CreateSdlDisplay(&error);
	ASSERT_NE(display, nullptr) << error;

	Recorder recorder;
	std::string title = "sdl-leave-" + std::to_string(getpid());
	std::unique_ptr<DisplayWindow> window =
		display->CreateWindow(GameWindowSpec(title, &recorder), &error);
	ASSERT_NE(window, nullptr) << error;
	uint64_t serial = window->PresentAll(Device(Pattern()));
	window->Show();

	// Screen positions: the window's 642 x 642 pixels start at (100, 100).
	struct Exit {
		const char* edge;
		const char* outside;
		std::function<bool(float x, float y)> beyond;
	};
	const std::vector<Exit> exits = {
		{"left", "50 400", [](float x, float) { return x < 0; }},
		{"right", "900 400", [](float x, float) { return x >= 321; }},
		{"top", "400 50", [](float, float y) { return y < 0; }},
		{"bottom", "400 760", [](float, float y) { return y >= 321; }},
	};
	std::vector<bool> seen(exits.size(), false);
	std::thread driver([&] {
		window->WaitPresented(serial);
		std::string id = VisibleWindowId(title);
		XDoTool("windowfocus --sync " + id);
		for (size_t i = 0; i < exits.size(); i++) {
			// Content pixel (130, 100): cell (6, 5) of a board at the window's top left. Each
			// exit starts from a fresh position inside the window, at a place of its own.
			size_t before = recorder.Events().size();
			std::string inside = std::to_string(361 + 2 * i) + " 301";
			float insideX = 130.0f + float(i);
			XDoTool("mousemove --sync " + inside);
			recorder.WaitFor([&](const InputEvent& e) {
				return e.kind == InputEvent::kMouseMoved && e.x == insideX && e.y == 100.0f;
			});
			std::vector<InputEvent> now = recorder.Events();
			while (before < now.size()
				&& !(now[before].kind == InputEvent::kMouseMoved && now[before].x == insideX))
				before++;
			before++;
			XDoTool("mousemove --sync " + std::string(exits[i].outside));
			const Exit& exit = exits[i];
			seen[i] = recorder.WaitFor([&](const InputEvent& e) {
				return e.kind == InputEvent::kMouseMoved && exit.beyond(e.x, e.y);
			});
			std::vector<InputEvent> events = recorder.Events();
			for (size_t k = before; k < events.size(); k++) {
				if (events[k].kind == InputEvent::kMouseMoved) {
					EXPECT_TRUE(exit.beyond(events[k].x, events[k].y))
						<< exit.edge << ": (" << events[k].x << ", " << events[k].y
						<< ") inside the window";
				}
			}
		}
		recorder.Quit(*display);
	});
	display->Run(recorder);
	driver.join();
	for (size_t i = 0; i < exits.size(); i++)
		EXPECT_TRUE(seen[i]) << "no position past the " << exits[i].edge << " edge";
}

TEST_F(SdlXvfb, WindowsMadeAndDroppedFromAnotherThread)
{
	std::string error;
	std::shared_ptr<Display> display = CreateSdlDisplay(&error);
	ASSERT_NE(display, nullptr) << error;

	Recorder game;
	Recorder alert;
	std::unique_ptr<DisplayWindow> window = display->CreateWindow(
		GameWindowSpec("sdl-owner-" + std::to_string(getpid()), &game), &error);
	ASSERT_NE(window, nullptr) << error;
	window->PresentAll(Device(Pattern()));
	window->Show();

	std::string alertTitle = "sdl-alert-" + std::to_string(getpid());
	bool madeAlert = false;
	std::string found;
	std::string foundAfter;
	std::string iconProperty;
	std::thread worker([&] {
		WindowSpec spec;
		spec.title = alertTitle;
		spec.left = 200;
		spec.top = 200;
		spec.width = 200;
		spec.height = 90;
		spec.type = B_MODAL_WINDOW;
		spec.modal = true;
		spec.client = &alert;
		std::string reason;
		std::unique_ptr<DisplayWindow> modal = display->CreateWindow(spec, &reason);
		madeAlert = modal != nullptr;
		if (modal != nullptr) {
			Surface icon(16, 16, 0xffc82828);
			icon.SetPixel(0, 0, 0);
			modal->SetIcon(icon);
			uint64_t serial = modal->PresentAll(Surface(200, 90, 0xffd8d8d8));
			modal->Show();
			modal->Raise();
			modal->WaitPresented(serial);
			found = XDoTool("search --sync --onlyvisible --name " + alertTitle);
			std::string id = found.substr(0, found.find('\n'));
			iconProperty = Capture(
				{"xprop", "-id", id, "-f", "_NET_WM_ICON", "32c", "=$0+\\n", "_NET_WM_ICON"});
			// Dropping a handle does not wait for the loop, which may be waiting for this
			// very thread; the window goes soon after.
			modal.reset();
			for (int tries = 0; tries < 300; tries++) {
				foundAfter = XDoTool("search --onlyvisible --name " + alertTitle);
				if (foundAfter.empty())
					break;
				std::this_thread::sleep_for(std::chrono::milliseconds(100));
			}
		}
		game.Quit(*display);
	});
	display->Run(game);
	worker.join();

	EXPECT_TRUE(madeAlert);
	EXPECT_FALSE(found.empty());
	EXPECT_TRUE(foundAfter.empty()) << "the dropped window is still on the screen";
	// Width, height, then 0xAARRGGBB per pixel: the transparent corner, then opaque red.
	EXPECT_NE(iconProperty.find("=16, 16, 0, 4291307560, 4291307560"), std::string::npos)
		<< iconProperty;

	// After the loop, a window asked for from another thread is refused, not waited for.
	std::unique_ptr<DisplayWindow> late;
	std::string reason;
	std::thread asker(
		[&] { late = display->CreateWindow(GameWindowSpec("late", &game), &reason); });
	asker.join();
	EXPECT_EQ(late, nullptr);
	EXPECT_FALSE(reason.empty());
}

// The first screen pixel of the window at (100, 100), scaled by 2, that does not show the frame;
// "" when all do.
std::string Mismatch(const std::vector<uint32_t>& screen, int width, const Surface& frame)
{
	if (screen.empty())
		return "no screenshot";
	for (int32_t y = 0; y < frame.Height() * 2; y++) {
		for (int32_t x = 0; x < frame.Width() * 2; x++) {
			const uint32_t want = frame.Pixel(x / 2, y / 2) & 0xffffff;
			const uint32_t got = screen[size_t(100 + y) * size_t(width) + size_t(100 + x)];
			if (got != want) {
				return "window pixel " + std::to_string(x) + "," + std::to_string(y) + " shows "
					+ std::to_string(got) + ", frame has " + std::to_string(want);
			}
		}
	}
	return "";
}

bool GlDriverLoaded()
{
	std::ifstream maps("/proc/self/maps");
	std::string line;
	while (std::getline(maps, line)) {
		if (line.find("_dri.so") != std::string::npos || line.find("libGLX") != std::string::npos)
			return true;
	}
	return false;
}

// Each way of putting frames on the screen, forced through MORVAX_PRESENT; the window surface
// also on a server that cannot share memory with the program (as one on another machine).
// The client hands over frames of its own, or draws in the buffer the display lends it.
struct PresentCase {
	const char* name;
	const char* present;
	bool sharedMemory;
	bool borrows = false;
};

void PrintTo(const PresentCase& path, std::ostream* out)
{
	*out << path.name;
}

class SdlPresentPaths : public SdlXvfb, public testing::WithParamInterface<PresentCase> {
protected:
	void SetUp() override
	{
		SdlXvfb::SetUp();
		if (IsSkipped() || GetParam().sharedMemory)
			return;
		fServer = std::make_unique<XServer>(
			"", "1024x768x24", std::vector<std::string>{"-extension", "MIT-SHM"});
		ASSERT_TRUE(fServer->IsReady()) << fServer->Error();
		fDisplayName = fServer->Name();
		fEnv.Set("DISPLAY", fDisplayName.c_str());
	}
};

TEST_P(SdlPresentPaths, ChangedRectanglesReachTheScreenAndCoveredOrResizedWindowRepaints)
{
	fEnv.Set("MORVAX_PRESENT", GetParam().present);
	std::string error;
	std::shared_ptr<Display> display = CreateSdlDisplay(&error);
	ASSERT_NE(display, nullptr) << error;

	Recorder recorder;
	std::string title =
		std::string("sdl-paths-") + GetParam().name + "-" + std::to_string(getpid());
	std::unique_ptr<DisplayWindow> window =
		display->CreateWindow(GameWindowSpec(title, &recorder), &error);
	ASSERT_NE(window, nullptr) << error;
	Surface frame = Pattern();
	// The frame's changed rectangles to the screen: as a frame, or drawn in the lent buffer.
	int32_t freshLoans = 0;
	int32_t loans = 0;
	auto hand = [&](const std::vector<IntRect>& rects) {
		const Surface device = Device(frame);
		const std::vector<IntRect> changed = Device(rects);
		if (!GetParam().borrows)
			return window->Present(device, changed);
		LentPixels loan;
		if (!window->BorrowPixels(&loan))
			return uint64_t(0);
		loans++;
		freshLoans += loan.fresh ? 1 : 0;
		Surface lent = Surface::Over(loan.pixels, loan.width, loan.height, loan.pitch);
		for (const IntRect& rect : changed) {
			const IntRect area = rect.Intersect(lent.Bounds()).Intersect(device.Bounds());
			CopyArea(lent.Data(), lent.Pitch(), device.Data(), device.Pitch(), area);
		}
		return window->ReturnPixels(changed);
	};
	uint64_t serial = hand({frame.Bounds()});
	window->Show();

	std::vector<std::string> mismatches;
	std::string afterCover;
	bool covered = false;
	size_t eventsBefore = 0;
	size_t eventsAfter = 0;
	const bool surfacePath = std::string(GetParam().present) != "renderer";
	bool askedAgain = false;
	std::string afterResize;
	int framesAsked = 0;
	// Grabs until the window shows the frame, for a while; the last mismatch, "" once shown.
	auto settle = [&](const Surface& want) {
		std::string last;
		for (int tries = 0; tries < 100; tries++) {
			int width = 0;
			int height = 0;
			std::vector<uint32_t> screen = GrabScreen(&width, &height);
			last = Mismatch(screen, width, want);
			if (last.empty())
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return last;
	};
	auto inputEvents = [&] {
		size_t count = 0;
		for (const InputEvent& e : recorder.Events())
			count += e.kind != InputEvent::kActivated ? 1 : 0;
		return count;
	};
	std::thread driver([&] {
		window->WaitPresented(serial);
		VisibleWindowId(title);
		// The pointer away, so that windows coming and going bring no crossing either.
		XDoTool("mousemove --sync 1000 750");
		mismatches.push_back(settle(frame));

		// Frames that say only part of them changed: one cell, then two far apart and one
		// reaching past the window's edge.
		auto paint = [&](int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t c) {
			for (int32_t y = std::max(top, 0); y <= std::min(bottom, frame.Height() - 1); y++) {
				for (int32_t x = std::max(left, 0); x <= std::min(right, frame.Width() - 1); x++)
					frame.SetPixel(x, y, c);
			}
			return IntRect{left, top, right, bottom};
		};
		std::vector<IntRect> one = {paint(20, 20, 39, 39, 0xff101010)};
		hand(one);
		std::vector<IntRect> more = {paint(0, 0, 19, 19, 0xffe0e040),
			paint(300, 300, 400, 400, 0xff802080), paint(160, 100, 171, 103, 0xff000000)};
		window->WaitPresented(hand(more));
		mismatches.push_back(settle(frame));

		// Another window over it, then gone: the server asks for the covered part again,
		// and only the display answers; the window's client hears nothing of it.
		eventsBefore = inputEvents();
		WindowSpec spec = GameWindowSpec(title + "-cover", nullptr);
		std::string reason;
		std::unique_ptr<DisplayWindow> cover = display->CreateWindow(spec, &reason);
		if (cover != nullptr) {
			uint64_t shown = cover->PresentAll(Surface(642, 642, 0xff000000));
			cover->Show();
			cover->Raise();
			cover->WaitPresented(shown);
			covered = settle(Surface(321, 321, 0xff000000)).empty();
			cover.reset();
		}
		afterCover = settle(frame);
		eventsAfter = inputEvents();

		// Made larger from outside: the window surface is made anew and holds nothing of the
		// frame, so that path asks the client for its whole frame once (a lent one comes back
		// fresh); the renderer repaints from the frame it keeps (stretched over the window,
		// so its pixels are not compared).
		XDoTool("windowsize --sync " + VisibleWindowId(title) + " 700 700");
		if (surfacePath) {
			askedAgain = recorder.WaitFor(
				[](const InputEvent& e) { return e.kind == InputEvent::kFrameLost; });
			window->WaitPresented(hand({frame.Bounds()}));
			afterResize = settle(frame);
		} else {
			std::this_thread::sleep_for(std::chrono::milliseconds(200));
		}
		for (const InputEvent& e : recorder.Events())
			framesAsked += e.kind == InputEvent::kFrameLost ? 1 : 0;
		recorder.Quit(*display);
	});
	display->Run(recorder);
	driver.join();

	for (const std::string& mismatch : mismatches)
		EXPECT_EQ(mismatch, "");
	EXPECT_TRUE(covered) << "the covering window never showed";
	EXPECT_EQ(afterCover, "");
	EXPECT_EQ(eventsAfter, eventsBefore);
	EXPECT_EQ(framesAsked, surfacePath ? 1 : 0);
	if (GetParam().borrows) {
		EXPECT_EQ(loans, surfacePath ? 4 : 3);
		// The first loan is of a new buffer, and so is the one after the resize.
		EXPECT_EQ(freshLoans, surfacePath ? 2 : 1);
	}
	// The window surface needs no GL at all; the renderer under Xvfb is Mesa's.
	if (surfacePath) {
		EXPECT_TRUE(askedAgain);
		EXPECT_EQ(afterResize, "");
		EXPECT_FALSE(GlDriverLoaded());
	}
}

INSTANTIATE_TEST_SUITE_P(Paths, SdlPresentPaths,
	testing::Values(PresentCase{"surface", "surface", true},
		PresentCase{"sdl_surface", "sdl-surface", true}, PresentCase{"renderer", "renderer", true},
		PresentCase{"surface_without_shared_memory", "surface", false},
		PresentCase{"surface_lent", "surface", true, true},
		PresentCase{"sdl_surface_lent", "sdl-surface", true, true},
		PresentCase{"renderer_lent", "renderer", true, true},
		PresentCase{"surface_without_shared_memory_lent", "surface", false, true}),
	[](const testing::TestParamInfo<PresentCase>& param) { return std::string(param.param.name); });

TEST_F(SdlXvfb, UnknownPresentPathIsRefusedWithTheReason)
{
	fEnv.Set("MORVAX_PRESENT", "opengl");
	std::string error;
	EXPECT_EQ(CreateSdlDisplay(&error), nullptr);
	EXPECT_NE(error.find("MORVAX_PRESENT is 'opengl'"), std::string::npos) << error;
}

}  // namespace
}  // namespace kit
