// GameSession: the real game, copied into a folder of its own, run in a private X server and
// played through xdotool as a player would, its window read back from screenshots.
#include "GameSession.h"

#include <gtest/gtest.h>

#include "WholeFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

// The game's own width in its own pixels. _FindWindow divides the window's width on the screen by
// it to learn the scale.
constexpr int kGameWidth = 320;
// The pause between two looks in the polling loops. In WaitFor it is also the least time a picture
// must stand still before it is judged.
constexpr int kPollMs = 25;

// The "Game" menu's items by group, between its two separators.
constexpr int kGroups[3] = {2, 3, 1};

// These three colours are matched exactly, pixel by pixel. A separator counts as a groove only
// where a dark pixel has a light one directly below it.
constexpr uint32_t kMenuSelected = Rgb(153, 153, 153);
constexpr uint32_t kGrooveDark = Rgb(184, 184, 184);
constexpr uint32_t kGrooveLight = Rgb(240, 240, 240);

// Names the running test as "Suite.Test", for its screenshots. A parameterised test such as
// "Sizes/Play.Wins/0" becomes "Sizes_Play.Wins_0", as a slash would make the file's path point
// into a folder. Outside a running test there is no info, and the name is "session".
std::string TestName()
{
	const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
	if (info == nullptr)
		return "session";
	std::string name = std::string(info->test_suite_name()) + "." + info->name();
	for (char& c : name) {
		if (c == '/')
			c = '_';
	}
	return name;
}

// Ends with a line break, so that an expected and a seen reading can be put one after the other in
// a failure message.
std::string Describe(const GameFrame::Reading& reading)
{
	std::string text = reading.board.Picture();
	return text + "cursor at (" + std::to_string(reading.cursorX) + ", "
		+ std::to_string(reading.cursorY) + ")\n";
}

}  // namespace

// Reports trouble through fError instead of throwing. After a failed copy fServer stays null, and
// the methods that talk to the X server use it unchecked, so fError must be looked at before
// anything is launched.
GameSession::GameSession()
{
	std::error_code error;
	std::filesystem::copy_file(MORVAX_E2E_GAME, Executable(), error);
	if (error) {
		fError = "cannot copy " + std::string(MORVAX_E2E_GAME) + ": " + error.message();
		return;
	}
	// Screenshots of an earlier run of this test would tell of failures that are not.
	std::string stale = TestName();
	for (const auto& entry : std::filesystem::directory_iterator(MORVAX_E2E_FAILURES, error)) {
		std::string name = entry.path().filename().string();
		// Matches just the names SaveFailure gives: for "Suite.Move" that is "Suite.Move.png" and
		// "Suite.Move-2.png", but not "Suite.MoveTwice.png", which belongs to another test.
		if (name.rfind(stale, 0) == 0 && (name == stale + ".png" || name[stale.size()] == '-'))
			std::filesystem::remove(entry.path(), error);
	}
	// Without the server's autorepeat ("-r"): every key here is typed as a tap, and a loaded
	// machine that holds the typing up between a press and its release (660 ms is enough)
	// would otherwise turn the tap into a held key, pressed again and again.
	fServer = std::make_unique<XServer>(
		(fFolder / "xvfb.log").string(), "1024x768x24", std::vector<std::string>{"-r"});
	if (!fServer->IsReady())
		fError = fServer->Error();
}

// The game and the window manager are clients of the X server, so they are ended before it.
// Resetting them here keeps that order whatever the order of the members in the class.
GameSession::~GameSession()
{
	fGame.reset();
	fManager.reset();
	fServer.reset();
}

std::optional<std::string> GameSession::ScoreFile() const
{
	return ReadWholeFile((fFolder / "Scores.txt").string());
}

// Returns what was read last, matching or not, and adds no test failure: the caller compares it.
// An absent value differs from every string, so the wait also goes on while nothing can be read.
std::optional<std::string> GameSession::WaitForScoreFile(const std::string& expected) const
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	std::optional<std::string> now = ScoreFile();
	while (now != expected && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
		now = ScoreFile();
	}
	return now;
}

void GameSession::WriteScoreFile(const std::string& bytes) const
{
	WriteWholeFile((fFolder / "Scores.txt").string(), bytes);
}

