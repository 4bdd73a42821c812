// The game on a Wayland compositor (headless sway at scale 2), as a player there meets it: a
// floated window at its own size and the output's pixels, no GL, the pointer and keys, and the
// compositor going away under it.
#include "Compositor.h"
#include "GameFrame.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 321;  // the window's content, in the game's pixels
constexpr int kHeight = 321;
constexpr int kPollMs = 25;

// The sanitizer build's options with the leak checker off: it cannot run under a tracer, and
// libdecor's drawing plugin keeps its fonts (fontconfig's patterns) to the end.
std::pair<std::string, std::string> WithoutLeakCheck()
{
	const char* sanitizer = getenv("ASAN_OPTIONS");
	return {"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"};
}

std::string ReadText(const std::string& path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// The first line of /proc/PID/status that starts with the key, without it.
std::string StatusLine(int pid, const std::string& key)
{
	std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind(key, 0) == 0)
			return line.substr(key.size());
	}
	return std::string();
}

class WaylandGame : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(fCompositor.Error(), "");
		fs::copy_file(MORVAX_E2E_GAME, fFolder + "/morvax");
		ASSERT_TRUE(fCompositor.GiveAway(fFolder));
	}

	void TearDown() override
	{
		if (HasFailure())
			std::cerr << "the game's standard error:\n" << ReadText(fFolder + "/game.err") << "\n";
	}

	// Starts the game and waits for its toplevel to be mapped with its title screen.
	bool Launch(const std::vector<std::pair<std::string, std::string>>& environment = {})
	{
		ChildProcess::Options options = fCompositor.Session({fFolder + "/morvax"});
		options.set.insert(options.set.end(), environment.begin(), environment.end());
		options.workingDirectory = fFolder;
		options.stderrPath = fFolder + "/game.err";
		fGame = std::make_unique<ChildProcess>(options);
		// The pointer starts in the middle of the output, over where the window will be; kept
		// out of the way until a test moves it.
		if (!fCompositor.MovePointer(1, 1)) {
			ADD_FAILURE() << "no virtual pointer";
			return false;
		}
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!(fWindow = fCompositor.Find("morvax"))) {
			if (!fGame->IsRunning() || std::chrono::steady_clock::now() > deadline) {
				ADD_FAILURE() << "no toplevel with the app id \"morvax\" came up";
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
		}
		return WaitFor("the title screen", [](const GameFrame& frame, std::string* why) {
			return frame.IsTitleScreen(why);
		}).has_value();
	}

	GameFrame Grab()
	{
		// Where it is now: the compositor may still be placing it.
		if (std::optional<Compositor::Window> now = fCompositor.Find("morvax"))
			fWindow = now;
		std::vector<uint32_t> pixels;
		if (!fCompositor.Capture(fWindow->x, ContentTop(), kWidth, kHeight, &pixels))
			return GameFrame();
		return GameFrame(kWidth * Compositor::kScale, kHeight * Compositor::kScale,
			Compositor::kScale, std::move(pixels));
	}

	using Check = std::function<bool(const GameFrame&, std::string*)>;
	// Two screenshots in a row that agree and pass the check.
	std::optional<GameFrame> WaitFor(const std::string& what, const Check& check)
	{
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		GameFrame previous;
		std::string why = "no screenshot";
		while (true) {
			GameFrame frame = Grab();
			if (!frame.IsEmpty() && frame == previous) {
				why.clear();
				if (check(frame, &why))
					return frame;
			}
			if (std::chrono::steady_clock::now() > deadline) {
				ADD_FAILURE() << "waiting for " << what << ": " << why;
				const ::testing::TestInfo* test =
					::testing::UnitTest::GetInstance()->current_test_info();
				std::string path =
					std::string(MORVAX_E2E_FAILURES) + "/Wayland." + test->name() + ".png";
				if (frame.SavePng(path))
					std::cerr << "screenshot saved as " << path << "\n";
				return std::nullopt;
			}
			previous = std::move(frame);
			std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
		}
	}

	std::optional<GameFrame::Reading> WaitForCursor(const std::string& what, int x, int y)
	{
		GameFrame::Reading seen;
		auto frame = WaitFor(what, [&](const GameFrame& f, std::string* why) {
			if (!f.ReadBoard(&seen, why))
				return false;
			*why = "the cursor is at (" + std::to_string(seen.cursorX) + ", "
				+ std::to_string(seen.cursorY) + ")";
			return seen.cursorX == x && seen.cursorY == y;
		});
		if (!frame)
			return std::nullopt;
		return seen;
	}

	// The content lies at the bottom of the window's geometry, under a title bar the game
	// draws itself through libdecor, if any.
	int ContentTop() const { return fWindow->y + fWindow->height - kHeight; }

	// The game's title screen on X11 (a private Xvfb) at that scale, its pixels row by row;
	// empty if none came.
	std::vector<uint32_t> X11Picture(int scale)
	{
		XServer server("", "1280x1024x24");
		if (!server.IsReady())
			return {};
		ChildProcess::Options options;
		options.argv = {fFolder + "/morvax"};
		options.display = server.Name();
		options.set = {{"MORVAX_SCALE", std::to_string(scale)}};
		options.workingDirectory = fFolder;
		ChildProcess x11(options);
		const int side = kWidth * scale;
		std::vector<uint32_t> picture;
		std::vector<uint32_t> previous;
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (std::chrono::steady_clock::now() < deadline) {
			for (unsigned long window : server.ViewableWindows()) {
				std::optional<XServer::Geometry> geometry = server.ViewableGeometry(window);
				if (geometry && geometry->width == side && geometry->height == side)
					server.Capture(geometry->x, geometry->y, side, side, &picture);
			}
			std::string why;
			if (!picture.empty() && picture == previous
				&& GameFrame(side, side, scale, picture).IsTitleScreen(&why))
				return picture;
			previous = picture;
			std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
		}
		return {};
	}

	// The share of the reference's pixels (side x side) that the top left of the capture
	// (pitch pixels wide) shows unchanged.
	static double SameShare(const std::vector<uint32_t>& pixels, int pitch,
		const std::vector<uint32_t>& reference, int side)
	{
		size_t same = 0;
		for (int y = 0; y < side; y++) {
			for (int x = 0; x < side; x++) {
				const size_t at = size_t(y) * size_t(pitch) + size_t(x);
				if (at < pixels.size()
					&& pixels[at] == reference[size_t(y) * size_t(side) + size_t(x)])
					same++;
			}
		}
		return reference.empty() ? 0 : double(same) / double(reference.size());
	}

	// A point of the window, in the game's pixels, on the compositor's layout: at the output's
	// scale a pixel of the game's is one unit of the compositor's.
	int ScreenX(int x) const { return fWindow->x + x; }
	int ScreenY(int y) const { return ContentTop() + y; }

	Compositor fCompositor;
	std::string fFolder = fCompositor.Folder() + "/game";
	std::unique_ptr<ChildProcess> fGame;
	std::optional<Compositor::Window> fWindow;

