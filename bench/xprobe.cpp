// xprobe: starts a program under X and measures it from outside, as a user would see it: time
// to its window and to its first frame on the screen, CPU while it sits idle, peak resident
// memory, the time from an injected key to the frame that shows it, and (for the game) CPU
// over an action round while moves are being clicked. Prints one "name=value" line a figure.
//
// Supports: one top-level window per program, no window manager (Xvfb), windows scaled by a
// whole factor (the factor is read from the window's width against its content width).
// Not yet: programs that reparent or open several windows.
//
// Usage: xprobe --ready title|white [--idle S] [--latency N] [--moves N] [--action S] --
//          program [args]
//   title: the game's title screen (its name in the text colour); white: a white frame (the
//   floor programs). --latency with "title" starts a puzzle (Ctrl+P) and moves its cursor right
//   and left; with "white" it presses a key the program answers by changing its two cells under
//   the 20-pixel band (or its whole frame). --moves then sends that many more such keys, each
//   once the one before it is on the screen, and gives the CPU they cost.
#include "ChildProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

constexpr int kContentWidth = 321;  // both programs' content is 321 pixels wide
constexpr int kViewTop = 20;  // the game's view starts under its menu bar
constexpr int kCell = 20;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void SleepMs(double ms)
{
	std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

struct Options {
	std::string ready;
	double idleSeconds = 30;
	int latencyTries = 0;
	int moves = 0;
	double actionSeconds = 0;
	std::vector<char*> command;
};

bool ParseOptions(int argc, char** argv, Options* options)
{
	int i = 1;
	for (; i < argc; i++) {
		const std::string arg = argv[i];
		if (arg == "--") {
			i++;
			break;
		}
		if (i + 1 >= argc)
			return false;
		if (arg == "--ready")
			options->ready = argv[++i];
		else if (arg == "--idle")
			options->idleSeconds = std::atof(argv[++i]);
		else if (arg == "--latency")
			options->latencyTries = std::atoi(argv[++i]);
		else if (arg == "--moves")
			options->moves = std::atoi(argv[++i]);
		else if (arg == "--action")
			options->actionSeconds = std::atof(argv[++i]);
		else
			return false;
	}
	for (; i < argc; i++)
		options->command.push_back(argv[i]);
	options->command.push_back(nullptr);
	return options->command.size() > 1 && (options->ready == "title" || options->ready == "white");
}

// CPU time of every live thread of the process, in nanoseconds, from the scheduler's own
// accounting (finer than the clock ticks of /proc/<pid>/stat).
int64_t CpuNanoseconds(pid_t pid)
{
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* dir = opendir(tasks.c_str());
	if (dir == nullptr)
		return -1;
	int64_t total = 0;
	while (dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.')
			continue;
		std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
		int64_t onCpu = 0;
		if (in >> onCpu)
			total += onCpu;
	}
	closedir(dir);
	return total;
}

// How many threads the process runs now.
int Threads(pid_t pid)
{
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* dir = opendir(tasks.c_str());
	if (dir == nullptr)
		return -1;
	int count = 0;
	while (dirent* entry = readdir(dir)) {
		if (entry->d_name[0] != '.')
			count++;
	}
	closedir(dir);
	return count;
}

// A "Name:   value kB" line of /proc/<pid>/status, in KiB; -1 if missing.
long StatusKiB(pid_t pid, const char* name)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	const size_t length = std::strlen(name);
	while (std::getline(in, line)) {
		if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
			return std::atol(line.c_str() + length + 1);
	}
	return -1;
}

class Probe {
public:
	explicit Probe(Display* display) : fDisplay(display), fRoot(DefaultRootWindow(display)) {}

	// Starts the program and waits for its window to be mapped; false on failure.
	bool Start(const Options& options, double* mapMs)
	{
		XSelectInput(fDisplay, fRoot, SubstructureNotifyMask);
		XSync(fDisplay, False);
		ChildProcess::Options start;
		start.argv.assign(options.command.begin(), options.command.end() - 1);
		start.stdoutFd = STDOUT_FILENO;
		start.stderrFd = STDERR_FILENO;
		fStart = Clock::now();
		fChild = std::make_unique<ChildProcess>(start);
		if (!fChild->IsStarted()) {
			std::fprintf(stderr, "xprobe: cannot start %s\n", options.command[0]);
			return false;
		}
		fPid = fChild->Pid();
		while (MillisecondsSince(fStart) < 30000) {
			if (Exited())
				return false;
			if (Follow()) {
				*mapMs = MillisecondsSince(fStart);
				return true;
			}
			SleepMs(0.2);
		}
		return false;
	}

