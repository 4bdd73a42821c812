// How steadily the kit's pulse keeps a 10,000 us rate on the real clock (headless display),
// and what a message round trip through a window's thread costs.
#include <benchmark/benchmark.h>

#include "display/Display.h"
#include "headless/HeadlessDisplay.h"

#include <Application.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

const bigtime_t kRate = 10000;
const size_t kPulses = 2000;

// Filled on the window's thread; read once the application has quit.
struct PulseLog {
	bigtime_t rateSet = 0;
	std::vector<bigtime_t> times;
};

class PulseView : public BView {
public:
	explicit PulseView(PulseLog* log)
		: BView(BRect(0, 0, 9, 9), "pulse", B_FOLLOW_NONE, B_PULSE_NEEDED), fLog(log)
	{
	}

	void Pulse() override
	{
		if (fLog->times.size() >= kPulses)
			return;
		fLog->times.push_back(system_time());
		if (fLog->times.size() == kPulses)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}

private:
	PulseLog* fLog;
};

class BenchWindow : public BWindow {
public:
	BenchWindow()
		: BWindow(BRect(0, 0, 9, 9), "bench", B_TITLED_WINDOW, 0)
	{
	}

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
class BenchApp : public BApplication {
public:
	BenchApp()
		: BApplication("application/x-vnd.Morvax-KitBench")
	{
	}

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


void
BM_PulseAt10ms(benchmark::State& state)
{
	std::vector<double> periods;
	std::vector<double> lateness;
	for (auto _ : state) {
		kit::InstallDisplay(
			std::make_shared<kit::HeadlessDisplay>(kit::HeadlessDisplay::kRealClock));
		PulseLog log;
		log.times.reserve(kPulses);
		{
			BApplication app("application/x-vnd.Morvax-KitBench");
			BenchWindow* window = new BenchWindow;
			window->AddChild(new PulseView(&log));
			log.rateSet = system_time();
			window->SetPulseRate(kRate);
			window->Show();
			app.Run();
		}
		kit::InstallDisplay(nullptr);
		for (size_t i = 0; i < log.times.size(); i++) {
			if (i > 0)
				periods.push_back(double(log.times[i] - log.times[i - 1]));
			// Each pulse against the deadline it was due at: the rate set plus whole periods.
			bigtime_t since = log.times[i] - log.rateSet;
			bigtime_t deadline = log.rateSet + std::max<bigtime_t>(since / kRate, 1) * kRate;
			lateness.push_back(double(log.times[i] - deadline));
		}
	}
	if (periods.empty())
		return;
	std::sort(lateness.begin(), lateness.end());
	state.counters["mean_period_us"] =
		std::accumulate(periods.begin(), periods.end(), 0.0) / double(periods.size());
	state.counters["p99_lateness_us"] = lateness[size_t(double(lateness.size() - 1) * 0.99)];
	state.counters["max_lateness_us"] = lateness.back();
	state.counters["pulses"] = double(lateness.size());
}
BENCHMARK(BM_PulseAt10ms)->Iterations(1)->Unit(benchmark::kMillisecond);


// One message posted to a window and its answer posted back to the application.
void
BM_WindowRoundTrip(benchmark::State& state)
{
	kit::InstallDisplay(
		std::make_shared<kit::HeadlessDisplay>(kit::HeadlessDisplay::kRealClock));
	{
		BenchApp app;
		BenchWindow* window = new BenchWindow;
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
BENCHMARK(BM_WindowRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