private:
	bool fMade = fs::create_directory(fFolder);
};

TEST_F(WaylandGame, FloatsAtItsOwnSizeInTheOutputsPixelsWithoutGL)
{
	ASSERT_TRUE(Launch());
	// Minimum and maximum size are the window's: a tiling compositor floats it at that size.
	EXPECT_EQ(fWindow->type, "floating_con");
	EXPECT_EQ(fWindow->width, kWidth);
	EXPECT_EQ(fWindow->height, kHeight);

	// Shared-memory buffers of its own: no GL driver, no thread pool of one.
	const std::string maps = ReadText("/proc/" + std::to_string(fWindow->pid) + "/maps");
	for (const char* library : {"libEGL", "libGL", "swrast", "libLLVM"})
		EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped";
	EXPECT_LE(std::stoi(StatusLine(fWindow->pid, "Threads:")), 4);

	// The same pixels as the X11 window at that scale: drawn at the output's scale, not
	// enlarged by the compositor.
	std::vector<uint32_t> reference = X11Picture(2);
	ASSERT_EQ(reference.size(), size_t(kWidth * 2 * kHeight * 2)) << "no X11 window";
	std::vector<uint32_t> pixels;
	ASSERT_TRUE(fCompositor.Capture(fWindow->x, fWindow->y, kWidth, kHeight, &pixels));
	EXPECT_GE(SameShare(pixels, kWidth * 2, reference, kWidth * 2), 0.99);
}