	// Takes the program's latest mapped window as its window: SDL may map a window, destroy
	// it and map a new one while it sets up its renderer. True if a window was taken.
	bool Follow()
	{
		const Atom pidAtom = XInternAtom(fDisplay, "_NET_WM_PID", False);
		bool taken = false;
		while (XPending(fDisplay) > 0) {
			XEvent event;
			XNextEvent(fDisplay, &event);
			if (event.type != MapNotify || event.xmap.override_redirect)
				continue;
			if (!_Owns(event.xmap.window, pidAtom))
				continue;
			XWindowAttributes attributes;
			if (XGetWindowAttributes(fDisplay, event.xmap.window, &attributes) == 0
				|| attributes.map_state != IsViewable) {
				continue;
			}
			fWindow = event.xmap.window;
			fScale = std::max(1, attributes.width / kContentWidth);
			// What a window manager would do: give the new window the keyboard.
			XSetInputFocus(fDisplay, fWindow, RevertToParent, CurrentTime);
			XSync(fDisplay, False);
			taken = true;
		}
		return taken;
	}

	bool Exited() { return fChild == nullptr || !fChild->IsRunning(); }

	void Stop()
	{
		if (fChild == nullptr)
			return;
		fChild->Kill(SIGTERM);
		if (!fChild->Wait(5000))
			fChild->Kill(SIGKILL);
		fChild.reset();
	}

	pid_t Pid() const { return fPid; }
	unsigned long WindowId() const { return fWindow; }
	Clock::time_point StartTime() const { return fStart; }

	// The content's pixels (0xRRGGBB) in content coordinates, scaled back.
	std::vector<uint32_t> Grab(int left, int top, int width, int height)
	{
		std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
		XImage* image = XGetImage(fDisplay, fWindow, left * fScale, top * fScale,
			unsigned(width * fScale), unsigned(height * fScale), AllPlanes, ZPixmap);
		if (image == nullptr)
			return pixels;
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				pixels[size_t(y) * size_t(width) + size_t(x)] =
					uint32_t(XGetPixel(image, x * fScale, y * fScale)) & 0xffffff;
			}
		}
		XDestroyImage(image);
		return pixels;
	}

	// Polls the region until test() holds; the time it took in ms, or -1 on timeout.
	double WaitFor(int left, int top, int width, int height,
		const std::function<bool(const std::vector<uint32_t>&)>& test, double timeoutMs)
	{
		const Clock::time_point start = Clock::now();
		while (MillisecondsSince(start) < timeoutMs) {
			Follow();
			if (test(Grab(left, top, width, height)))
				return MillisecondsSince(start);
		}
		return -1;
	}

	void Key(KeySym symbol, bool press)
	{
		XTestFakeKeyEvent(fDisplay, XKeysymToKeycode(fDisplay, symbol), press, CurrentTime);
		XFlush(fDisplay);
	}

	void Tap(KeySym symbol, KeySym modifier = NoSymbol)
	{
		if (modifier != NoSymbol)
			Key(modifier, true);
		Key(symbol, true);
		Key(symbol, false);
		if (modifier != NoSymbol)
			Key(modifier, false);
		XSync(fDisplay, False);
	}

	// Moves the pointer to content coordinates (outside: off the window, top left of the
	// screen) and optionally clicks there.
	void Pointer(int x, int y, bool click)
	{
		int screenX = 0;
		int screenY = 0;
		if (x >= 0) {
			Window child;
			XTranslateCoordinates(fDisplay, fWindow, fRoot, x * fScale + fScale / 2,
				y * fScale + fScale / 2, &screenX, &screenY, &child);
		}
		XTestFakeMotionEvent(fDisplay, -1, screenX, screenY, CurrentTime);
		if (click) {
			XTestFakeButtonEvent(fDisplay, 1, True, CurrentTime);
			XTestFakeButtonEvent(fDisplay, 1, False, CurrentTime);
		}
		XSync(fDisplay, False);
	}

private:
	// True when the window belongs to the started process (or says nothing of its owner).
	bool _Owns(Window window, Atom pidAtom)
	{
		Atom type = None;
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(fDisplay, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
				&count, &after, &data)
			!= Success) {
			return false;  // gone already
		}
		if (data == nullptr)
			return true;
		const bool owns =
			count == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(data)) == fPid;
		XFree(data);
		return owns;
	}

	Display* fDisplay;
	Window fRoot;
	Window fWindow = None;
	int fScale = 1;
	std::unique_ptr<ChildProcess> fChild;
	pid_t fPid = -1;
	Clock::time_point fStart;
};

// Windows may vanish between an event and the request that follows it (SDL opens and closes
// windows of its own while it starts); such errors are not fatal here.
int IgnoreXError(Display*, XErrorEvent*)
{
	return 0;
}

