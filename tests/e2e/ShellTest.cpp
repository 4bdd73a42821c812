// The program as a whole: its start, the About alert, the three ways to quit, a second
// launch of the same executable, and a start with no display to open a window on.
#include "GameTest.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadText(const std::filesystem::path& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

TEST_F(GameTest, StartsOnTheTitleScreenWritingNothing)
{
	ASSERT_TRUE(Game().Launch());
	EXPECT_TRUE(Game().IsRunning());
	EXPECT_EQ(Game().ScoreFile(), std::nullopt);
}

TEST_F(GameTest, AboutAlertOpensByItsShortcutAndClosesWithEnter)
{
	ASSERT_TRUE(Game().Launch());
	std::vector<unsigned long> before = Game().Server().ViewableWindows();
	ASSERT_TRUE(Game().Keys({"ctrl+h"}));

	unsigned long alert = 0;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (alert == 0 && std::chrono::steady_clock::now() < deadline) {
		for (unsigned long window : Game().Server().ViewableWindows()) {
			if (std::find(before.begin(), before.end(), window) == before.end())
				alert = window;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(25));
	}
	ASSERT_NE(alert, 0u) << "no alert window came up";

	// Something is drawn in it: more than one colour, once its first frame is on the screen
	// (the window may be mapped a moment before that).
	std::optional<XServer::Geometry> geometry = Game().Server().ViewableGeometry(alert);
	ASSERT_TRUE(geometry);
	bool drawn = false;
	deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!drawn && std::chrono::steady_clock::now() < deadline) {
		std::vector<uint32_t> pixels;
		ASSERT_TRUE(Game().Server().Capture(
			geometry->x, geometry->y, geometry->width, geometry->height, &pixels));
		drawn = std::any_of(
			pixels.begin(), pixels.end(), [&](uint32_t pixel) { return pixel != pixels.front(); });
		if (!drawn)
			std::this_thread::sleep_for(std::chrono::milliseconds(25));
	}
	EXPECT_TRUE(drawn) << "the alert shows nothing";

	// Without a window manager the test gives the new window the keyboard, as one would.
	// SDL takes the keyboard over from X at a moment nobody outside can see, later under load;
	// an Enter that came too early is pressed again. One that comes after the alert has gone
	// reaches the title screen, which ignores it.
	ASSERT_TRUE(Game().Focus(alert));
	for (int press = 0; press < 5 && Game().Server().ViewableGeometry(alert); press++) {
		ASSERT_TRUE(Game().Keys({"Return"}));
		deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		while (
			Game().Server().ViewableGeometry(alert) && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(25));
	}
	ASSERT_FALSE(Game().Server().ViewableGeometry(alert)) << "Enter left the alert open";

	// The game goes on.
	ASSERT_TRUE(Game().Focus(Game().Window()));
	ASSERT_TRUE(Game().Keys({"ctrl+p"}));
	EXPECT_TRUE(Game().WaitForNewRound(true));
	EXPECT_TRUE(Game().IsRunning());
}

enum class QuitWay {
	kMenu,
	kShortcut,
	kCloseBox
};

struct QuitCase {
	const char* name;
	QuitWay way;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const QuitCase& c, std::ostream* os)
{
	*os << c.name;
}

class QuitTest : public GameTest, public ::testing::WithParamInterface<QuitCase> {};

// During a round that has scored: the process ends with 0 and the file keeps its bytes.
TEST_P(QuitTest, EndsWithStatusZeroWritingNothing)
{
	Game().WriteScoreFile("0\n0\n");
	ASSERT_TRUE(Game().Launch());
	std::optional<GameFrame::Reading> now = StartPuzzle();
	ASSERT_TRUE(now);
	std::optional<std::pair<int, int>> target = GameSession::LargestGroup(now->board);
	ASSERT_TRUE(target);
	now = Game().PointAt(*now, target->first, target->second);
	ASSERT_TRUE(now);
	std::optional<GameSession::Outcome> outcome =
		Game().Play(*now, GameSession::Trigger::kClick, true);
	ASSERT_TRUE(outcome);
	ASSERT_FALSE(outcome->roundOver);

	switch (GetParam().way) {
		case QuitWay::kMenu: ASSERT_TRUE(Game().ChooseGameItem(5)); break;
		case QuitWay::kShortcut: ASSERT_TRUE(Game().Keys({"ctrl+q"})); break;
		case QuitWay::kCloseBox: ASSERT_TRUE(Game().Server().RequestClose(Game().Window())); break;
	}
	EXPECT_EQ(Game().WaitForExit(), 0);
	EXPECT_EQ(Game().ScoreFile(), "0\n0\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitTest,
	::testing::Values(QuitCase{"Menu", QuitWay::kMenu}, QuitCase{"Shortcut", QuitWay::kShortcut},
		QuitCase{"CloseBox", QuitWay::kCloseBox}),
	[](const ::testing::TestParamInfo<QuitCase>& param) { return std::string(param.param.name); });

TEST_F(GameTest, SecondLaunchExitsAndTheFirstKeepsRunning)
{
	ASSERT_TRUE(Game().Launch());
	size_t windows = Game().Server().ViewableWindows().size();
	std::unique_ptr<ChildProcess> second = Game().LaunchAnother(Game().DisplayName());
	ASSERT_TRUE(second->IsStarted());
	EXPECT_EQ(second->Wait(15000), 0);
	EXPECT_EQ(Game().Server().ViewableWindows().size(), windows);
	ASSERT_TRUE(Game().IsRunning());

	// Brought forward, the first one still plays.
	ASSERT_TRUE(Game().Focus(Game().Window()));
	ASSERT_TRUE(Game().Keys({"ctrl+p"}));
	EXPECT_TRUE(Game().WaitForNewRound(true));
}

TEST_F(GameTest, WithoutADisplayItSaysSoAndExitsWithOne)
{
	ChildProcess::Options options;
	options.argv = {Game().Executable().string()};
	options.display = "";
	options.stdoutPath = (Game().Folder() / "nodisplay.out").string();
	options.stderrPath = (Game().Folder() / "nodisplay.err").string();
	ChildProcess game(options);
	ASSERT_TRUE(game.IsStarted());
	EXPECT_EQ(game.Wait(15000), 1);

	std::string errors = ReadText(options.stderrPath);
	const std::string start = "morvax: cannot open a window: ";
	EXPECT_EQ(errors.substr(0, start.size()), start) << errors;
	EXPECT_GT(errors.size(), start.size() + 1) << "no reason given";
	EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
	EXPECT_EQ(ReadText(options.stdoutPath), "");
	EXPECT_EQ(Game().ScoreFile(), std::nullopt);
}

}  // namespace