// A scale of the player's that the output's does not divide: still the screen's pixels one
// for one, as on X11 at that scale, the window rounded up to whole units of the compositor's.
class WaylandScale : public WaylandGame, public ::testing::WithParamInterface<int> {};

TEST_P(WaylandScale, MorvaxScaleGivesTheX11PixelsAtThatScale)
{
	const int scale = GetParam();
	const int side = kWidth * scale;  // the X11 window's, in pixels
	const int units = (side + Compositor::kScale - 1) / Compositor::kScale;
	std::vector<uint32_t> reference = X11Picture(scale);
	ASSERT_EQ(reference.size(), size_t(side) * size_t(side)) << "no X11 window";

	ChildProcess::Options options = fCompositor.Session({fFolder + "/morvax"});
	options.set.emplace_back("MORVAX_SCALE", std::to_string(scale));
	options.workingDirectory = fFolder;
	options.stderrPath = fFolder + "/game.err";
	fGame = std::make_unique<ChildProcess>(options);
	double share = 0;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (share < 0.99 && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
		fWindow = fCompositor.Find("morvax");
		std::vector<uint32_t> pixels;
		if (!fWindow || fWindow->width != units || fWindow->height != units
			|| !fCompositor.Capture(fWindow->x, fWindow->y, units, units, &pixels))
			continue;
		share = SameShare(pixels, units * Compositor::kScale, reference, side);
	}
	ASSERT_TRUE(fWindow);
	EXPECT_EQ(fWindow->width, units);
	EXPECT_EQ(fWindow->height, units);
	EXPECT_GE(share, 0.99);
}

INSTANTIATE_TEST_SUITE_P(Odd, WaylandScale, ::testing::Values(1, 3));

TEST_F(WaylandGame, AConfigureOfAnotherSizeDoesNotStretchIt)
{
	ASSERT_TRUE(Launch());
	std::vector<uint32_t> before;
	ASSERT_TRUE(fCompositor.Capture(fWindow->x, fWindow->y, kWidth, kHeight, &before));
	// The compositor is told to make it larger: the picture stays as it was, pixel for pixel,
	// wherever in the larger frame the compositor puts it.
	ASSERT_EQ(fCompositor.Run({"swaymsg", "[app_id=morvax] resize set 600 400"}).status, 0);
	const int side = kWidth * Compositor::kScale;
	bool found = false;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!found && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		std::optional<Compositor::Window> now = fCompositor.Find("morvax");
		ASSERT_TRUE(now);
		std::vector<uint32_t> after;
		if (now->width < kWidth || now->height < kHeight
			|| !fCompositor.Capture(now->x, now->y, now->width, now->height, &after))
			continue;
		const int wide = now->width * Compositor::kScale;
		const int high = now->height * Compositor::kScale;
		for (int oy = 0; oy + side <= high && !found; oy++) {
			for (int ox = 0; ox + side <= wide && !found; ox++) {
				bool same = true;
				for (int y = 0; y < side && same; y++) {
					same = std::equal(before.begin() + y * side, before.begin() + (y + 1) * side,
						after.begin() + (oy + y) * wide + ox);
				}
				found = same;
			}
		}
	}
	EXPECT_TRUE(found) << "the picture was not found unchanged in the larger frame";
}

