// Figures for an input flood: the real game on the headless display is handed input as fast
// as the driver can post it, far faster than any display delivers it. Printed per kind of
// flood: the resident memory before, at its peak during and after the flood, how long the
// posting took, and how long after the flood the Quit shortcut took to end the game.
//
//   flood_bench [EVENTS]   (default 1,000,000 inputs per kind)
#include <InterfaceDefs.h>
#include <OS.h>
#include <Window.h>

#include "HeadlessGame.h"
#include "MorvaxView.h"
#include "MorvaxWindow.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

double ResidentMiB()
{
	FILE* statm = fopen("/proc/self/statm", "r");
	if (statm == nullptr)
		return 0;
	unsigned long size = 0;
	unsigned long resident = 0;
	if (fscanf(statm, "%lu %lu", &size, &resident) != 2)
		resident = 0;
	fclose(statm);
	return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One input of the flood, the i-th.
using Flood = std::function<void(HeadlessGame& game, long i)>;

void Measure(const char* name, long events, const Flood& flood)
{
	HeadlessGame game(GameSetup::InMemory());
	if (!game.IsShown()) {
		fprintf(stderr, "flood_bench: the game's window did not show\n");
		exit(2);
	}
	game.Command(MSG_NEW_PUZZLE);
	double before = ResidentMiB();

	std::atomic<bool> flooding{true};
	std::atomic<double> peak{before};
	std::thread sampler([&] {
		while (flooding) {
			double now = ResidentMiB();
			if (now > peak)
				peak = now;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
	});
	auto start = std::chrono::steady_clock::now();
	for (long i = 0; i < events; i++)
		flood(game, i);
	auto ended = std::chrono::steady_clock::now();
	double after = ResidentMiB();
	size_t queued = game.Driver().QueuedMessages(game.Window());

	// The player's Ctrl+Q right after the flood.
	game.Driver().PostKey(game.Window(), "q", B_COMMAND_KEY);
	bool quit = game.Driver().WaitForRunToReturn(600000000);
	auto answered = std::chrono::steady_clock::now();
	flooding = false;
	sampler.join();

	using ms = std::chrono::duration<double, std::milli>;
	printf("%-7s %9ld inputs  posted in %8.1f ms  resident %6.1f MiB before, %7.1f MiB peak,"
		   " %7.1f MiB after  %6zu queued  Ctrl+Q answered %s%9.1f ms after the flood\n",
		name, events, ms(ended - start).count(), before, peak.load(), after, queued,
		quit ? "" : "NOT within ", ms(answered - ended).count());
	fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
	long events = argc > 1 ? strtol(argv[1], nullptr, 10) : 1000000;
	// View coordinates: the board starts under the menu bar.
	const float top = 20;
	Measure("keys", events, [](HeadlessGame& game, long i) {
		static const char* const kArrows[] = {"\x1c", "\x1f", "\x1d", "\x1e"};
		game.Driver().PostKey(game.Window(), kArrows[i % 4]);
	});
	Measure("motions", events, [top](HeadlessGame& game, long i) {
		game.Driver().PostMotion(game.Window(), float(i % 320), top + float((i / 320) % 280));
	});
	Measure("mixed", events, [top](HeadlessGame& game, long i) {
		switch (i % 4) {
			case 0:
				game.Driver().PostMotion(game.Window(), float(i % 320), top + float(i % 280));
				break;
			case 1: game.Driver().PostKey(game.Window(), i % 8 == 1 ? "\x1c" : "\x1d"); break;
			case 2: game.Driver().PostMotion(game.Window(), float((i * 7) % 320), top + 100); break;
			default:
				game.Driver().PostClick(game.Window(), float((i * 13) % 320), top + 140);
				break;
		}
	});
	return 0;
}