// Tells the reason through why and adds no test failure, so the caller decides what a missing
// window manager means. The server must be up already, as its display name is handed to openbox.
bool GameSession::StartWindowManager(std::string* why)
{
	if (access("/usr/bin/openbox", X_OK) != 0) {
		*why = "no window manager (openbox)";
		return false;
	}
	ChildProcess::Options options;
	options.argv = {"/usr/bin/openbox", "--sm-disable"};
	options.display = fServer->Name();
	options.stdoutPath = (fFolder / "openbox.out").string();
	options.stderrPath = (fFolder / "openbox.err").string();
	fManager = std::make_unique<ChildProcess>(options);
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
	// The manager's process runs before it has taken charge of the screen, so the server is asked
	// until it sees one. A process that has ended stops the wait early.
	while (fManager->IsStarted() && !fServer->HasWindowManager()) {
		if (std::chrono::steady_clock::now() > deadline || !fManager->IsRunning())
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	// Asked once more after the loop, so that a manager which came up just as the time ran out
	// still counts.
	if (fServer->HasWindowManager())
		return true;
	*why = "openbox did not start";
	return false;
}

// Starts the game and returns once its title screen stands still. The steps build on each other:
// _FindWindow sets fWindow and fScale, which Focus, Grab and the pointer methods need.
bool GameSession::Launch()
{
	ChildProcess::Options options;
	options.argv = {Executable().string()};
	options.display = fServer->Name();
	// Started from another folder on purpose: the game must find its own by itself.
	options.workingDirectory = _Elsewhere();
	options.stdoutPath = (fFolder / "game.out").string();
	options.stderrPath = (fFolder / "game.err").string();
	fGame = std::make_unique<ChildProcess>(options);
	if (!fGame->IsStarted()) {
		ADD_FAILURE() << "the game could not be started";
		return false;
	}
	// The pointer starts in the middle of the screen, over where the window will be; keep it
	// out of the way until a test moves it.
	_Xdotool({"mousemove", "0", "0"});
	if (!_FindWindow())
		return false;
	return Focus(fWindow) && WaitForTitle("the title screen at start");
}

// Waits in two stages: first for a window with the right title to exist, then for it to be
// viewable, since a window has its name before it is mapped and only a mapped one has a picture to
// read.
bool GameSession::_FindWindow()
{
	std::string output;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (true) {
		// xdotool's --sync waits for ever; the run's timeout bounds it. A search also gives
		// up when a window it looks at vanishes under it, as the windows of a program that is
		// just starting may; it is asked again then.
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
						.count();
		ChildProcess::Options search;
		search.argv = {"xdotool", "search", "--sync", "--name", "^Morvax$"};
		search.display = fServer->Name();
		// The search gets just what remains of the 20 seconds. That can be zero or less on a late
		// retry, so it is raised to 1 ms.
		ChildProcess::Result found = ChildProcess::Run(search, int(std::max<long long>(left, 1)));
		output = found.out;
		if (found.status == 0 && !output.empty())
			break;
		if (!fGame->IsRunning() || std::chrono::steady_clock::now() > deadline) {
			ADD_FAILURE() << "no window titled \"Morvax\" came up; the game said:\n"
						  << GameErrors();
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	// xdotool prints one window id per line. Only the number at the start is read, so the first
	// match is taken if there are several.
	fWindow = std::stoul(output);
	deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!fServer->ViewableGeometry(fWindow)) {
		if (std::chrono::steady_clock::now() > deadline) {
			ADD_FAILURE() << "the window titled \"Morvax\" never showed";
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	XServer::Geometry geometry = *fServer->ViewableGeometry(fWindow);
	// A window 640 pixels wide gives scale 2, one of 320 gives 1. Less than 320 would divide to 0,
	// which the lower bound of 1 prevents.
	fScale = std::max(1, geometry.width / kGameWidth);
	return true;
}

std::string GameSession::_Elsewhere() const
{
	std::filesystem::path folder = fFolder / "elsewhere";
	std::error_code ignored;
	std::filesystem::create_directories(folder, ignored);
	return folder.string();
}

// The caller owns the process. It is not waited for, and fGame, fWindow and fScale go on
// describing the first game. The output files have fixed names, so they are shared by all games
// started this way.
std::unique_ptr<ChildProcess> GameSession::LaunchAnother(
	const std::string& display, const std::vector<std::string>& arguments)
{
	ChildProcess::Options options;
	options.argv = {Executable().string()};
	options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
	options.display = display;
	options.workingDirectory = _Elsewhere();
	options.stdoutPath = (fFolder / "another.out").string();
	options.stderrPath = (fFolder / "another.err").string();
	return std::make_unique<ChildProcess>(options);
}

void GameSession::SignalGame(int signal)
{
	if (fGame != nullptr)
		fGame->Kill(signal);
}

bool GameSession::IsRunning()
{
	return fGame != nullptr && fGame->IsRunning();
}

std::optional<int> GameSession::WaitForExit(int timeoutMs)
{
	if (fGame == nullptr)
		return std::nullopt;
	return fGame->Wait(timeoutMs);
}

// Can be called while the game still runs and then gives what has been written so far. If the file
// cannot be opened, the text is empty.
std::string GameSession::GameErrors() const
{
	std::ifstream file(fFolder / "game.err");
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

// Runs xdotool once on the session's display, for at most 10 seconds. A failure is added to the
// test here, with the whole command, so callers need only pass the false on.
bool GameSession::_Xdotool(const std::vector<std::string>& args, std::string* output)
{
	std::vector<std::string> argv = {"xdotool"};
	argv.insert(argv.end(), args.begin(), args.end());
	ChildProcess::Options options;
	options.argv = argv;
	options.display = fServer->Name();
	ChildProcess::Result result = ChildProcess::Run(options, 10000);
	if (output != nullptr)
		*output = result.out;
	// The status is optional, and an absent one is unequal to 0 too, so a run that yields no
	// status is also a failure.
	if (result.status != 0) {
		std::string line;
		for (const std::string& arg : argv)
			line += arg + " ";
		ADD_FAILURE() << "failed: " << line;
		return false;
	}
	return true;
}

// Takes the game's own pixels, counted from the window's corner. At scale 2, (12, 9) becomes (24,
// 18) on the screen.
bool GameSession::MovePointer(int x, int y)
{
	// "--": a position left of or above the window is negative.
	return _Xdotool({"mousemove", "--window", std::to_string(fWindow), "--",
		std::to_string(x * fScale), std::to_string(y * fScale)});
}

// Without "--window" the position is the screen's own, so this is the screen's top left corner,
// wherever the window stands.
bool GameSession::MovePointerAway()
{
	return _Xdotool({"mousemove", "0", "0"});
}

bool GameSession::Click(int x, int y)
{
	return MovePointer(x, y) && ClickHere();
}

// Clicks where the pointer already is. The menu methods rely on this: they first look at the row
// under the pointer and then click without moving it.
bool GameSession::ClickHere()
{
	return _Xdotool({"click", "1"});
}

// Types all the keys in order in a single run of xdotool. They name no window and go to whichever
// has the keyboard, so Focus must come first.
bool GameSession::Keys(const std::vector<std::string>& keys)
{
	std::vector<std::string> args = {"key"};
	args.insert(args.end(), keys.begin(), keys.end());
	return _Xdotool(args);
}

bool GameSession::Focus(unsigned long window)
{
	if (!_Xdotool({"windowfocus", std::to_string(window)}))
		return false;
	// SDL takes the keyboard a moment (200 ms) after X hands it over; keys sent before that
	// are dropped, as they would be for a player typing before the window came up.
	std::this_thread::sleep_for(std::chrono::milliseconds(400));
	return true;
}

// Gives an empty frame when the window is not viewable or cannot be captured. The position is
// asked for anew each time, so a window that has moved is still found.
GameFrame GameSession::Grab()
{
	std::optional<XServer::Geometry> geometry = fServer->ViewableGeometry(fWindow);
	std::vector<uint32_t> pixels;
	if (!geometry
		|| !fServer->Capture(geometry->x, geometry->y, geometry->width, geometry->height, &pixels))
		return GameFrame();
	return GameFrame(geometry->width, geometry->height, fScale, std::move(pixels));
}

// The wait that the other screen checks are built on. A frame is judged only when it equals the
// one grabbed before it, so a half-painted or still changing picture is never handed to check. On
// a timeout it adds the test failure and saves the last frame itself. The check may run many times
// on different frames, so whatever it captures must be set afresh on each call.
std::optional<GameFrame> GameSession::WaitFor(
	const std::string& what, const Check& check, int timeoutMs)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	GameFrame previous;
	std::string why = "no screenshot";
	while (true) {
		GameFrame frame = Grab();
		// The first pass has an empty frame as its previous one, so at least two screenshots are
		// taken before anything is accepted. Two failed grabs would be equal as well, which is why
		// empty frames are ruled out.
		if (!frame.IsEmpty() && frame == previous) {
			why.clear();
			if (check(frame, &why))
				return frame;
		}
		// Looked at after the check, so a good frame is accepted even when it arrives just past
		// the deadline.
		if (std::chrono::steady_clock::now() > deadline) {
			ADD_FAILURE() << "waiting for " << what << ": " << why;
			SaveFailure(frame);
			return std::nullopt;
		}
		previous = std::move(frame);
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
}

bool GameSession::WaitForTitle(const std::string& what)
{
	return WaitFor(what, [](const GameFrame& frame, std::string* why) {
		return frame.IsTitleScreen(why);
	}).has_value();
}

std::optional<GameFrame::Reading> GameSession::WaitForBoard(
	const std::string& what, const Board& board, int cursorX, int cursorY)
{
	GameFrame::Reading expected{board, cursorX, cursorY};
	GameFrame::Reading seen;
	std::optional<GameFrame> frame = WaitFor(what, [&](const GameFrame& f, std::string* why) {
		// Each pass overwrites seen. The wait ends well only right after a check that returned
		// true, so seen then holds the reading of the accepted frame.
		if (!f.ReadBoard(&seen, why))
			return false;
		if (seen.board == board && seen.cursorX == cursorX && seen.cursorY == cursorY)
			return true;
		*why = "expected\n" + Describe(expected) + "seen\n" + Describe(seen);
		return false;
	});
	if (!frame)
		return std::nullopt;
	return seen;
}

// Waits for a freshly dealt board with the cursor in the top left cell and some ink in the score
// band. A puzzle must fill every cell, an action round every cell from row 8 down.
std::optional<GameFrame::Reading> GameSession::WaitForNewRound(bool puzzle)
{
	GameFrame::Reading seen;
	std::optional<GameFrame> frame = WaitFor(puzzle ? "a new puzzle round" : "a new action round",
		[&](const GameFrame& f, std::string* why) {
			if (!f.ReadBoard(&seen, why))
				return false;
			if (seen.cursorX != 0 || seen.cursorY != 0) {
				*why = "the cursor is not at (0, 0):\n" + Describe(seen);
				return false;
			}
			// An action round's first pulses may come before a slow start shows its first
			// screen: rows 0 to 7 may hold a whole number of pulses' blocks in feed order
			// (bottom row first, each row from the left), and nothing else.
			int fed = puzzle ? 0 : seen.board.FedCount();
			for (int x = 0; x < Board::kColumns; x++) {
				for (int y = 0; y < Board::kRows; y++) {
					bool dealt = puzzle || y >= 8;
					// With 6 blocks fed, the cells above row 8 are passed over, as 6 is two pulses
					// of three. With 0 fed, or a count such as 4, they are not, and any block
					// found there fails the check.
					if (!dealt && fed > 0 && fed % 3 == 0)
						continue;
					if ((seen.board.At(x, y) != Board::kEmpty) != dealt) {
						*why = "not a freshly dealt board:\n" + Describe(seen);
						return false;
					}
				}
			}
			if (!f.HasInk(GameFrame::kBandTop, GameFrame::kBandBottom)) {
				*why = "the score band is blank";
				return false;
			}
			return true;
		});
	if (!frame)
		return std::nullopt;
	return seen;
}

// The first failure of a test is saved as "Suite.Test.png", the next as "Suite.Test-2.png", then
// "-3". The constructor looks for this pattern when it clears old screenshots, so the two must
// change together. An empty frame writes no file and is not announced.
void GameSession::SaveFailure(const GameFrame& frame)
{
	std::string path = std::string(MORVAX_E2E_FAILURES) + "/" + TestName();
	if (fFailures++ > 0)
		path += "-" + std::to_string(fFailures);
	path += ".png";
	if (frame.SavePng(path))
		std::cerr << "screenshot saved as " << path << "\n";
}

// Opens the menu and puts the pointer on an item without clicking it. Items count from 0 over all
// groups, separators left out, so 0 to 5. The menu is found by comparing the view with a
// screenshot taken before the click, so the view must not change by itself meanwhile. The outputs
// are in the game's own pixels, and menuLeft and menuRight let callers judge how much of a row is
// lit.
bool GameSession::_OpenGameMenuAt(int item, int* itemX, int* itemY, int* menuLeft, int* menuRight)
{
	GameFrame before = Grab();
	if (!Click(12, 9))
		return false;

	// The open menu: what changed below the bar, with its two separators' grooves.
	int left = 0;
	int right = 0;
	int top = 0;
	int bottom = 0;
	std::vector<int> grooves;
	std::optional<GameFrame> open =
		WaitFor("the \"Game\" menu to open", [&](const GameFrame& frame, std::string* why) {
			// The bounds start inside out, so that the first changed pixel sets all four. If
			// nothing has changed, right stays below left and no row can pass for a groove.
			left = frame.Width();
			right = -1;
			top = frame.Height();
			bottom = -1;
			for (int y = GameFrame::kViewTop; y < frame.Height(); y++) {
				for (int x = 0; x < frame.Width(); x++) {
					if (frame.Pixel(x, y) == before.Pixel(x, y))
						continue;
					left = std::min(left, x);
					right = std::max(right, x);
					top = std::min(top, y);
					bottom = std::max(bottom, y);
				}
			}
			grooves.clear();
			for (int y = top; y < bottom; y++) {
				// A groove must run across the menu except for 4 columns at either side. In a very
				// narrow area that would leave no column to test, and every row would pass, so the
				// width is checked first.
				bool groove = right - left > 10;
				for (int x = left + 4; x <= right - 4 && groove; x++) {
					groove =
						frame.Pixel(x, y) == kGrooveDark && frame.Pixel(x, y + 1) == kGrooveLight;
				}
				if (groove)
					grooves.push_back(y);
			}
			if (grooves.size() == 2)
				return true;
			*why = "found " + std::to_string(grooves.size()) + " separators in a menu of "
				+ std::to_string(right - left + 1) + " x " + std::to_string(bottom - top + 1);
			return false;
		});
	if (!open)
		return false;

	// Each group of items lies between the menu's edges and its separators' grooves.
	int spans[3][2] = {
		{top, grooves[0] - 2}, {grooves[0] + 4, grooves[1] - 2}, {grooves[1] + 4, bottom}};
	// Turns the item's number into a group and a place in it. Item 4: take off the first group's
	// 2, leaving 2, which is within the second group's 3, so it is that group's last. Item 5
	// leaves 3, then 0, and is the single item of the last group.
	int group = 0;
	int index = item;
	while (group < 2 && index >= kGroups[group])
		index -= kGroups[group++];
	// The group's height is shared equally among its items, and the pointer goes to the middle of
	// the item's share. With 3 items between rows 100 and 160, item 1 lies at 100 + 60 * 3 / 6 =
	// 130.
	int from = spans[group][0];
	int to = spans[group][1];
	*itemY = from + (to - from) * (2 * index + 1) / (2 * kGroups[group]);
	*itemX = (left + right) / 2;
	*menuLeft = left;
	*menuRight = right;
	return MovePointer(*itemX, *itemY);
}

// Clicks only once the row is seen lit, so the click cannot come before the game has noticed the
// pointer on the item.
bool GameSession::ChooseGameItem(int item)
{
	int x = 0, y = 0, left = 0, right = 0;
	if (!_OpenGameMenuAt(item, &x, &y, &left, &right))
		return false;
	std::optional<GameFrame> selected = WaitFor("the menu item under the pointer to light up",
		[&](const GameFrame& frame, std::string* why) {
			// The item's text covers part of the row, so more than half of the columns is enough.
			// In a menu from column 0 to 99, 50 lit columns pass and 49 do not.
			int lit = 0;
			for (int column = left; column <= right; column++)
				lit += frame.Pixel(column, y) == kMenuSelected;
			if (2 * lit > right - left)
				return true;
			*why = "the row under the pointer is not lit";
			return false;
		});
	if (!selected)
		return false;
	return ClickHere();
}

// Checks three things in turn: the item does not light up under the pointer, a click on it leaves
// the menu open, and Escape then brings back the view as it was. The last comparison needs a view
// that does not change by itself.
bool GameSession::ClickGreyedGameItem(int item)
{
	GameFrame before = Grab();
	int x = 0, y = 0, left = 0, right = 0;
	if (!_OpenGameMenuAt(item, &x, &y, &left, &right))
		return false;
	// Give a lit row the time to show, then make sure none did.
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	GameFrame frame = Grab();
	int lit = 0;
	for (int column = left; column <= right; column++)
		lit += frame.Pixel(column, y) == kMenuSelected;
	if (2 * lit > right - left) {
		ADD_FAILURE() << "the greyed item " << item << " lit up under the pointer";
		SaveFailure(frame);
		return false;
	}
	if (!ClickHere())
		return false;
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	// The pixel under the pointer stands for the whole menu: if it shows again what it showed
	// before the menu opened, the menu is taken as closed.
	if (Grab().Pixel(x, y) == before.Pixel(x, y)) {
		ADD_FAILURE() << "the menu closed at a click on a greyed item";
		return false;
	}
	if (!Keys({"Escape"}))
		return false;
	return WaitFor("the menu to close", [&](const GameFrame& now, std::string* why) {
		if (now.Rows(GameFrame::kViewTop, now.Height() - 1)
			== before.Rows(GameFrame::kViewTop, before.Height() - 1))
			return true;
		*why = "the view does not show what it did before the menu";
		return false;
	}).has_value();
}

// The list must be taken before the step that opens the window, or the new one would count as old.
// Finding the window and seeing it drawn share one deadline of 10 seconds. On failure it adds the
// test failure and returns 0.
unsigned long GameSession::WaitForNewWindow(const std::vector<unsigned long>& before)
{
	unsigned long found = 0;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (found == 0 && std::chrono::steady_clock::now() < deadline) {
		for (unsigned long window : fServer->ViewableWindows()) {
			if (std::find(before.begin(), before.end(), window) == before.end())
				found = window;
		}
		if (found == 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	if (found == 0) {
		ADD_FAILURE() << "no new window came up";
		return 0;
	}
	// Drawn: more than one colour, once its first frame is on the screen (the window may be
	// mapped a moment before that).
	while (std::chrono::steady_clock::now() < deadline) {
		std::optional<XServer::Geometry> geometry = fServer->ViewableGeometry(found);
		std::vector<uint32_t> pixels;
		if (geometry
			&& fServer->Capture(
				geometry->x, geometry->y, geometry->width, geometry->height, &pixels)
			&& std::any_of(pixels.begin(), pixels.end(),
				[&](uint32_t pixel) { return pixel != pixels.front(); }))
			return found;
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	ADD_FAILURE() << "the new window shows nothing";
	return 0;
}

// Only reports the outcome: unlike WaitForNewWindow it adds no test failure, so the caller must
// check the result.
bool GameSession::WaitForWindowGone(unsigned long window)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (fServer->ViewableGeometry(window)) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	return true;
}

// The position is in screen pixels from that window's corner and is not multiplied by fScale,
// unlike in Click.
bool GameSession::ClickWindowAt(unsigned long window, int x, int y)
{
	return _Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x),
			   std::to_string(y)})
		&& ClickHere();
}

// Aims at the middle of the cell: (3, 2) gives 3 * 20 + 10 = 70 across and 20 + 2 * 20 + 10 = 70
// down. Only the cursor may change; any other board than the one in now keeps the wait going until
// it fails.
std::optional<GameFrame::Reading> GameSession::PointAt(const GameFrame::Reading& now, int x, int y)
{
	if (!MovePointer(x * GameFrame::kCell + 10, GameFrame::kViewTop + y * GameFrame::kCell + 10))
		return std::nullopt;
	return WaitForBoard("the cursor to follow the pointer", now.board, x, y);
}

// At most one loop for each direction runs: from (2, 5) to (4, 4) the keys are Right, Right, Up.
// If the cursor is there already, nothing is typed and the board is still checked.
std::optional<GameFrame::Reading> GameSession::StepTo(const GameFrame::Reading& now, int x, int y)
{
	std::vector<std::string> keys;
	for (int step = now.cursorX; step < x; step++)
		keys.push_back("Right");
	for (int step = now.cursorX; step > x; step--)
		keys.push_back("Left");
	for (int step = now.cursorY; step < y; step++)
		keys.push_back("Down");
	for (int step = now.cursorY; step > y; step--)
		keys.push_back("Up");
	if (!keys.empty() && !Keys(keys))
		return std::nullopt;
	return WaitForBoard("the cursor to follow the arrow keys", now.board, x, y);
}

// Plays the move on a copy of the board first, then in the game, and waits until the screen
// agrees. The cursor must already be on the group, as the click or key acts where it stands. The
// points are worked out from the number of blocks removed, not read from the screen.
std::optional<GameSession::Outcome> GameSession::Play(
	const GameFrame::Reading& now, Trigger trigger, bool puzzle)
{
	// Taken before the move is sent, since the score band is later compared with how it looked
	// before.
	GameFrame before = Grab();
	std::vector<uint32_t> band = before.Rows(GameFrame::kBandTop, GameFrame::kBandBottom);
	Outcome outcome;
	outcome.reading = now;
	int removed = outcome.reading.board.Play(now.cursorX, now.cursorY);
	if (removed < 2) {
		ADD_FAILURE() << "no group to play at the cursor:\n" << Describe(now);
		return std::nullopt;
	}
	outcome.points = puzzle ? Board::PuzzlePoints(removed) : Board::ActionPoints(removed);

	bool sent = false;
	switch (trigger) {
		case Trigger::kClick: sent = ClickHere(); break;
		case Trigger::kEnter: sent = Keys({"Return"}); break;
		case Trigger::kSpace: sent = Keys({"space"}); break;
	}
	if (!sent)
		return std::nullopt;

	// A puzzle without a further move goes to the title screen, so its last board cannot be read
	// back. The reading returned is then the calculated one.
	if (puzzle && !outcome.reading.board.HasMove()) {
		outcome.roundOver = true;
		if (!WaitForTitle("the title screen after the puzzle's last move"))
			return std::nullopt;
		return outcome;
	}
	GameFrame::Reading seen;
	std::optional<GameFrame> frame =
		WaitFor("the board the move must leave", [&](const GameFrame& f, std::string* why) {
			if (!f.ReadBoard(&seen, why))
				return false;
			if (seen.board != outcome.reading.board || seen.cursorX != now.cursorX
				|| seen.cursorY != now.cursorY) {
				*why = "expected\n" + Describe(outcome.reading) + "seen\n" + Describe(seen);
				return false;
			}
			// The board may be repainted before the score. Such a frame is turned down, and the
			// wait goes on until the band differs too.
			if (f.Rows(GameFrame::kBandTop, GameFrame::kBandBottom) == band) {
				*why = "the score band was not repainted with the new score";
				return false;
			}
			if (!f.HasInk(GameFrame::kBandTop, GameFrame::kBandBottom)) {
				*why = "the score band is blank";
				return false;
			}
			return true;
		});
	if (!frame)
		return std::nullopt;
	return outcome;
}

// Starts from a size of 1, so only groups of two or more count, and an empty result means that no
// move is left. Among equals the first wins, going through the columns from the left and each from
// the top, so the same board gives the same cell.
std::optional<std::pair<int, int>> GameSession::LargestGroup(const Board& board)
{
	std::optional<std::pair<int, int>> best;
	int bestSize = 1;
	for (int x = 0; x < Board::kColumns; x++) {
		for (int y = 0; y < Board::kRows; y++) {
			int size = board.GroupSize(x, y);
			if (size > bestSize) {
				bestSize = size;
				best = std::pair{x, y};
			}
		}
	}
	return best;
}

// The size must match exactly; a larger group does not do. Cells are tried in the same order as in
// LargestGroup.
std::optional<std::pair<int, int>> GameSession::GroupOfSize(const Board& board, int size)
{
	for (int x = 0; x < Board::kColumns; x++) {
		for (int y = 0; y < Board::kRows; y++) {
			if (board.GroupSize(x, y) == size)
				return std::pair{x, y};
		}
	}
	return std::nullopt;
}
