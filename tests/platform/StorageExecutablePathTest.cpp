// kit::ExecutablePath: the path a process was started by, links left as they are.
#include "storage/ExecutablePath.h"
#include "ChildProcess.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kProbeVariable = "MORVAX_EXECUTABLE_PATH_PROBE";

// Started again as a probe, this binary prints what the kit saw and ends before any test.
const bool gProbe = [] {
	if (getenv(kProbeVariable) == nullptr)
		return false;
	std::string path = kit::ExecutablePath();
	fwrite(path.data(), 1, path.size(), stdout);
	fflush(stdout);
	_exit(0);
}();

std::string SelfExe()
{
	char buffer[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

struct Start {
	std::string cwd;
	std::string file;  // what exec is given; looked up in PATH when it has no slash
	std::string argv0;  // what the probe sees as its name
	std::string pathVariable;
};

// Runs the probe as described and returns what it printed.
std::string RunProbe(const Start& start)
{
	ChildProcess::Options probe;
	probe.argv = {start.argv0};
	probe.file = start.file;
	probe.workingDirectory = start.cwd;
	probe.set = {{kProbeVariable, "1"}, {"PATH", start.pathVariable}};
	ChildProcess::Result result = ChildProcess::Run(probe);
	if (result.status != 0)
		return "probe failed with " + std::to_string(result.status.value_or(-1));
	return result.out;
}

TEST(StorageExecutablePath, ReportsTheLinkItWasStartedThrough)
{
	TempFolder folder("exepath");
	char resolved[PATH_MAX];
	ASSERT_NE(realpath(folder.Path().c_str(), resolved), nullptr);
	const std::string dir = resolved;
	std::filesystem::create_directory(dir + "/bin");
	std::filesystem::create_directory(dir + "/elsewhere");
	std::filesystem::create_symlink(SelfExe(), dir + "/bin/probe");
	const std::string link = dir + "/bin/probe";
	const std::string pathVariable = "/nonexistent:" + dir + "/bin:/usr/bin:/bin";

	const struct {
		const char* what;
		Start start;
		std::string expected;
	} cases[] = {
		{"relative", {dir + "/elsewhere", "../bin/probe", "../bin/probe", pathVariable}, link},
		{"dot-slash", {dir + "/bin", "./probe", "./probe", pathVariable}, link},
		{"absolute", {dir + "/elsewhere", link, link, pathVariable}, link},
		{"untidy", {dir + "/elsewhere", link, dir + "//bin/./probe", pathVariable}, link},
		{"PATH", {dir + "/elsewhere", "probe", "probe", pathVariable}, link},
		// A name that is not the running file is not believed.
		{"false name", {dir + "/elsewhere", link, "/bin/true", pathVariable}, SelfExe()},
		{"unknown name", {dir + "/elsewhere", link, "no-such-program", pathVariable}, SelfExe()},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(RunProbe(c.start), c.expected);
	}
}

TEST(StorageExecutablePath, OverrideReplacesAndClears)
{
	std::string real = kit::ExecutablePath();
	EXPECT_FALSE(real.empty());
	EXPECT_EQ(real[0], '/');
	kit::SetExecutablePathOverride("/opt/other/morvax");
	EXPECT_EQ(kit::ExecutablePath(), "/opt/other/morvax");
	kit::SetExecutablePathOverride("");
	EXPECT_EQ(kit::ExecutablePath(), real);
}

}  // namespace
