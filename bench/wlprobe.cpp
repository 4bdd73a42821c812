// wlprobe: the game on a private headless sway (scale 2) measured from outside, as xprobe does
// under X: start-up to the title screen on the output (median of several starts), peak
// resident memory, threads, the CPU of a number of cursor moves, and the time from a key sent
// to the compositor to the game's frame that shows it. Prints one "name=value" line a figure.
// Asserts nothing.
//
// Keys come from a virtual keyboard of the harness's own, straight to the compositor as
// xprobe's XTest keys go to the X server. The moves are keys a fixed time apart (longer than a
// frame of the compositor's, so that each gets a frame of its own). For the key's time to its
// frame the game runs with bench/wire_clock preloaded, which notes when it reads from and
// writes to the compositor's socket: from the key sent to the frame leaving the game (the span
// xprobe takes on X11, from the injected key to its frame in the server), split at the key's
// arrival in the game. As on X11, each key is let go once its frame is out.
//
// Usage: wlprobe [--starts N] [--moves N] [--latency N] -- game
#include "Compositor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWidth = 321;
constexpr uint32_t kInk = 0x141414;  // the title's text colour
constexpr uint32_t kControl = 0xffe3;
constexpr uint32_t kRight = 0xff53;
constexpr uint32_t kLeft = 0xff51;
constexpr int kMovePaceMs = 25;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void SleepMs(int ms)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Print(const char* name, double value)
{
	std::printf("%s=%.3f\n", name, value);
}

// The monotonic clock in nanoseconds, as wire_clock notes it.
uint64_t NowNs()
{
	timespec now = {};
	clock_gettime(CLOCK_MONOTONIC, &now);
	return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

double Median(std::vector<double> values)
{
	if (values.empty())
		return -1;
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long StatusValue(int pid, const char* key)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind(key, 0) == 0)
			return std::atol(line.c_str() + std::strlen(key));
	}
	return -1;
}

// The time every thread of the process has run, as xprobe counts it (schedstat, in ns).
double CpuMs(int pid)
{
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	double total = 0;
	for (const auto& entry : std::filesystem::directory_iterator(tasks)) {
		std::ifstream in(entry.path() / "schedstat");
		double onCpu = 0;
		if (in >> onCpu)
			total += onCpu;
	}
	return total / 1e6;
}

// How many times the process's threads went to sleep and woke again (their voluntary context
// switches): the wake-ups, whatever each cost, and however busy the machine.
double Wakeups(int pid)
{
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	double total = 0;
	for (const auto& entry : std::filesystem::directory_iterator(tasks)) {
		std::ifstream in(entry.path() / "status");
		std::string line;
		while (std::getline(in, line)) {
			const std::string key = "voluntary_ctxt_switches:";
			if (line.rfind(key, 0) == 0)
				total += std::atof(line.c_str() + key.size());
		}
	}
	return total;
}

class Session {
public:
	// With a wire clock (a copy of wire_clock the compositor's user may read), the game notes
	// its socket's traffic in its folder. Known: where the compositor put the window the last
	// time; it floats new ones in one place, and looking it up costs more than a screenshot.
	Session(Compositor& compositor, const std::string& game, const std::string& wireClock = "",
		std::optional<Compositor::Window> known = std::nullopt)
		: fCompositor(compositor), fKnown(known)
	{
		ChildProcess::Options options = compositor.Session({game});
		options.workingDirectory = std::filesystem::path(game).parent_path().string();
		options.stderrPath = compositor.Folder() + "/game.log";
		if (!wireClock.empty()) {
			fWire = options.workingDirectory + "/wire.bin";
			std::filesystem::remove(fWire);
			options.set.emplace_back("LD_PRELOAD", wireClock);
			options.set.emplace_back("MORVAX_WIRE_CLOCK", fWire);
		}
		fStart = Clock::now();
		fGame = std::make_unique<ChildProcess>(options);
	}

