// Under a real window manager (openbox, click to focus): the click that brings the game or an
// alert forward acts, a close request during an alert quits, an alert's buttons work from the
// keyboard also after the game's window was clicked, an open menu holds an action round still,
// and the window offers both icons while only alerts are transient.
#include "GameTest.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr const char* kScores = "512 97";

// The reset question's buttons sit at its bottom right, each 60 of the game's pixels wide, ten
// apart and nine in from the edges: "Reset", then "Cancel" rightmost.
bool ClickResetButton(GameSession& game, unsigned long alert)
{
	std::optional<XServer::Geometry> geometry = game.Server().ViewableGeometry(alert);
	if (!geometry)
		return false;
	int scale = game.Scale();
	return game.ClickWindowAt(
		alert, (geometry->width / scale - 110) * scale, (geometry->height / scale - 20) * scale);
}

// Opens an alert by its key and gives back its window once it shows.
unsigned long OpenAlert(GameSession& game, const std::string& key)
{
	std::vector<unsigned long> before = game.Server().ViewableWindows();
	if (!game.Keys({key}))
		return 0;
	return game.WaitForNewWindow(before);
}

// Another program's window takes the keyboard from the game.
bool FocusElsewhere(GameSession& game)
{
	unsigned long other = game.Server().OpenOtherWindow(700, 500, 120, 120);
	return other != 0 && game.Focus(other);
}

// Waits until the window (under the window manager, the program's window in that frame) has
// the keyboard, and as long again as SDL takes to notice.
bool WaitForKeyboard(GameSession& game, unsigned long frame)
{
	unsigned long client = game.Server().ClientWindow(frame);
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (game.Server().KeyboardFocus() != client) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(25));
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(400));
	return game.Server().KeyboardFocus() == client;
}

void FirstClickOnTheBoard(GameSession& game)
{
	ASSERT_TRUE(game.Keys({"ctrl+p"}));
	std::optional<GameFrame::Reading> now = game.WaitForNewRound(true);
	ASSERT_TRUE(now);
	std::optional<std::pair<int, int>> target = GameSession::LargestGroup(now->board);
	ASSERT_TRUE(target);
	now = game.PointAt(*now, target->first, target->second);
	ASSERT_TRUE(now);
	ASSERT_TRUE(FocusElsewhere(game));
	// The one click both brings the window forward and plays the move.
	EXPECT_TRUE(game.Play(*now, GameSession::Trigger::kClick, true));
}

// A board that reads whole, for a round whose board moves on its own.
std::optional<GameFrame::Reading> ReadBoard(GameSession& game, const std::string& what)
{
	GameFrame::Reading reading;
	std::optional<GameFrame> frame = game.WaitFor(what,
		[&](const GameFrame& shot, std::string* why) { return shot.ReadBoard(&reading, why); });
	if (!frame)
		return std::nullopt;
	return reading;
}

// The one exception: the click that brings back a round paused by the focus going only goes
// on with it.
void FirstClickOnAPausedRoundOnlyGoesOn(GameSession& game)
{
	ASSERT_TRUE(game.Keys({"ctrl+a"}));
	std::optional<GameFrame::Reading> dealt = game.WaitForNewRound(false);
	ASSERT_TRUE(dealt);
	// The cursor on a dealt block that a click would play.
	int playX = -1;
	int playY = -1;
	for (int x = 0; x < 16 && playX < 0; x++) {
		for (int y = 8; y < 14 && playX < 0; y++) {
			if (dealt->board.CanPlay(x, y)) {
				playX = x;
				playY = y;
			}
		}
	}
	ASSERT_GE(playX, 0) << "a dealt board with no move";
	ASSERT_TRUE(game.MovePointer(playX * 20 + 10, GameFrame::kViewTop + playY * 20 + 10));
	std::optional<GameFrame::Reading> running;
	for (int tries = 0;
		 tries < 20 && !(running && running->cursorX == playX && running->cursorY == playY);
		 tries++)
		running = ReadBoard(game, "the running round");
	ASSERT_TRUE(running);
	ASSERT_EQ(running->cursorX, playX);

	ASSERT_TRUE(FocusElsewhere(game));
	ASSERT_TRUE(game.WaitFor("the paused screen",
		[](const GameFrame& frame, std::string* why) { return frame.IsPausedScreen(why); }));
	ASSERT_TRUE(game.ClickHere());
	std::optional<GameFrame::Reading> resumed = ReadBoard(game, "the board back");
	ASSERT_TRUE(resumed);
	for (int x = 0; x < 16; x++) {
		for (int y = 8; y < 14; y++)
			EXPECT_EQ(resumed->board.At(x, y), running->board.At(x, y)) << "the click played";
	}
}

void FirstClickOnAnAlertButton(GameSession& game)
{
	unsigned long alert = OpenAlert(game, "ctrl+s");
	ASSERT_NE(alert, 0u);
	ASSERT_TRUE(FocusElsewhere(game));
	ASSERT_TRUE(ClickResetButton(game, alert));
	EXPECT_TRUE(game.WaitForWindowGone(alert)) << "the first click on Reset did nothing";
	EXPECT_EQ(game.WaitForScoreFile("0 0"), "0 0");
}

// The alert closes as if cancelled, and the game quits.
void CloseBoxDuring(GameSession& game, const std::string& key)
{
	unsigned long alert = OpenAlert(game, key);
	ASSERT_NE(alert, 0u);
	ASSERT_TRUE(game.Server().RequestClose(game.Window()));
	EXPECT_EQ(game.WaitForExit(), 0);
	EXPECT_EQ(game.ScoreFile(), kScores);
}

