// The game's own drawing in the page, timed inside WebAssembly: the same figures as the native
// game bench (a full Redraw of a board whose every cell changes, a Redraw with nothing
// changed, a move with and without its repaint, the score band), on the game's view in a
// kit window on the canvas, handed to the page when done. The page's events and the canvas
// are left out, so that what shows is the code the compiler made.
#include "MorvaxView.h"
#include "MoveCases.h"

#include <Application.h>
#include <Message.h>
#include <Window.h>

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::kCells;
using bench::kSeed;
using bench::MoveCase;
constexpr uint32 kMsgMeasure = 'meas';
// Each figure is the best of a number of short runs after a warm-up (the browser compiles hot
// code again, optimised, while it runs): the best run is the one the rest of the machine
// disturbed least.
constexpr double kWarmUpMs = 300;
constexpr double kRunMs = 30;
constexpr int kRuns = 12;

// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, probe_report, (const char* json), {
	if (Module["onFigures"])
		Module["onFigures"](JSON.parse(UTF8ToString(json)));
});
// clang-format on

// Microseconds per call of step(i), i counting from 0: the best of kRuns runs of kRunMs.
template <typename Step>
double MicrosPerCall(Step step)
{
	size_t i = 0;
	for (double end = emscripten_get_now() + kWarmUpMs; emscripten_get_now() < end;)
		step(i++);
	double best = 0;
	for (int run = 0; run < kRuns; run++) {
		size_t calls = 0;
		const double start = emscripten_get_now();
		double now = start;
		while (now - start < kRunMs) {
			for (int k = 0; k < 8; k++)
				step(i++);
			calls += 8;
			now = emscripten_get_now();
		}
		const double micros = (now - start) * 1000.0 / double(calls);
		if (run == 0 || micros < best)
			best = micros;
	}
	return best;
}

class ProbeWindow : public BWindow {
public:
	ProbeWindow()
		: BWindow(BRect(100, 100, 419, 399), "Redraw probe", B_TITLED_WINDOW, B_NOT_RESIZABLE),
		  fView(new MorvaxView(BRect(0, 0, 320, 300))),
		  fLoose(BRect(0, 0, 320, 300))
	{
		AddChild(fView);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kMsgMeasure) {
			BWindow::MessageReceived(message);
			return;
		}
		_Measure();
		be_app->PostMessage(B_QUIT_REQUESTED);
	}

private:
	void _Deal()
	{
		srand(kSeed);
		fView->PuzzleStart();
		fView->fCursorX = 7;
		fView->fCursorY = 6;
		std::memcpy(fDealt, fView->fBoard, sizeof(fDealt));
		fScore = fView->fScore;
		bench::TurnBoard(fDealt, fTurned);
		// Random boards, each with a playable cell; moves that would end the puzzle are left
		// out, as ending a round asks more of the window than a move.
		srand(kSeed);
		while (fMoves.size() < 256) {
			const MoveCase c = bench::RandomMoveCase();
			bench::PlaceMove(*fView, c);
			fView->Trigger();
			if (fView->fMode == MODE_PUZZLE)
				fMoves.push_back(c);
			else
				fView->PuzzleStart();
		}
		std::memcpy(fView->fBoard, fDealt, sizeof(fDealt));
		fView->fScore = fScore;
		fView->Redraw();
		fLoose.fMode = MODE_PUZZLE;
	}

	void _Measure()
	{
		_Deal();
		std::string json = "{";
		auto add = [&json](const char* name, double micros) {
			if (json.size() > 1)
				json += ",";
			json += "\"" + std::string(name) + "\":" + std::to_string(micros);
		};
		MorvaxView& view = *fView;
		// As the native bench: every cell and the score line change from one repaint to the
		// next (the turned board scores one more).
		add("Redraw/view", MicrosPerCall([&](size_t i) {
			std::memcpy(view.fBoard, i % 2 == 0 ? fTurned : fDealt, sizeof(fDealt));
			view.fScore = i % 2 == 0 ? fScore + 1 : fScore;
			view.Redraw();
		}));
		std::memcpy(view.fBoard, fDealt, sizeof(fDealt));
		view.fScore = fScore;
		add("Redraw/view_unchanged", MicrosPerCall([&](size_t) { view.Redraw(); }));
		add("Trigger/with_redraw", MicrosPerCall([&](size_t i) {
			bench::PlaceMove(view, fMoves[i % fMoves.size()]);
			view.Trigger();
		}));
		add("Trigger/no_drawing/mode:1", MicrosPerCall([&](size_t i) {
			bench::PlaceMove(fLoose, fMoves[i % fMoves.size()]);
			fLoose.Trigger();
		}));
		std::memcpy(view.fBoard, fDealt, sizeof(fDealt));
		view.fScore = fScore;
		add("DrawScore/view", MicrosPerCall([&](size_t i) {
			view.fScore = i % 2 == 0 ? fScore + 1 : fScore;
			view.DrawScore();
		}));
		json += "}";
		probe_report(json.c_str());
	}

	MorvaxView* fView;
	MorvaxView fLoose;  // never attached: its drawing does nothing
	int8 fDealt[kCells];
	int8 fTurned[kCells];
	int32 fScore = 0;
	std::vector<MoveCase> fMoves;
};

class ProbeApp : public BApplication {
public:
	ProbeApp() : BApplication("application/x-vnd.morvax-redraw-probe") {}

	void ReadyToRun() override
	{
		ProbeWindow* window = new ProbeWindow;
		window->Show();
		window->PostMessage(kMsgMeasure);
	}
};

}  // namespace

int main()
{
	ProbeApp app;
	app.Run();
	return 0;
}
