// kit::ExecutablePath: the path a process was started by, links left as they are.
#include "storage/ExecutablePath.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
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

std::string
SelfExe()
{
	char buffer[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

struct Start {
	std::string cwd;
	std::string file;   // what exec is given
	std::string argv0;  // what the probe sees as its name
	std::string pathVariable;
	bool searchPath;
};

// Runs the probe as described and returns what it printed.
std::string
RunProbe(const Start& start)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return "pipe failed";
	pid_t child = fork();
	if (child == 0) {
		dup2(pipeFds[1], STDOUT_FILENO);
		close(pipeFds[0]);
		close(pipeFds[1]);
		if (chdir(start.cwd.c_str()) != 0)
			_exit(3);
		setenv(kProbeVariable, "1", 1);
		setenv("PATH", start.pathVariable.c_str(), 1);
		char* argv[] = {const_cast<char*>(start.argv0.c_str()), nullptr};
		if (start.searchPath)
			execvp(start.file.c_str(), argv);
		else
			execv(start.file.c_str(), argv);
		_exit(4);
	}
	close(pipeFds[1]);
	std::string output = ReadToEnd(pipeFds[0]);
	close(pipeFds[0]);
	int status = 0;
	waitpid(child, &status, 0);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return "probe failed with " + std::to_string(status);
	return output;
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
		{"relative", {dir + "/elsewhere", "../bin/probe", "../bin/probe", pathVariable, false},
			link},
		{"dot-slash", {dir + "/bin", "./probe", "./probe", pathVariable, false}, link},
		{"absolute", {dir + "/elsewhere", link, link, pathVariable, false}, link},
		{"untidy", {dir + "/elsewhere", link, dir + "//bin/./probe", pathVariable, false}, link},
		{"PATH", {dir + "/elsewhere", "probe", "probe", pathVariable, true}, link},
		// A name that is not the running file is not believed.
		{"false name", {dir + "/elsewhere", link, "/bin/true", pathVariable, false},
			SelfExe()},
		{"unknown name", {dir + "/elsewhere", link, "no-such-program", pathVariable, false},
			SelfExe()},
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