	// Milliseconds from the start to the title's text on the output; -1 if it never came.
	double WaitForTitle()
	{
		std::optional<Compositor::Window> place = fKnown;
		while (MillisecondsSince(fStart) < 20000 && fGame->IsRunning()) {
			if (!place)
				place = fCompositor.Find("morvax");
			std::vector<uint32_t> pixels;
			if (place && fCompositor.Capture(place->x, place->y, kWidth, kWidth, &pixels)
				&& std::count(pixels.begin(), pixels.end(), kInk) > 1000) {
				const double ms = MillisecondsSince(fStart);
				fWindow = fCompositor.Find("morvax");
				return fWindow ? ms : -1;
			}
		}
		return -1;
	}

	const std::optional<Compositor::Window>& Window() const { return fWindow; }
	int Pid() const { return fWindow ? fWindow->pid : 0; }
	const std::string& Wire() const { return fWire; }

	void Tap(uint32_t keysym)
	{
		fCompositor.Key(keysym, true);
		fCompositor.Key(keysym, false);
	}

	// Presses the key, lets it go once the wire clock has noted two more calls (the key read,
	// the frame sent) or 100 ms have passed, and gives the time it was sent.
	uint64_t Press(uint32_t keysym)
	{
		const uintmax_t before = _WireSize();
		const uint64_t sent = NowNs();
		fCompositor.Key(keysym, true);
		const Clock::time_point start = Clock::now();
		while (MillisecondsSince(start) < 100 && _WireSize() < before + 32)
			std::this_thread::yield();
		fCompositor.Key(keysym, false);
		return sent;
	}

	void NewPuzzle()
	{
		fCompositor.Key(kControl, true);
		Tap('p');
		fCompositor.Key(kControl, false);
		SleepMs(500);
	}

private:
	uintmax_t _WireSize() const
	{
		std::error_code error;
		const uintmax_t size = std::filesystem::file_size(fWire, error);
		return error ? 0 : size;
	}

	Compositor& fCompositor;
	std::unique_ptr<ChildProcess> fGame;
	std::optional<Compositor::Window> fKnown;
	std::optional<Compositor::Window> fWindow;
	std::string fWire;
	Clock::time_point fStart;
};

struct WireRecord {
	uint64_t nanoseconds;
	uint32_t kind;  // 'r' read, 's' sent
	int32_t bytes;
};

std::vector<WireRecord> ReadWire(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::vector<WireRecord> records;
	WireRecord record = {};
	while (in.read(reinterpret_cast<char*>(&record), sizeof(record)))
		records.push_back(record);
	return records;
}

// For each key sent: its arrival in the game (the first read after it) and its frame (the
// first send after that), in ms from the key; keys that got no frame within 100 ms are left out.
struct KeySpans {
	std::vector<double> toArrival;
	std::vector<double> toFrame;
};

KeySpans SpansOf(const std::vector<WireRecord>& wire, const std::vector<uint64_t>& keys)
{
	KeySpans spans;
	for (uint64_t key : keys) {
		auto arrival = std::find_if(wire.begin(), wire.end(),
			[&](const WireRecord& r) { return r.kind == 'r' && r.nanoseconds > key; });
		auto frame =
			std::find_if(arrival, wire.end(), [&](const WireRecord& r) { return r.kind == 's'; });
		if (frame == wire.end() || frame->nanoseconds - key > 100000000u)
			continue;
		spans.toArrival.push_back((arrival->nanoseconds - key) / 1e6);
		spans.toFrame.push_back((frame->nanoseconds - key) / 1e6);
	}
	return spans;
}

}  // namespace

