// wlprobe: the game on a private headless sway (scale 2) measured from outside, as xprobe does
// under X: start-up to the title screen on the output (median of several starts), peak
// resident memory, threads, the CPU of a number of cursor moves, and the time from a key the
// game receives to the commit of the frame that shows it. Prints one "name=value" line a
// figure. Asserts nothing.
//
// The moves are keys of wayvnc's virtual keyboard, a fixed time apart (longer than a frame of
// the compositor's, so that each gets a frame of its own). The key's time to its frame is read
// from the game's own protocol log (WAYLAND_DEBUG), in a session of its own, since the log
// costs time: from the key sent to wayvnc to the game's commit after it (the span xprobe
// measures on X11, from the injected key to its frame in the server), and from the key
// event's arrival in the game to that commit (the game's own part of it).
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

// The clock of libwayland's protocol log: the wall clock's microseconds, cut to 32 bits.
uint32_t LogClockUs()
{
	timespec now = {};
	clock_gettime(CLOCK_REALTIME, &now);
	return uint32_t(uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u);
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
	// Where the compositor put the window the last time: it floats new ones in one place,
	// and looking it up costs more than a screenshot.
	Session(Compositor& compositor, const std::string& game, bool log,
		std::optional<Compositor::Window> known = std::nullopt)
		: fCompositor(compositor), fKnown(known)
	{
		ChildProcess::Options options = compositor.Session({game});
		options.workingDirectory = std::filesystem::path(game).parent_path().string();
		fLog = compositor.Folder() + "/game.log";
		options.stderrPath = fLog;
		if (log)
			options.set.emplace_back("WAYLAND_DEBUG", "1");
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
	const std::string& Log() const { return fLog; }
	const std::vector<uint32_t>& Injected() const { return fInjected; }

	void Tap(uint32_t keysym)
	{
		fInjected.push_back(LogClockUs());
		fCompositor.Key(keysym, true);
		fCompositor.Key(keysym, false);
	}

	void NewPuzzle()
	{
		fCompositor.Key(kControl, true);
		Tap('p');
		fCompositor.Key(kControl, false);
		SleepMs(500);
	}

private:
	Compositor& fCompositor;
	std::unique_ptr<ChildProcess> fGame;
	std::optional<Compositor::Window> fKnown;
	std::optional<Compositor::Window> fWindow;
	std::string fLog;
	Clock::time_point fStart;
	std::vector<uint32_t> fInjected;  // when each key was sent, on the protocol log's clock
};

// From the protocol log: each key press's arrival to the first commit sent after it.
// From each key sent to the compositor to the first commit of the game's after it: the span
// xprobe measures on X11 (a key injected to its frame in the server), up to the frame sent to
// the compositor.
std::vector<double> InjectedToCommit(const std::string& log, const std::vector<uint32_t>& keys)
{
	std::ifstream in(log);
	std::string line;
	std::vector<uint32_t> commits;
	while (std::getline(in, line)) {
		if (line.size() < 3 || line[0] != '[' || line.find("-> wl_surface@") == std::string::npos
			|| line.find(".commit()") == std::string::npos)
			continue;
		commits.push_back(uint32_t(std::llround(std::atof(line.c_str() + 1) * 1000)));
	}
	std::vector<double> latencies;
	for (uint32_t key : keys) {
		for (uint32_t commit : commits) {
			const uint32_t after = commit - key;  // wraps with the clock
			if (after < 1000000u) {
				latencies.push_back(after / 1000.0);
				break;
			}
		}
	}
	return latencies;
}

std::vector<double> KeyToCommit(const std::string& log)
{
	std::ifstream in(log);
	std::string line;
	std::vector<double> latencies;
	double pressed = -1;
	while (std::getline(in, line)) {
		if (line.size() < 3 || line[0] != '[')
			continue;
		const double at = std::atof(line.c_str() + 1);
		if (line.find("wl_keyboard@") != std::string::npos
			&& line.find(".key(") != std::string::npos && line.find(", 1)") != std::string::npos) {
			pressed = at;
		} else if (pressed >= 0 && line.find("-> wl_surface@") != std::string::npos
			&& line.find(".commit()") != std::string::npos) {
			latencies.push_back(at - pressed);
			pressed = -1;
		}
	}
	return latencies;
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
	compositor.GiveAway(folder);
	const std::string copy = folder + "/morvax";
	compositor.MovePointer(1, 1);

	// A first start to learn where the window goes, then the timed ones.
	std::optional<Compositor::Window> place;
	std::vector<double> startTimes;
	for (int i = 0; i <= starts; i++) {
		Session session(compositor, copy, false, place);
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
		Session session(compositor, copy, false);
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
		Session session(compositor, copy, true);
		if (session.WaitForTitle() < 0)
			return 1;
		session.NewPuzzle();
		for (int i = 0; i < latencyTries; i++) {
			session.Tap(i % 2 == 0 ? kRight : kLeft);
			SleepMs(150);
		}
		SleepMs(200);
		std::vector<double> latencies = KeyToCommit(session.Log());
		Print("key_to_commit_median_ms", Median(latencies));
		Print("key_to_commit_answered", double(latencies.size()));
		std::vector<double> injected = InjectedToCommit(session.Log(), session.Injected());
		Print("key_injected_to_commit_median_ms", Median(injected));
		Print("key_injected_to_commit_answered", double(injected.size()));
	}
	return 0;
}
