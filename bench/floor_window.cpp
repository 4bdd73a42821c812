// The game's view held at the pulse floor of 10,000 us in a real window on the SDL display:
// how the period keeps up, and what it costs, while every pulse paints its three cells.
//
// Runs under an X server (bench/process_figures.sh starts a private Xvfb) and prints name=value
// lines. The action round's feed is pinned at the floor from its start, and the top rows are
// emptied again whenever the board nears full, so the round never ends and each pulse still
// goes through the game's own AddBlock and DrawAt. Lateness is measured as in pulse_bench: the
// due times lie on a grid one period apart from the moment the floor rate is set.
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include "MorvaxView.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr bigtime_t kPeriod = PULSE_FLOOR;
constexpr size_t kPulses = 2000;
// Above this many full cells rows 0..7 are emptied, leaving the six dealt rows (96 cells).
constexpr int kNearlyFull = 200;
constexpr int kClearedRows = 8;
constexpr uint32 kStartFloor = 'FLOR';

bigtime_t CpuTime()
{
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	return bigtime_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000
		+ usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

struct Run {
	std::vector<bigtime_t> arrivals;  // [0] when the floor was set, then one per pulse
	bigtime_t cpuStart = 0;
	bigtime_t cpuEnd = 0;
	int clears = 0;
	bool done = false;
	bool roundEnded = false;
};

// The game's view whose board is kept from filling, noting when each pulse comes.
class FloorView : public MorvaxView {
public:
	FloorView(BRect frame, Run* run) : MorvaxView(frame), fRun(run) {}

	void Pulse() override
	{
		const bigtime_t now = system_time();
		// Pulses before the floor is set, or after the last one, are not part of the run.
		if (fRun->arrivals.empty() || fRun->done)
			return;
		fRun->arrivals.push_back(now);

		MorvaxView::Pulse();
		if (fMode != MODE_ACTION) {
			fRun->roundEnded = true;
			_Finish();
			return;
		}
		if (_FullCells() > kNearlyFull) {
			for (int x = 0; x < BOARD_COLUMNS; x++) {
				for (int y = 0; y < kClearedRows; y++) {
					fBoard[x * BOARD_ROWS + y] = CELL_EMPTY;
					DrawBlank(x, y);
				}
			}
			fRun->clears++;
		}
		if (fRun->arrivals.size() == kPulses + 1)
			_Finish();
	}

private:
	int _FullCells() const
	{
		return int(std::count_if(
			std::begin(fBoard), std::end(fBoard), [](int8 cell) { return cell != CELL_EMPTY; }));
	}

	void _Finish()
	{
		fRun->cpuEnd = CpuTime();
		// No more pulses are recorded, even if the quit takes a while to arrive.
		fRun->done = true;
		be_app->PostMessage(B_QUIT_REQUESTED);
	}

	Run* fRun;
};

// The game's frame with its view where the game puts it, below the menu bar's band.
class FloorWindow : public BWindow {
public:
	explicit FloorWindow(Run* run)
		: BWindow(BRect(100, 100, 420, 420), "Morvax floor", B_TITLED_WINDOW,
			B_NOT_ZOOMABLE | B_NOT_RESIZABLE),
		  fRun(run),
		  fView(new FloorView(BRect(0, 20, 320, 320), run))
	{
		// As the game's window: one second while no round runs, so that setting the floor
		// starts a fresh period.
		SetPulseRate(1000000);
		AddChild(fView);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kStartFloor) {
			fView->ActionStart();
			fView->fPulseInterval = PULSE_FLOOR;
			fRun->cpuStart = CpuTime();
			fRun->arrivals.push_back(system_time());
			SetPulseRate(kPeriod);
			return;
		}
		BWindow::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	Run* fRun;
	FloorView* fView;
};

void Print(const Run& run)
{
	const std::vector<bigtime_t>& arrivals = run.arrivals;
	const size_t pulses = arrivals.size() - 1;
	std::vector<double> late;
	late.reserve(pulses);
	int64_t tick = 0;
	int64_t skipped = 0;
	int64_t lateByPeriod = 0;
	bigtime_t gapMax = 0;
	for (size_t i = 1; i < arrivals.size(); i++) {
		// The tick this pulse stands for: the next one, or a later one if ticks were skipped.
		const int64_t elapsed = arrivals[i] - arrivals[0];
		gapMax = std::max(gapMax, arrivals[i] - arrivals[i - 1]);
		const int64_t next = std::max(tick + 1, int64_t(elapsed / kPeriod));
		// Late by more than a period against the tick it was owed: the one after it was due
		// too, and is skipped.
		if (elapsed - (tick + 1) * kPeriod > kPeriod)
			lateByPeriod++;
		skipped += next - tick - 1;
		tick = next;
		late.push_back(double(elapsed - tick * kPeriod));
	}
	std::sort(late.begin(), late.end());
	const bigtime_t wall = arrivals.back() - arrivals[0];
	std::printf("pulses=%zu\n", pulses);
	std::printf(
		"mean_period_us=%.3f\n", double(arrivals.back() - arrivals[1]) / double(pulses - 1));
	std::printf("late_p50_us=%.0f\n", late[late.size() / 2]);
	std::printf(
		"late_p99_us=%.0f\n", late[std::min(late.size() - 1, size_t(double(late.size()) * 0.99))]);
	std::printf("late_max_us=%.0f\n", late.back());
	std::printf("late_by_period=%lld\n", (long long)lateByPeriod);
	std::printf("ticks_skipped=%lld\n", (long long)skipped);
	std::printf("gap_max_us=%lld\n", (long long)gapMax);
	std::printf("rows_cleared=%d\n", run.clears);
	std::printf("wall_ms=%.3f\n", double(wall) / 1000.0);
	std::printf("cpu_percent=%.2f\n",
		wall > 0 ? 100.0 * double(run.cpuEnd - run.cpuStart) / double(wall) : 0.0);
}

}  // namespace

int main()
{
	Run run;
	run.arrivals.reserve(kPulses + 1);
	{
		status_t error = B_OK;
		BApplication app("application/x-vnd.Vek-Morvax-floor-window", &error);
		if (error != B_OK) {
			std::fprintf(stderr, "floor_window: no display to open\n");
			return 1;
		}
		FloorWindow* window = new FloorWindow(&run);
		window->Show();
		window->PostMessage(kStartFloor);
		app.Run();
	}
	if (run.roundEnded) {
		std::fprintf(
			stderr, "floor_window: the round ended after %zu pulses\n", run.arrivals.size() - 1);
		return 1;
	}
	if (run.arrivals.size() != kPulses + 1) {
		std::fprintf(stderr, "floor_window: the window stopped pulsing early\n");
		return 1;
	}
	Print(run);
	return 0;
}