int main(int argc, char** argv)
{
	int starts = 11;
	int moves = 300;
	int latencyTries = 41;
	std::string game;
	for (int i = 1; i < argc; i++) {
		const std::string arg = argv[i];
		if (arg == "--starts" && i + 1 < argc)
			starts = std::atoi(argv[++i]);
		else if (arg == "--moves" && i + 1 < argc)
			moves = std::atoi(argv[++i]);
		else if (arg == "--latency" && i + 1 < argc)
			latencyTries = std::atoi(argv[++i]);
		else if (arg == "--" && i + 1 < argc)
			game = argv[++i];
	}
	if (game.empty()) {
		std::fprintf(stderr, "usage: wlprobe [--starts N] [--moves N] [--latency N] -- game\n");
		return 2;
	}
	Compositor compositor;
	if (!compositor.Error().empty()) {
		std::fprintf(stderr, "wlprobe: %s\n", compositor.Error().c_str());
		return 1;
	}
	// The game from a folder of its own that the compositor's user may write to.
	const std::string folder = compositor.Folder() + "/game";
	std::filesystem::create_directories(folder);
	std::filesystem::copy_file(game, folder + "/morvax");
	const std::string copy = folder + "/morvax";
	const std::string wireClock = folder + "/wire_clock.so";
	// wire_clock is built beside this program.
	std::filesystem::copy_file(
		std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libwire_clock.so",
		wireClock);
	compositor.GiveAway(folder);
	compositor.MovePointer(1, 1);

	// A first start to learn where the window goes, then the timed ones.
	std::optional<Compositor::Window> place;
	std::vector<double> startTimes;
	for (int i = 0; i <= starts; i++) {
		Session session(compositor, copy, "", place);
		const double ms = session.WaitForTitle();
		if (ms < 0) {
			std::fprintf(stderr, "wlprobe: the game showed no title screen\n");
			return 1;
		}
		if (i > 0)
			startTimes.push_back(ms);
		place = session.Window();
	}
	Print("first_frame_median_ms", Median(startTimes));

	{
		Session session(compositor, copy);
		if (session.WaitForTitle() < 0)
			return 1;
		const int pid = session.Pid();
		Print("threads_after_start", double(StatusValue(pid, "Threads:")));
		session.NewPuzzle();
		const double before = CpuMs(pid);
		const double wakeupsBefore = Wakeups(pid);
		for (int i = 0; i < moves; i++) {
			session.Tap(i % 2 == 0 ? kRight : kLeft);
			SleepMs(kMovePaceMs);
		}
		SleepMs(100);
		Print("moves_cpu_ms", CpuMs(pid) - before);
		Print("moves_wakeups", Wakeups(pid) - wakeupsBefore);
		Print("moves_sent", moves);
		Print("threads_after_moves", double(StatusValue(pid, "Threads:")));
		Print("resident_peak_kib", double(StatusValue(pid, "VmHWM:")));
		const std::string maps = [&] {
			std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
			return std::string(
				(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		}();
		Print("gl_libraries_mapped",
			maps.find("libEGL") != std::string::npos || maps.find("libGL") != std::string::npos
				|| maps.find("swrast") != std::string::npos);
	}

	{
		Session session(compositor, copy, wireClock);
		if (session.WaitForTitle() < 0)
			return 1;
		session.NewPuzzle();
		std::vector<uint64_t> keys;
		for (int i = 0; i < latencyTries; i++) {
			keys.push_back(session.Press(i % 2 == 0 ? kRight : kLeft));
			SleepMs(150);
		}
		const KeySpans spans = SpansOf(ReadWire(session.Wire()), keys);
		Print("key_to_frame_median_ms", Median(spans.toFrame));
		Print("key_to_frame_min_ms",
			spans.toFrame.empty() ? -1
								  : *std::min_element(spans.toFrame.begin(), spans.toFrame.end()));
		Print("key_to_frame_max_ms",
			spans.toFrame.empty() ? -1
								  : *std::max_element(spans.toFrame.begin(), spans.toFrame.end()));
		Print("key_to_arrival_median_ms", Median(spans.toArrival));
		Print("key_to_frame_answered", double(spans.toFrame.size()));
		Print("key_to_frame_tries", latencyTries);
	}
	return 0;
}