TEST_F(WaylandGame, ThePointerMovesTheCursorAndAClickPlays)
{
	ASSERT_TRUE(Launch());
	ASSERT_TRUE(fCompositor.Type({"-M", "ctrl", "p", "-m", "ctrl"}));
	std::optional<GameFrame::Reading> dealt = WaitForCursor("a new puzzle round", 0, 0);
	ASSERT_TRUE(dealt);

	// Onto the middle of cell (5, 7), then of the largest group's cell, and a click there.
	const auto middle = [](int cell) { return cell * GameFrame::kCell + GameFrame::kCell / 2; };
	ASSERT_TRUE(
		fCompositor.MovePointer(ScreenX(middle(5)), ScreenY(GameFrame::kViewTop + middle(7))));
	ASSERT_TRUE(WaitForCursor("the cursor under the pointer", 5, 7));
	int bestX = 0, bestY = 0;
	for (int x = 0; x < Board::kColumns; x++) {
		for (int y = 0; y < Board::kRows; y++) {
			if (dealt->board.GroupSize(x, y) > dealt->board.GroupSize(bestX, bestY)) {
				bestX = x;
				bestY = y;
			}
		}
	}
	ASSERT_TRUE(dealt->board.CanPlay(bestX, bestY));
	Board expected = dealt->board;
	expected.Play(bestX, bestY);
	ASSERT_TRUE(
		fCompositor.Click(ScreenX(middle(bestX)), ScreenY(GameFrame::kViewTop + middle(bestY))));
	GameFrame::Reading seen;
	EXPECT_TRUE(WaitFor("the board the click leaves", [&](const GameFrame& f, std::string* why) {
		if (!f.ReadBoard(&seen, why))
			return false;
		*why = "expected\n" + expected.Picture() + "seen\n" + seen.board.Picture();
		return seen.board == expected;
	}));
}

TEST_F(WaylandGame, KeysMoveTheCursorAndTheKeyboardOpensTheMenu)
{
	ASSERT_TRUE(Launch());
	// F10 opens the "Game" menu on its first item, Return chooses it: a new puzzle round.
	ASSERT_TRUE(fCompositor.Type({"-k", "F10"}));
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	ASSERT_TRUE(fCompositor.Type({"-k", "Return"}));
	ASSERT_TRUE(WaitForCursor("a puzzle round chosen from the menu", 0, 0));
	ASSERT_TRUE(fCompositor.Type({"-k", "Right", "-k", "Right", "-k", "Down"}));
	EXPECT_TRUE(WaitForCursor("the cursor moved by the arrows", 2, 1));
}

TEST_F(WaylandGame, AHeldKeyRepeatsAtTheCompositorsRate)
{
	ASSERT_TRUE(Launch());
	ASSERT_TRUE(fCompositor.Type({"-M", "ctrl", "p", "-m", "ctrl"}));
	ASSERT_TRUE(WaitForCursor("a new puzzle round", 0, 0));
	// Held for 1.5 s: sway repeats 25 times a second after 600 ms, so the cursor runs on to
	// the right edge, fifteen cells over; a key that did not repeat moves it one.
	ASSERT_TRUE(fCompositor.Type({"-P", "Right", "-s", "1500", "-p", "Right"}));
	EXPECT_TRUE(WaitForCursor("the cursor at the right edge", Board::kColumns - 1, 0));
}

TEST_F(WaylandGame, TheCompositorGoneEndsItWithOneLineAndStatusOne)
{
	// Best scores on disk from before: they must survive the end.
	const std::string scores = fFolder + "/Scores.txt";
	{
		std::ofstream file(scores);
		file << "512 97";
	}
	ASSERT_TRUE(fCompositor.GiveAway(scores));
	ASSERT_TRUE(Launch());
	ASSERT_TRUE(fCompositor.Type({"-M", "ctrl", "p", "-m", "ctrl"}));
	ASSERT_TRUE(WaitForCursor("a new puzzle round", 0, 0));

	fCompositor.Kill();
	std::optional<int> status = fGame->Wait(10000);
	ASSERT_TRUE(status) << "the game still runs";
	EXPECT_EQ(*status, 1);
	const std::string err = ReadText(fFolder + "/game.err");
	EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
	EXPECT_EQ(
		err, "morvax: the connection to the display '" + fCompositor.SocketName() + "' was lost\n");
	EXPECT_EQ(ReadText(scores), "512 97");
}

