// The real program started where it cannot run: no display to open a window on, one that never
// answers, no font to write with (on a display it could open). Each time one line on stderr saying why, status 1, nothing
// on stdout, no file. --version and --help need none of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "XServer.h"

namespace {

namespace fs = std::filesystem;

// Starts a copy of the game in a folder of its own, so that a score file it wrote would show.
ChildProcess::Result StartGame(const TempFolder& folder, std::vector<std::string> unset,
	std::vector<std::pair<std::string, std::string>> set, std::vector<std::string> arguments = {})
{
	fs::copy_file(MORVAX_GAME, folder / "morvax");
	ChildProcess::Options options;
	options.argv = {folder / "morvax"};
	options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
	options.unset = std::move(unset);
	options.set = std::move(set);
	options.workingDirectory = folder.Path();
	// Nothing may be waited for: a hang here is the fault.
	return ChildProcess::Run(options, 60000);
}

void ExpectOneLineRefusal(
	const ChildProcess::Result& result, const std::string& start, const TempFolder& folder)
{
	EXPECT_EQ(result.status, 1) << result.err;
	EXPECT_EQ(result.err.rfind(start, 0), 0u) << result.err;
	EXPECT_GT(result.err.size(), start.size() + 1) << "no reason given: " << result.err;
	EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
	EXPECT_EQ(result.out, "");
	EXPECT_FALSE(fs::exists(folder / "Scores.txt"));
}

// The windowing systems SDL may reach, all taken away or pointed at nothing.
const std::vector<std::string> kDisplays = {
	"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"};

struct NoDisplayCase {
	const char* name;
	const char* wayland;  // a WAYLAND_DISPLAY that leads nowhere, or null for none
};

void PrintTo(const NoDisplayCase& c, std::ostream* os)
{
	*os << c.name;
}

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, SaysSoOnOneLineAndExitsWithOne)
{
	TempFolder folder("morvax-nodisplay");
	std::vector<std::pair<std::string, std::string>> set;
	if (GetParam().wayland != nullptr)
		set.emplace_back("WAYLAND_DISPLAY", folder / GetParam().wayland);
	ChildProcess::Result result = StartGame(folder, kDisplays, set);
	ExpectOneLineRefusal(result, "morvax: cannot open a window: ", folder);
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayTest,
	::testing::Values(NoDisplayCase{"NothingSet", nullptr},
		NoDisplayCase{"WaylandSocketMissing", "wayland-missing"}),
	[](const ::testing::TestParamInfo<NoDisplayCase>& item) { return item.param.name; });

TEST(NoFontTest, SaysSoOnOneLineAndExitsWithOne)
{
	// A display to open, as the fonts are found wanting only after it.
	XServer server("");
	ASSERT_TRUE(server.IsReady()) << server.Error();
	// A font configuration that names no font folder at all.
	TempFolder folder("morvax-nofont");
	fs::create_directory(folder / "cache");
	{
		std::ofstream config(folder / "fonts.conf");
		config << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
			   << "<fontconfig><cachedir>" << (folder / "cache") << "</cachedir></fontconfig>\n";
	}
	ChildProcess::Result result = StartGame(folder,
		{"FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
			"SDL_VIDEODRIVER"},
		{{"FONTCONFIG_FILE", folder / "fonts.conf"}, {"HOME", folder.Path()},
			{"XDG_CONFIG_HOME", folder / "config"}, {"XDG_DATA_HOME", folder / "data"},
			{"DISPLAY", server.Name()}});
	ExpectOneLineRefusal(result, "morvax: ", folder);
	EXPECT_NE(result.err.find("font"), std::string::npos) << result.err;
}

// An X server that takes the connection and never says a word: the start gives up after a
// bounded time instead of hanging.
TEST(SilentDisplayTest, SaysSoOnOneLineAndExitsWithOne)
{
	int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	ASSERT_GE(listener, 0);
	int number = -1;
	for (int candidate = 150; candidate < 250 && number < 0; candidate++) {
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		address.sin_port = htons(uint16_t(6000 + candidate));
		if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
			number = candidate;
	}
	ASSERT_GE(number, 0) << "no free X port";
	// The kernel completes connections in the backlog; nobody ever accepts or answers.
	ASSERT_EQ(listen(listener, 8), 0);

	TempFolder folder("morvax-silentdisplay");
	ChildProcess::Result result =
		StartGame(folder, kDisplays, {{"DISPLAY", "127.0.0.1:" + std::to_string(number)}});
	close(listener);
	ExpectOneLineRefusal(result, "morvax: cannot open a window: ", folder);
	EXPECT_NE(result.err.find("did not answer"), std::string::npos) << result.err;
}