// The keys reach the alert, also once the game's window has been clicked meanwhile; Space
// presses the focused button, Enter stays the default's (Cancel).
void ResetQuestionByKeys(GameSession& game)
{
	const struct {
		const char* name;
		bool clickTheGameFirst;
		std::vector<std::string> keys;
		const char* scores;
	} cases[] = {
		{"Tab, Space", false, {"Tab", "space"}, "0 0"},
		{"Shift+Tab, Space", false, {"shift+Tab", "space"}, "0 0"},
		{"Left, Space", false, {"Left", "space"}, "0 0"},
		{"Left, Right, Space", false, {"Left", "Right", "space"}, kScores},
		{"Tab, Enter", false, {"Tab", "Return"}, kScores},
		{"a click on the game, then Enter", true, {"Return"}, kScores},
		{"a click on the game, then Tab, Space", true, {"Tab", "space"}, "0 0"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		game.WriteScoreFile(kScores);
		unsigned long alert = OpenAlert(game, "ctrl+s");
		ASSERT_NE(alert, 0u);
		if (c.clickTheGameFirst) {
			ASSERT_TRUE(game.Click(160, 160));
		}
		ASSERT_TRUE(WaitForKeyboard(game, alert)) << "the alert does not have the keyboard";
		ASSERT_TRUE(game.Keys(c.keys));
		ASSERT_TRUE(game.WaitForWindowGone(alert)) << "the keys left the alert open";
		EXPECT_EQ(game.WaitForScoreFile(c.scores), c.scores);
		ASSERT_TRUE(game.Focus(game.Window()));
	}
}

void MenuHeldOpenOverAnActionRound(GameSession& game)
{
	ASSERT_TRUE(game.Keys({"ctrl+a"}));
	ASSERT_TRUE(game.WaitForNewRound(false));
	// A plain click on the title leaves the menu open; its face lies left of the items' text.
	ASSERT_TRUE(game.Click(12, 9));
	std::optional<GameFrame> open =
		game.WaitFor("the menu to open", [](const GameFrame& frame, std::string* why) {
			if (frame.Pixel(5, 30) == Rgb(216, 216, 216))
				return true;
			*why = "no menu over the board";
			return false;
		});
	ASSERT_TRUE(open);
	// Three seconds bring at least two pulses of blocks while the round runs.
	std::this_thread::sleep_for(std::chrono::seconds(3));
	EXPECT_TRUE(game.Grab() == *open) << "the round went on under the open menu";

	ASSERT_TRUE(game.Keys({"Escape"}));
	GameFrame::Reading closed;
	std::optional<GameFrame> shown = game.WaitFor("the board without the menu",
		[&](const GameFrame& frame, std::string* why) { return frame.ReadBoard(&closed, why); });
	ASSERT_TRUE(shown);
	int fed = closed.board.FedCount();
	GameFrame::Reading later;
	EXPECT_TRUE(
		game.WaitFor("blocks to arrive again", [&](const GameFrame& frame, std::string* why) {
			if (!frame.ReadBoard(&later, why))
				return false;
			if (later.board.FedCount() > fed)
				return true;
			*why = "no block arrived after the menu closed";
			return false;
		}));
}

void IconsAndTransience(GameSession& game)
{
	std::vector<std::pair<int, int>> sizes = game.Server().IconSizes(game.Window());
	EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{32, 32}, {16, 16}}));
	EXPECT_EQ(game.Server().TransientFor(game.Window()), 0u);
	unsigned long alert = OpenAlert(game, "ctrl+h");
	ASSERT_NE(alert, 0u);
	// Under the window manager the new top-level window is its frame around the alert.
	EXPECT_EQ(game.Server().TransientFor(game.Server().ClientWindow(alert)), game.Window());
}

struct WindowManagerCase {
	const char* name;
	std::function<void(GameSession&)> run;
};

void PrintTo(const WindowManagerCase& c, std::ostream* os)
{
	*os << c.name;
}

class WindowManagerTest : public GameTest,
						  public ::testing::WithParamInterface<WindowManagerCase> {};

TEST_P(WindowManagerTest, AsAPlayerExpects)
{
	std::string why;
	if (!Game().StartWindowManager(&why))
		GTEST_SKIP() << why;
	Game().WriteScoreFile(kScores);
	ASSERT_TRUE(Game().Launch());
	GetParam().run(Game());
}

INSTANTIATE_TEST_SUITE_P(Openbox, WindowManagerTest,
	::testing::Values(WindowManagerCase{"FirstClickOnTheBoard", FirstClickOnTheBoard},
		WindowManagerCase{"FirstClickOnAPausedRoundOnlyGoesOn", FirstClickOnAPausedRoundOnlyGoesOn},
		WindowManagerCase{"FirstClickOnAnAlertButton", FirstClickOnAnAlertButton},
		WindowManagerCase{
			"CloseBoxDuringAbout", [](GameSession& game) { CloseBoxDuring(game, "F1"); }},
		WindowManagerCase{"CloseBoxDuringTheResetQuestion",
			[](GameSession& game) { CloseBoxDuring(game, "ctrl+s"); }},
		WindowManagerCase{"ResetQuestionByKeys", ResetQuestionByKeys},
		WindowManagerCase{"MenuHeldOpenOverAnActionRound", MenuHeldOpenOverAnActionRound},
		WindowManagerCase{"IconsAndTransience", IconsAndTransience}),
	[](const ::testing::TestParamInfo<WindowManagerCase>& param) {
		return std::string(param.param.name);
	});

}  // namespace
