// The web build's pulse at the action round's floor of 10,000 us: a kit window whose view asks
// for pulses, run in the page as the game is, handing each pulse's arrival to the page.
#include <AppDefs.h>
#include <Application.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <emscripten.h>

#include <vector>

namespace {

constexpr bigtime_t kPeriod = 10000;
constexpr size_t kPulses = 1000;

std::vector<double> sArrivals;  // [0] the time the first period began; then the pulses

// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, probe_report, (const double* arrivals, int count), {
	if (Module["onPulses"])
		Module["onPulses"](HEAPF64.subarray(arrivals >> 3, (arrivals >> 3) + count));
});
// clang-format on

class PulseView : public BView {
public:
	PulseView(BRect frame) : BView(frame, "pulse", B_FOLLOW_ALL_SIDES, B_PULSE_NEEDED) {}

	void Pulse() override
	{
		sArrivals.push_back(double(system_time()));
		if (sArrivals.size() == kPulses + 1) {
			probe_report(sArrivals.data(), int(sArrivals.size()));
			Window()->SetPulseRate(0);
			be_app->PostMessage(B_QUIT_REQUESTED);
		}
	}
};

class PulseWindow : public BWindow {
public:
	PulseWindow() : BWindow(BRect(100, 100, 199, 199), "Pulse", B_TITLED_WINDOW, B_NOT_RESIZABLE)
	{
		AddChild(new PulseView(Bounds()));
	}

	void Begin()
	{
		Lock();
		sArrivals.push_back(double(system_time()));
		SetPulseRate(kPeriod);
		Unlock();
	}
};

class PulseApp : public BApplication {
public:
	PulseApp() : BApplication("application/x-vnd.morvax-pulse-probe") {}

	void ReadyToRun() override
	{
		PulseWindow* window = new PulseWindow;
		window->Show();
		window->Begin();
	}
};

}  // namespace

int main()
{
	PulseApp app;
	app.Run();
	return 0;
}