TEST(NoDisplayOptionsTest, VersionAndHelpNeedNoDisplay)
{
	const struct {
		const char* argument;
		const char* output;  // its start
	} cases[] = {
		{"--version", "Morvax 1.0.0\n"},
		{"--help", "Usage: morvax [--version | --help]\n"},
		{"-h", "Usage: morvax [--version | --help]\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.argument);
		TempFolder folder("morvax-options");
		ChildProcess::Result result = StartGame(folder, kDisplays, {}, {c.argument});
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.out.rfind(c.output, 0), 0u) << result.out;
		EXPECT_EQ(result.err, "");
		EXPECT_FALSE(fs::exists(folder / "Scores.txt"));
	}
}

// A value from the environment that a message repeats reaches the terminal on the message's
// one line, quoted, cut short, its control characters written out.
struct EchoCase {
	const char* name;
	const char* variable;
	std::string value;
	const char* shown;  // what the line holds of it
};

void PrintTo(const EchoCase& c, std::ostream* os)
{
	*os << c.name;
}

class EchoedValueTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoedValueTest, ComesBackQuotedOnOneLine)
{
	const EchoCase& c = GetParam();
	XServer server("");
	ASSERT_TRUE(server.IsReady()) << server.Error();
	TempFolder folder("morvax-echo");
	std::vector<std::pair<std::string, std::string>> set = {{"DISPLAY", server.Name()}};
	if (std::string(c.variable) == "DISPLAY")
		set = {{"DISPLAY", c.value}};
	else
		set.emplace_back(c.variable, c.value);
	// SDL failing to reach a display leaves D-Bus memory the sanitizer run suppresses; its
	// note about that would be a second line of the sanitizer's, not the game's.
	const char* leaks = getenv("LSAN_OPTIONS");
	set.emplace_back("LSAN_OPTIONS",
		std::string(leaks != nullptr ? leaks : "") + (leaks != nullptr ? ":" : "")
			+ "print_suppressions=0");
	ChildProcess::Result result =
		StartGame(folder, {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"}, set);
	ExpectOneLineRefusal(result, "morvax: cannot open a window: ", folder);
	EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
	EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << "an escape reached the terminal";
	EXPECT_LT(result.err.size(), 400u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Variables, EchoedValueTest,
	::testing::Values(EchoCase{"PresentWithNewlineAndColour", "MORVAX_PRESENT", "x\n\x1b[31mred",
						  "MORVAX_PRESENT is 'x\\n\\e[31mred'; it may be"},
		EchoCase{"PresentVeryLong", "MORVAX_PRESENT", std::string(5000, 'v'),
			"MORVAX_PRESENT is 'vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv"
			"...' (5000 bytes); it may be"},
		EchoCase{"VideoDriverWithColour", "SDL_VIDEODRIVER", "x11,\x1b[1mbold",
			"SDL_VIDEODRIVER is 'x11,\\e[1mbold'"},
		EchoCase{"DisplayWithNewline", "DISPLAY", ":\x1b]0;title\x07\n9",
			"display ':\\e]0;title\\x07\\n9'"}),
	[](const ::testing::TestParamInfo<EchoCase>& item) { return item.param.name; });

// The X server going away under a running game: the game's own line is the last, status 1,
// not Xlib's.
TEST(LostDisplayTest, EndsWithTheGamesOwnLine)
{
	int fds[2];
	ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
	ChildProcess::Options serverOptions;
	serverOptions.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
		"640x480x24", "-nolisten", "tcp", "-noreset"};
	serverOptions.keepFd = fds[1];
	ChildProcess xvfb(serverOptions);
	close(fds[1]);
	ASSERT_TRUE(xvfb.IsStarted());
	std::string number;
	ChildProcess::ReadPipe(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(20),
		&number, [](const std::string& text) { return text.find('\n') != std::string::npos; });
	close(fds[0]);
	ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb gave no display number";
	const std::string display = ":" + number.substr(0, number.find('\n'));

	TempFolder folder("morvax-lostdisplay");
	fs::copy_file(MORVAX_GAME, folder / "morvax");
	ChildProcess::Options options;
	options.argv = {folder / "morvax"};
	options.display = display;
	options.workingDirectory = folder.Path();
	options.stderrPath = folder / "err";
	options.set = {{"HOME", folder.Path()}};
	ChildProcess game(options);
	ASSERT_TRUE(game.IsStarted());

	// Once its window is on the screen, the server goes.
	const std::string list = "xwininfo -display " + display + " -root -children 2>/dev/null";
	bool shown = false;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!shown && std::chrono::steady_clock::now() < deadline) {
		std::string output;
		if (FILE* pipe = popen(list.c_str(), "r")) {
			char buffer[512];
			while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
				output += buffer;
			pclose(pipe);
		}
		shown = output.find("\"Morvax\"") != std::string::npos;
		if (!shown)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	ASSERT_TRUE(shown) << "the game's window did not come up";
	xvfb.Kill(SIGKILL);
	ASSERT_TRUE(xvfb.Wait(5000).has_value());

	EXPECT_EQ(game.Wait(20000), 1);
	std::ifstream in(folder / "err");
	std::string line;
	std::string last;
	while (std::getline(in, line))
		last = line;
	EXPECT_EQ("morvax: the connection to the display '" + display + "' was lost", last);
}

}  // namespace
