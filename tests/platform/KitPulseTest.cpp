// Pulses: which views get them, rate changes, late pulses, on the stepped clock.
#include "KitTestFixture.h"

namespace {

class KitPulseTest : public KitTest {
protected:
	void StartWithViews()
	{
		Start([this](RecordingWindow* window) {
			fPulsed = new RecordingView(BRect(0, 0, 99, 99), "pulsed", B_PULSE_NEEDED);
			fQuiet = new RecordingView(BRect(100, 0, 199, 99), "quiet", B_WILL_DRAW);
			window->AddChild(fPulsed);
			window->AddChild(fQuiet);
		});
		fStart = fDriver.Now();
	}

	// Pulse times relative to the start, read on the window's thread.
	std::vector<bigtime_t> PulseTimes()
	{
		std::vector<bigtime_t> times;
		fDriver.RunOnWindow(fWindow, [&] {
			for (const HookCall& call : fPulsed->fCalls) {
				if (call.hook == "Pulse")
					times.push_back(call.time - fStart);
			}
		});
		return times;
	}

	RecordingView* fPulsed = nullptr;
	RecordingView* fQuiet = nullptr;
	bigtime_t fStart = 0;
};

TEST_F(KitPulseTest, DefaultRateReachesOnlyPulseNeededViewsOnTheWindowThread)
{
	StartWithViews();
	fDriver.AdvanceClock(1250000);
	EXPECT_EQ(PulseTimes(), (std::vector<bigtime_t>{500000, 1000000}));
	fDriver.RunOnWindow(fWindow, [&] {
		EXPECT_EQ(fQuiet->Count("Pulse"), 0);
		for (const HookCall& call : fPulsed->fCalls) {
			if (call.hook == "Pulse") {
				EXPECT_EQ(call.thread, fWindow->Thread());
			}
		}
	});
	EXPECT_NE(fWindow->Thread(), AppThread());
}

struct RateCase {
	const char* name;
	bigtime_t firstAdvance;  // before the new rate is set
	bigtime_t rate;  // what SetPulseRate gets
	bigtime_t secondAdvance;  // after it
	std::vector<bigtime_t> expected;  // pulse times from the start
};

class KitPulseRateTest : public KitPulseTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(KitPulseRateTest, FollowsTheRateFromTheMomentItIsSet)
{
	const RateCase& c = GetParam();
	StartWithViews();
	fDriver.AdvanceClock(c.firstAdvance);
	fDriver.RunOnWindow(fWindow, [&] { fWindow->SetPulseRate(c.rate); });
	fDriver.AdvanceClock(c.secondAdvance);
	EXPECT_EQ(PulseTimes(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rates, KitPulseRateTest,
	::testing::Values(
		// A different rate restarts the period from the moment it is set.
		RateCase{"faster", 300000, 100000, 350000, {400000, 500000, 600000}},
		RateCase{"slower", 600000, 1000000, 1500000, {500000, 1600000}},
		// The same rate again changes nothing: the phase stays.
		RateCase{"same", 300000, 500000, 800000, {500000, 1000000}},
		// Zero stops the pulses; a negative rate is ignored.
		RateCase{"zero", 600000, 0, 2000000, {500000}},
		RateCase{"negative", 300000, -5, 800000, {500000, 1000000}},
		// The game's fastest rate holds.
		RateCase{"tenMilliseconds", 0, 10000, 50000, {10000, 20000, 30000, 40000, 50000}}),
	[](const ::testing::TestParamInfo<RateCase>& param) { return std::string(param.param.name); });

TEST_F(KitPulseTest, LatePulseComesOnceAndKeepsThePhase)
{
	StartWithViews();
	fDriver.RunOnWindow(fWindow, [&] { fWindow->SetPulseRate(100000); });
	fStart = fDriver.Now();
	// The window was busy through three and a half periods.
	fDriver.JumpClock(350000);
	EXPECT_EQ(PulseTimes(), (std::vector<bigtime_t>{350000}));
	fDriver.AdvanceClock(100000);
	EXPECT_EQ(PulseTimes(), (std::vector<bigtime_t>{350000, 400000}));
}

}  // namespace