double Median(std::vector<double> values)
{
	if (values.empty())
		return -1;
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The game's cell colours at each cell's (10, 10), which every shape covers with its own
// colour; 0 for an empty cell (white, or dark under the cursor).
int CellCode(uint32_t pixel)
{
	switch (pixel) {
		case 0x1414a0: return 1;  // square's filled middle
		case 0xdc1414: return 2;  // circle's inner disc
		case 0x646464: return 3;  // cross's bars
		case 0x55af34: return 4;  // triangle's tenth line
		default: return 0;
	}
}

// The title screen's region to look at: the band of the name, 72 pixels high, drawn in the
// text colour (20, 20, 20) with its baseline at 140. No cell shape uses that colour, and the
// score band lies far below.
constexpr int kTitleTop = kViewTop + 80;
constexpr int kTitleHeight = 60;

bool IsTitle(const std::vector<uint32_t>& pixels)
{
	return std::count(pixels.begin(), pixels.end(), 0x141414u) > 200;
}

bool AllWhite(const std::vector<uint32_t>& pixels)
{
	return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0xffffff; });
}

void Print(const char* name, double value)
{
	std::printf("%s=%.3f\n", name, value);
	std::fflush(stdout);
}

// Clicks one move every 100 ms on a pair of equal neighbours found on the screen; returns the
// number of moves clicked.
int PlayAction(Probe& probe, double seconds)
{
	int moves = 0;
	const Clock::time_point start = Clock::now();
	while (MillisecondsSince(start) < seconds * 1000) {
		const std::vector<uint32_t> view = probe.Grab(0, kViewTop, 320, 280);
		int code[16][14];
		for (int x = 0; x < 16; x++) {
			for (int y = 0; y < 14; y++)
				code[x][y] = CellCode(view[size_t(y * kCell + 10) * 320 + size_t(x * kCell + 10)]);
		}
		bool played = false;
		for (int y = 13; y >= 0 && !played; y--) {
			for (int x = 0; x < 16 && !played; x++) {
				if (code[x][y] == 0)
					continue;
				if ((x < 15 && code[x + 1][y] == code[x][y])
					|| (y > 0 && code[x][y - 1] == code[x][y])) {
					probe.Pointer(x * kCell + 10, kViewTop + y * kCell + 10, true);
					moves++;
					played = true;
				}
			}
		}
		SleepMs(100);
	}
	probe.Pointer(-1, -1, false);
	return moves;
}

// The nominal action-round period after `seconds` of pulses from a one-second start.
double NominalPeriodAfter(double seconds, int* pulses)
{
	double elapsed = 0;
	double period = 1000000;
	*pulses = 0;
	while (elapsed + period <= seconds * 1e6) {
		elapsed += period;
		(*pulses)++;
		period = std::max(10000.0, period - 2500);
	}
	return period;
}

}  // namespace

