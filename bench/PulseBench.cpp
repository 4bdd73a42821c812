// Figures for the window's pulse at the action round's floor of 10,000 us on the real clock,
// beside the same periods kept by the system's own absolute sleep, and what a message round
// trip through a window's thread costs.
//
// The kit's window runs on the headless display in its real-clock mode, so the pulse goes
// through the window's own loop, queue and deadline exactly as in the game, without a screen.
// Lateness of a pulse is how long after its due time it arrived: the due times lie on the grid
// that starts when the rate is set, one period apart (a late pulse keeps the grid's phase).
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include "app/DisplayChoice.h"
#include "headless/HeadlessDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr bigtime_t kPeriod = 10000;
constexpr size_t kPulses = 2000;

struct Figures {
	double meanPeriod = 0;
	double p99Late = 0;
	double p50Late = 0;
	double maxLate = 0;
	double missed = 0;
};

// arrivals[0] is the time the first period began; arrivals[1...] are the pulses.
Figures Evaluate(const std::vector<bigtime_t>& arrivals)
{
	Figures figures;
	const size_t pulses = arrivals.size() - 1;
	figures.meanPeriod = double(arrivals.back() - arrivals[1]) / double(pulses - 1);
	std::vector<double> late;
	late.reserve(pulses);
	int64_t tick = 0;
	for (size_t i = 1; i < arrivals.size(); i++) {
		// The tick this pulse stands for: the next one, or a later one if ticks were skipped.
		const int64_t elapsed = arrivals[i] - arrivals[0];
		const int64_t next = std::max(tick + 1, int64_t(elapsed / kPeriod));
		figures.missed += double(next - tick - 1);
		tick = next;
		late.push_back(double(elapsed - tick * kPeriod));
	}
	std::sort(late.begin(), late.end());
	figures.p50Late = late[late.size() / 2];
	figures.p99Late = late[std::min(late.size() - 1, size_t(double(late.size()) * 0.99))];
	figures.maxLate = late.back();
	return figures;
}

void Report(benchmark::State& state, const Figures& figures)
{
	state.counters["mean_period_us"] = figures.meanPeriod;
	state.counters["late_p50_us"] = figures.p50Late;
	state.counters["late_p99_us"] = figures.p99Late;
	state.counters["late_max_us"] = figures.maxLate;
	state.counters["ticks_skipped"] = figures.missed;
	state.counters["pulses"] = double(kPulses);
}

// Notes when each pulse comes; sets the floor rate at the first one and quits after the last.
class PulseView : public BView {
public:
	explicit PulseView(std::vector<bigtime_t>* arrivals)
		: BView(BRect(0, 0, 99, 99), "pulse", B_FOLLOW_ALL_SIDES, B_PULSE_NEEDED),
		  fArrivals(arrivals)
	{}

	void Pulse() override
	{
		const bigtime_t now = system_time();
		if (fArrivals->empty()) {
			// The window's deadline starts from its clock's reading inside this call, just
			// after this one: the first period is measured from here.
			fArrivals->push_back(system_time());
			Window()->SetPulseRate(kPeriod);
			return;
		}
		if (fArrivals->size() > kPulses)
			return;
		fArrivals->push_back(now);
		if (fArrivals->size() == kPulses + 1)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}

private:
	std::vector<bigtime_t>* fArrivals;
};

class PulseWindow : public BWindow {
public:
	explicit PulseWindow(std::vector<bigtime_t>* arrivals)
		: BWindow(BRect(100, 100, 199, 199), "Pulse", B_TITLED_WINDOW, 0)
	{
		AddChild(new PulseView(arrivals));
		// Anything but the floor, so that setting the floor later starts a fresh period.
		SetPulseRate(20000);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}
};

// 2,000 pulses of the kit's window at 10,000 us.
void Pulse_Window(benchmark::State& state)
{
	std::vector<bigtime_t> arrivals;
	arrivals.reserve(kPulses + 1);
	for (auto _ : state) {
		kit::InstallDisplay(
			std::make_shared<kit::HeadlessDisplay>(kit::HeadlessDisplay::kRealClock));
		{
			BApplication app("application/x-vnd.Vek-Morvax-pulse-bench");
			(new PulseWindow(&arrivals))->Show();
			app.Run();
		}
		kit::InstallDisplay(nullptr);
	}
	if (arrivals.size() != kPulses + 1) {
		state.SkipWithError("the window stopped pulsing early");
		return;
	}
	Report(state, Evaluate(arrivals));
}
BENCHMARK(Pulse_Window)
	->Name("Pulse/kit_window")
	->Iterations(1)
	->Unit(benchmark::kMillisecond)
	->UseRealTime();

// The reference: the same grid slept through with clock_nanosleep on CLOCK_MONOTONIC.
void Pulse_AbsoluteSleep(benchmark::State& state)
{
	std::vector<bigtime_t> arrivals;
	arrivals.reserve(kPulses + 1);
	for (auto _ : state) {
		const bigtime_t start = system_time();
		arrivals.push_back(start);
		for (size_t i = 1; i <= kPulses; i++) {
			const bigtime_t due = start + bigtime_t(i) * kPeriod;
			timespec until{time_t(due / 1000000), long(due % 1000000) * 1000};
			while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
			}
			arrivals.push_back(system_time());
		}
	}
	Report(state, Evaluate(arrivals));
}
BENCHMARK(Pulse_AbsoluteSleep)
	->Name("Pulse/absolute_sleep")
	->Iterations(1)
	->Unit(benchmark::kMillisecond)
	->UseRealTime();

// Answers each 'ECHO' with a 'BACK' to the application.
class EchoWindow : public BWindow {
public:
	EchoWindow() : BWindow(BRect(0, 0, 9, 9), "Echo", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ECHO') {
			be_app->PostMessage('BACK');
			return;
		}
		BWindow::MessageReceived(message);
	}
};

// Counts the window's answers on the application's thread.
class EchoApp : public BApplication {
public:
	EchoApp() : BApplication("application/x-vnd.Vek-Morvax-pulse-bench") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'BACK') {
			{
				std::lock_guard<std::mutex> lock(fLock);
				fAnswers++;
			}
			fChanged.notify_all();
			return;
		}
		BApplication::MessageReceived(message);
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	int64 fAnswers = 0;
};

// One message posted to a window and its answer posted back to the application, waited for.
void Window_RoundTrip(benchmark::State& state)
{
	kit::InstallDisplay(std::make_shared<kit::HeadlessDisplay>(kit::HeadlessDisplay::kRealClock));
	{
		EchoApp app;
		EchoWindow* window = new EchoWindow;
		window->SetPulseRate(0);
		window->Show();
		std::thread loop([&app] { app.Run(); });
		int64 sent = 0;
		for (auto _ : state) {
			window->PostMessage('ECHO');
			sent++;
			std::unique_lock<std::mutex> lock(app.fLock);
			app.fChanged.wait(lock, [&] { return app.fAnswers == sent; });
		}
		app.PostMessage(B_QUIT_REQUESTED);
		loop.join();
	}
	kit::InstallDisplay(nullptr);
}
BENCHMARK(Window_RoundTrip)->Name("Window/round_trip")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
