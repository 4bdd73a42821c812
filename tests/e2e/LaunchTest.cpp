// Starting the game again: per display, past a first instance that cannot answer, and the
// options that answer at once while the game runs.
#include "GameTest.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// Polls until the server shows more than `count` windows.
bool WaitForMoreWindows(XServer& server, size_t count, int timeoutMs)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (std::chrono::steady_clock::now() < deadline) {
		if (server.ViewableWindows().size() > count)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return false;
}

// What a command prints, or nothing when it cannot be run.
std::string CommandOutput(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
		output += buffer;
	pclose(pipe);
	return output;
}

// Polls until the window is on the screen (or off it).
bool WaitViewable(XServer& server, unsigned long window, bool viewable, int timeoutMs)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (std::chrono::steady_clock::now() < deadline) {
		if (server.ViewableGeometry(window).has_value() == viewable)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return false;
}

TEST_F(GameTest, ARelaunchRestoresAMinimisedWindow)
{
	// Minimising takes a window manager.
	std::string why;
	if (!Game().StartWindowManager(&why))
		GTEST_SKIP() << why;

	ASSERT_TRUE(Game().Launch());
	const unsigned long window = Game().Window();
	CommandOutput("DISPLAY=" + Game().DisplayName() + " xdotool windowminimize "
		+ std::to_string(window) + " 2>&1");
	ASSERT_TRUE(WaitViewable(Game().Server(), window, false, 10000)) << "not minimised";

	std::unique_ptr<ChildProcess> second = Game().LaunchAnother(Game().DisplayName());
	ASSERT_TRUE(second->IsStarted());
	EXPECT_EQ(second->Wait(15000), 0);
	EXPECT_TRUE(WaitViewable(Game().Server(), window, true, 10000))
		<< "the relaunch left the window minimised";
	// Back on the screen, it plays.
	ASSERT_TRUE(Game().Focus(window));
	ASSERT_TRUE(Game().Keys({"ctrl+p"}));
	EXPECT_TRUE(Game().WaitForNewRound(true));
}

TEST_F(GameTest, AStartOnAnotherDisplayOpensItsOwnWindowThere)
{
	ASSERT_TRUE(Game().Launch());
	XServer other((Game().Folder() / "other-xvfb.log").string());
	ASSERT_TRUE(other.IsReady()) << other.Error();
	size_t before = other.ViewableWindows().size();

	std::unique_ptr<ChildProcess> second = Game().LaunchAnother(other.Name());
	ASSERT_TRUE(second->IsStarted());
	EXPECT_TRUE(WaitForMoreWindows(other, before, 20000)) << "no window on the other display";
	EXPECT_TRUE(second->IsRunning());
	EXPECT_TRUE(Game().IsRunning());
}

TEST_F(GameTest, AStoppedFirstInstanceDoesNotMakeASecondStartSucceedWithNothingShown)
{
	ASSERT_TRUE(Game().Launch());
	size_t before = Game().Server().ViewableWindows().size();
	Game().SignalGame(SIGSTOP);

	std::unique_ptr<ChildProcess> second = Game().LaunchAnother(Game().DisplayName());
	ASSERT_TRUE(second->IsStarted());
	EXPECT_TRUE(WaitForMoreWindows(Game().Server(), before, 20000))
		<< "the second start opened no window";
	EXPECT_TRUE(second->IsRunning());
	Game().SignalGame(SIGCONT);
}

TEST_F(GameTest, VersionHelpAndOtherArgumentsWhileTheGameRuns)
{
	ASSERT_TRUE(Game().Launch());
	size_t windows = Game().Server().ViewableWindows().size();
	const struct {
		const char* argument;
		const char* outputStart;  // null: the start gives way to the running game, silently
	} cases[] = {
		{"--version", "Morvax 1.0.0\n"},
		{"--help", "Usage: morvax [--version | --help]\n"},
		{"--no-such-option", nullptr},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.argument);
		std::unique_ptr<ChildProcess> second =
			Game().LaunchAnother(Game().DisplayName(), {c.argument});
		ASSERT_TRUE(second->IsStarted());
		EXPECT_EQ(second->Wait(15000), 0);
		std::string out = ReadAll(Game().Folder() / "another.out");
		if (c.outputStart != nullptr) {
			EXPECT_EQ(out.rfind(c.outputStart, 0), 0u) << out;
		} else {
			EXPECT_EQ(out, "");
		}
		EXPECT_EQ(ReadAll(Game().Folder() / "another.err"), "");
		EXPECT_EQ(Game().Server().ViewableWindows().size(), windows);
	}
	EXPECT_TRUE(Game().IsRunning());
}

}  // namespace