TEST_F(WaylandGame, NoSharedMemorySaysSoOnOneLine)
{
	// memfd_create refused, as a sandbox or a full descriptor table would.
	ChildProcess::Options options = fCompositor.Session({"strace", "-f", "-o", "/dev/null", "-e",
		"trace=memfd_create", "-e", "inject=memfd_create:error=EMFILE", fFolder + "/morvax"});
	options.workingDirectory = fFolder;
	options.set.push_back(WithoutLeakCheck());
	ChildProcess::Result result = ChildProcess::Run(options, 30000);
	ASSERT_TRUE(result.status);
	EXPECT_EQ(*result.status, 1);
	EXPECT_EQ(result.err.rfind("morvax: cannot open a window: ", 0), 0u) << result.err;
	EXPECT_NE(result.err.find("shared memory"), std::string::npos) << result.err;
	EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
	EXPECT_FALSE(fs::exists(fFolder + "/Scores.txt"));
}

TEST_F(WaylandGame, ASecondStartBringsTheFirstForwardAndGivesWay)
{
	ASSERT_TRUE(Launch());
	// The player has moved on to another workspace.
	ASSERT_EQ(fCompositor.Run({"swaymsg", "workspace 2"}).status, 0);
	ASSERT_TRUE(fCompositor.Find("morvax"));
	EXPECT_FALSE(fCompositor.Find("morvax")->focused);
	ChildProcess::Options options = fCompositor.Session({fFolder + "/morvax"});
	options.workingDirectory = fFolder;
	ChildProcess::Result again = ChildProcess::Run(options, 20000);
	ASSERT_TRUE(again.status);
	EXPECT_EQ(*again.status, 0) << again.err;
	EXPECT_TRUE(fGame->IsRunning());
	// Through xdg-activation: the compositor brings the window and its workspace back.
	bool focused = false;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!focused && std::chrono::steady_clock::now() < deadline) {
		std::optional<Compositor::Window> window = fCompositor.Find("morvax");
		focused = window && window->focused;
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	EXPECT_TRUE(focused) << "the running window did not come forward";
}

TEST_F(WaylandGame, AnActionRoundPausesWhenTheWindowIsPutAway)
{
	ASSERT_TRUE(Launch());
	ASSERT_TRUE(fCompositor.Type({"-M", "ctrl", "a", "-m", "ctrl"}));
	ASSERT_TRUE(WaitFor("an action round", [](const GameFrame& frame, std::string* why) {
		GameFrame::Reading reading;
		return frame.ReadBoard(&reading, why);
	}));
	// Out of sight (the window is no longer the activated one), then back.
	ASSERT_EQ(fCompositor.Run({"swaymsg", "[app_id=morvax] move scratchpad"}).status, 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	ASSERT_EQ(fCompositor.Run({"swaymsg", "[app_id=morvax] scratchpad show"}).status, 0);
	EXPECT_TRUE(WaitFor("the paused round",
		[](const GameFrame& frame, std::string* why) { return frame.IsPausedScreen(why); }));
}

TEST_F(WaylandGame, ClientSideDecorationsKeepItsSizeAndPlay)
{
	// libdecor draws the title bar where the compositor draws none; LIBDECOR_FORCE_CSD asks
	// for that here.
	ASSERT_TRUE(Launch({{"LIBDECOR_FORCE_CSD", "1"}, WithoutLeakCheck()}));
	EXPECT_EQ(fWindow->border, "csd");
	EXPECT_EQ(fWindow->type, "floating_con");
	EXPECT_EQ(fWindow->width, kWidth);
	EXPECT_GT(fWindow->height, kHeight) << "no title bar above the content";
	ASSERT_TRUE(fCompositor.Type({"-M", "ctrl", "p", "-m", "ctrl"}));
	EXPECT_TRUE(WaitForCursor("a new puzzle round", 0, 0));
	// The title bar's close box, at its right end, ends the game.
	ASSERT_TRUE(fCompositor.Click(fWindow->x + kWidth - 10, fWindow->y + 10));
	std::optional<int> status = fGame->Wait(10000);
	ASSERT_TRUE(status) << "the close box did not end the game";
	EXPECT_EQ(*status, 0);
}

}  // namespace