int main(int argc, char** argv)
{
	Options options;
	if (!ParseOptions(argc, argv, &options)) {
		std::fprintf(stderr,
			"usage: xprobe --ready title|white [--idle S] [--latency N] "
			"[--action S] -- program [args]\n");
		return 2;
	}
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr) {
		std::fprintf(stderr, "xprobe: cannot open the X display\n");
		return 1;
	}
	int eventBase, errorBase, major, minor;
	if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
		std::fprintf(stderr, "xprobe: the X server has no XTest\n");
		return 1;
	}

	XSetErrorHandler(IgnoreXError);
	Probe probe(display);
	// Keep the pointer off the window, so that it moves no cursor.
	XTestFakeMotionEvent(display, -1, 0, 0, CurrentTime);
	XSync(display, False);

	double mapMs = 0;
	if (!probe.Start(options, &mapMs)) {
		std::fprintf(stderr, "xprobe: %s showed no window\n", options.command[0]);
		probe.Stop();
		return 1;
	}
	Print("window_mapped_ms", mapMs);
	const bool game = options.ready == "title";
	const double waited = game ? probe.WaitFor(0, kTitleTop, 320, kTitleHeight, IsTitle, 30000)
							   : probe.WaitFor(0, 0, kContentWidth, kContentWidth, AllWhite, 30000);
	if (waited < 0) {
		const std::vector<uint32_t> seen = probe.Grab(0, 0, kContentWidth, kContentWidth);
		std::fprintf(stderr, "xprobe: no first frame (window %lx, top-left pixel %06x)\n",
			probe.WindowId(), unsigned(seen[0]));
		probe.Stop();
		return 1;
	}
	Print("first_frame_ms", MillisecondsSince(probe.StartTime()));

	// Start-up work (fonts, the first frames) is over before idling is measured.
	SleepMs(1000);
	const pid_t pid = probe.Pid();
	const int64_t idleBefore = CpuNanoseconds(pid);
	SleepMs(options.idleSeconds * 1000);
	const int64_t idleAfter = CpuNanoseconds(pid);
	if (options.idleSeconds > 0) {
		Print("idle_cpu_percent",
			100.0 * double(idleAfter - idleBefore) / (options.idleSeconds * 1e9));
	}
	Print("resident_peak_after_idle_kib", double(StatusKiB(pid, "VmHWM")));
	Print("resident_after_idle_kib", double(StatusKiB(pid, "VmRSS")));
	Print("threads_after_idle", Threads(pid));

	if (game && options.actionSeconds > 0) {
		probe.Tap(XK_a, XK_Control_L);
		// The round's first repaint: the board's lower rows hold blocks.
		probe.WaitFor(
			0, kViewTop + 13 * kCell, 320, kCell,
			[](const std::vector<uint32_t>& p) {
				return CellCode(p[10 * 320 + 10]) != 0 || CellCode(p[10 * 320 + 30]) != 0;
			},
			5000);
		const int64_t before = CpuNanoseconds(pid);
		const Clock::time_point start = Clock::now();
		const int moves = PlayAction(probe, options.actionSeconds);
		const double seconds = MillisecondsSince(start) / 1000;
		const int64_t after = CpuNanoseconds(pid);
		int pulses = 0;
		const double period = NominalPeriodAfter(seconds, &pulses);
		Print("action_cpu_percent", 100.0 * double(after - before) / (seconds * 1e9));
		Print("action_moves", moves);
		Print("action_pulses_nominal", pulses);
		Print("action_period_end_us", period);
		// Still in the round (the title screen would show its name).
		const bool running = !IsTitle(probe.Grab(0, kTitleTop, 320, kTitleHeight));
		Print("action_round_lasted", running ? 1 : 0);
		probe.Tap(XK_e, XK_Control_L);
		SleepMs(300);
	}

	if (options.latencyTries > 0 || options.moves > 0) {
		// The region that a key changes: the two cells under the band (the game's cursor moves
		// between its two top-left cells; the window-surface floor moves its own the same way;
		// bare SDL repaints everything).
		const int left = 0;
		const int top = kViewTop;
		const int width = 2 * kCell;
		const int height = kCell;
		if (game) {
			probe.Tap(XK_p, XK_Control_L);
			probe.WaitFor(
				0, kViewTop, 1, 1, [](const std::vector<uint32_t>& p) { return p[0] == 0x2d2d2d; },
				5000);
		}
		SleepMs(300);
		int sent = 0;
		// One key and the time until its frame is on the screen, -1 if none came in 2 s.
		auto press = [&] {
			const KeySym key = !game ? XK_space : (sent % 2 == 0 ? XK_Right : XK_Left);
			sent++;
			const std::vector<uint32_t> baseline = probe.Grab(left, top, width, height);
			const Clock::time_point at = Clock::now();
			probe.Key(key, true);
			double ms = -1;
			while (MillisecondsSince(at) < 2000) {
				if (probe.Grab(left, top, width, height) != baseline) {
					ms = MillisecondsSince(at);
					break;
				}
			}
			probe.Key(key, false);
			return ms;
		};
		if (options.latencyTries > 0) {
			std::vector<double> latencies;
			for (int i = 0; i < options.latencyTries; i++) {
				const double ms = press();
				if (ms >= 0)
					latencies.push_back(ms);
				// Let the frame settle before the next baseline.
				SleepMs(150);
			}
			Print("input_latency_median_ms", Median(latencies));
			Print("input_latency_min_ms",
				latencies.empty() ? -1 : *std::min_element(latencies.begin(), latencies.end()));
			Print("input_latency_max_ms",
				latencies.empty() ? -1 : *std::max_element(latencies.begin(), latencies.end()));
			Print("input_latency_answered", double(latencies.size()));
			Print("input_latency_tries", options.latencyTries);
		}
		if (options.moves > 0) {
			SleepMs(300);
			int answered = 0;
			const int64_t before = CpuNanoseconds(pid);
			for (int i = 0; i < options.moves; i++)
				answered += press() >= 0 ? 1 : 0;
			// The last frame's work is done by the time it shows; a moment more for stragglers.
			SleepMs(50);
			const int64_t after = CpuNanoseconds(pid);
			Print("moves_cpu_ms", double(after - before) / 1e6);
			Print("moves_answered", answered);
			Print("moves_sent", options.moves);
		}
	}

	Print("resident_peak_kib", double(StatusKiB(pid, "VmHWM")));
	probe.Stop();
	XCloseDisplay(display);
	return 0;
}
