// The real program started where it cannot run: no display to open a window on, no font to
// write with. Each time one line on stderr saying why, status 1, nothing on stdout, no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Starts a copy of the game in a folder of its own, so that a score file it wrote would show.
ChildProcess::Result
StartGame(const TempFolder& folder, std::vector<std::string> unset,
	std::vector<std::pair<std::string, std::string>> set)
{
	fs::copy_file(MORVAX_GAME, folder / "morvax");
	ChildProcess::Options options;
	options.argv = {folder / "morvax"};
	options.unset = std::move(unset);
	options.set = std::move(set);
	options.workingDirectory = folder.Path();
	// Nothing may be waited for: a hang here is the fault.
	return ChildProcess::Run(options, 60000);
}

void
ExpectOneLineRefusal(const ChildProcess::Result& result, const std::string& start,
	const TempFolder& folder)
{
	EXPECT_EQ(result.status, 1) << result.err;
	EXPECT_EQ(result.err.rfind(start, 0), 0u) << result.err;
	EXPECT_GT(result.err.size(), start.size() + 1) << "no reason given: " << result.err;
	EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
	EXPECT_EQ(result.out, "");
	EXPECT_FALSE(fs::exists(folder / "Scores.txt"));
}

// The windowing systems SDL may reach, all taken away or pointed at nothing.
const std::vector<std::string> kDisplays = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
	"SDL_VIDEODRIVER"};

struct NoDisplayCase {
	const char* name;
	const char* wayland;  // a WAYLAND_DISPLAY that leads nowhere, or null for none
};

void
PrintTo(const NoDisplayCase& c, std::ostream* os)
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

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayTest, ::testing::Values(
	NoDisplayCase{"NothingSet", nullptr},
	NoDisplayCase{"WaylandSocketMissing", "wayland-missing"}),
	[](const ::testing::TestParamInfo<NoDisplayCase>& item) { return item.param.name; });


TEST(NoFontTest, SaysSoOnOneLineAndExitsWithOne)
{
	// A font configuration that names no font folder at all.
	TempFolder folder("morvax-nofont");
	fs::create_directory(folder / "cache");
	{
		std::ofstream config(folder / "fonts.conf");
		config << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
			<< "<fontconfig><cachedir>" << (folder / "cache") << "</cachedir></fontconfig>\n";
	}
	ChildProcess::Result result = StartGame(folder, {"FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"},
		{{"FONTCONFIG_FILE", folder / "fonts.conf"}, {"HOME", folder.Path()},
		{"XDG_CONFIG_HOME", folder / "config"}, {"XDG_DATA_HOME", folder / "data"}});
	ExpectOneLineRefusal(result, "morvax: ", folder);
	EXPECT_NE(result.err.find("font"), std::string::npos) << result.err;
}

}  // namespace
