// wlprobe: the game on a private headless sway (scale 2) measured from outside, as xprobe does
// under X: start-up to the title screen on the output (median of several starts), peak
// resident memory, threads, the CPU of a number of cursor moves, and the time from a key the
// game receives to the commit of the frame that shows it. Prints one "name=value" line a
// figure. Asserts nothing.
//
// The moves are keys of wayvnc's virtual keyboard, a fixed time apart (longer than a frame of
// the compositor's, so that each gets a frame of its own). The key's time to its frame is read
// from the game's own protocol log (WAYLAND_DEBUG): from the key event's arrival to the
// commit after it, on the client's side of the compositor, in a session of its own, since the
// log costs time.
//
// Usage: wlprobe [--starts N] [--moves N] [--latency N] -- game
#include "Compositor.h"

#include <algorithm>
#include <chrono>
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

	void Tap(uint32_t keysym)
	{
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
};

// From the protocol log: each key press's arrival to the first commit sent after it.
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
		for (int i = 0; i < moves; i++) {
			session.Tap(i % 2 == 0 ? kRight : kLeft);
			SleepMs(kMovePaceMs);
		}
		SleepMs(100);
		Print("moves_cpu_ms", CpuMs(pid) - before);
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
	}
	return 0;
}
