// Tests of the score file across processes: the program's folder found from elsewhere and
// through a link, a writer killed at random moments, and folders it may not write.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ProbePair.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* kProbe = CORE_SCORE_PROBE;

struct Launch {
	std::string program;             // as the child's argv[0]
	std::vector<std::string> args;
	std::string folder;              // the child's working folder
	std::string searchPath;          // PATH for the child, when not empty
	bool asNobody = false;           // run through setpriv as the user nobody
};

ChildProcess::Options
OptionsFor(const Launch& launch)
{
	ChildProcess::Options options;
	options.argv = {launch.program};
	options.argv.insert(options.argv.end(), launch.args.begin(), launch.args.end());
	options.workingDirectory = launch.folder;
	if (!launch.searchPath.empty())
		options.set = {{"PATH", launch.searchPath}};
	options.asNobody = launch.asNobody;
	return options;
}


ChildProcess::Result
RunToEnd(const Launch& launch)
{
	return ChildProcess::Run(OptionsFor(launch));
}


std::string
Canonical(const std::string& path)
{
	std::error_code error;
	return fs::canonical(path, error).string();
}


void
CopyProbe(const std::string& to)
{
	fs::copy_file(kProbe, to, fs::copy_options::overwrite_existing);
	fs::permissions(to, fs::perms(0755));
}


// How the program is started, and whether the started name is a link to a copy elsewhere.
enum class Start { Absolute, Relative, SearchPath };

struct FolderCase {
	const char* name;
	Start start;
	bool throughLink;
};

void
PrintTo(const FolderCase& c, std::ostream* os)
{
	*os << c.name;
}

class AppFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(AppFolderTest, ReadsAndWritesInTheStartedNamesFolder)
{
	const FolderCase& c = GetParam();
	TempFolder root("morvax-core");
	std::string app = root / "app";
	std::string real = root / "real";
	std::string shell = root / "shell";
	fs::create_directories(app);
	fs::create_directories(real);
	fs::create_directories(shell);
	if (c.throughLink) {
		CopyProbe(real + "/morvax-real");
		fs::create_symlink(real + "/morvax-real", app + "/morvax");
		WriteWholeFile(real + "/Scores.txt", "9 9");
	} else {
		CopyProbe(app + "/morvax");
	}
	WriteWholeFile(app + "/Scores.txt", "12 34\n");

	Launch launch;
	launch.folder = shell;
	switch (c.start) {
		case Start::Absolute: launch.program = app + "/morvax"; break;
		case Start::Relative: launch.program = "../app/morvax"; break;
		case Start::SearchPath:
			launch.program = "morvax";
			launch.searchPath = app;
			break;
	}

	launch.args = {"read"};
	ChildProcess::Result read = RunToEnd(launch);
	ASSERT_EQ(read.status, 0) << read.err;
	EXPECT_EQ("12 34 " + Canonical(app) + "\n", read.out);

	launch.args = {"write", "56", "78"};
	ChildProcess::Result write = RunToEnd(launch);
	ASSERT_EQ(write.status, 0) << write.err;
	EXPECT_EQ("56 78 " + Canonical(app) + "\n", write.out);
	EXPECT_EQ("56 78", ReadWholeFile(app + "/Scores.txt"));
	EXPECT_FALSE(fs::exists(shell + "/Scores.txt"));
	if (c.throughLink) {
		EXPECT_EQ("9 9", ReadWholeFile(real + "/Scores.txt"));
	}
}

INSTANTIATE_TEST_SUITE_P(Starts, AppFolderTest, ::testing::Values(
	FolderCase{"Absolute", Start::Absolute, false},
	FolderCase{"Relative", Start::Relative, false},
	FolderCase{"SearchPath", Start::SearchPath, false},
	FolderCase{"AbsoluteLink", Start::Absolute, true},
	FolderCase{"RelativeLink", Start::Relative, true},
	FolderCase{"SearchPathLink", Start::SearchPath, true}),
	[](const ::testing::TestParamInfo<FolderCase>& item) { return item.param.name; });


// Killed at any moment, a writer leaves the old pair or the new one, whole.
TEST(KilledWriterTest, FileAlwaysHoldsOneWholePair)
{
	TempFolder folder("morvax-core");
	CopyProbe(folder / "morvax");
	const std::regex form("(0|[1-9][0-9]{0,9}) (0|[1-9][0-9]{0,9})");
	std::mt19937 random(std::random_device{}());
	unsigned seed = random();
	random.seed(seed);
	SCOPED_TRACE("seed " + std::to_string(seed));

	for (int round = 0; round < 30; round++) {
		Launch launch;
		launch.program = folder / "morvax";
		launch.args = {"hammer"};
		launch.folder = "/";
		int out[2];
		ASSERT_EQ(0, pipe2(out, O_CLOEXEC));
		ChildProcess::Options options = OptionsFor(launch);
		options.stdoutFd = out[1];
		ChildProcess writer(options);
		close(out[1]);
		ASSERT_TRUE(writer.IsStarted());
		char ready[6] = {};
		ssize_t n = read(out[0], ready, sizeof(ready));
		close(out[0]);
		ASSERT_EQ(6, n) << "the writer did not start";
		std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
		writer.Kill(SIGKILL);
		ASSERT_EQ(128 + SIGKILL, writer.Wait(5000)) << "round " << round;

		std::optional<std::string> content = ReadWholeFile(folder / "Scores.txt");
		ASSERT_TRUE(content.has_value()) << "round " << round;
		ASSERT_TRUE(std::regex_match(*content, form)) << "round " << round << ": \"" << *content
			<< "\"";
		unsigned long long puzzle = std::stoull(content->substr(0, content->find(' ')));
		unsigned long long action = std::stoull(content->substr(content->find(' ') + 1));
		ASSERT_LE(puzzle, 4294967295ull);
		ASSERT_EQ((unsigned long long)ProbePair((uint32)puzzle), action)
			<< "round " << round << ": \"" << *content << "\" mixes two writes";
	}
}


// A user that may not write the folder: nothing is written beyond what the file itself
// allows, nothing is reported, and the new scores live on in memory.
struct PermissionCase {
	const char* name;
	int folderMode;
	int fileMode;  // -1: no file
	std::optional<std::string> after;
};

void
PrintTo(const PermissionCase& c, std::ostream* os)
{
	*os << c.name;
}

class NoWritePermissionTest : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(NoWritePermissionTest, WritesOnlyWhatIsAllowed)
{
	const PermissionCase& c = GetParam();
	bool asNobody = geteuid() == 0;
	if (asNobody && access("/usr/bin/setpriv", X_OK) != 0)
		GTEST_SKIP() << "running as root without setpriv: permissions cannot be checked";

	TempFolder folder("morvax-core");
	CopyProbe(folder / "morvax");
	if (c.fileMode >= 0) {
		WriteWholeFile(folder / "Scores.txt", "500 40");
		ASSERT_EQ(0, chmod((folder / "Scores.txt").c_str(), (mode_t)c.fileMode));
	}
	ASSERT_EQ(0, chmod(folder.Path().c_str(), (mode_t)c.folderMode));

	Launch launch;
	launch.program = folder / "morvax";
	launch.args = {"write", "900", "800"};
	launch.folder = "/";
	launch.asNobody = asNobody;
	ChildProcess::Result outcome = RunToEnd(launch);
	chmod(folder.Path().c_str(), 0755);

	ASSERT_EQ(outcome.status, 0) << outcome.err;
	EXPECT_EQ("900 800 " + Canonical(folder.Path()) + "\n", outcome.out);
	EXPECT_EQ("", outcome.err);
	EXPECT_EQ(c.after, ReadWholeFile(folder / "Scores.txt"));
	std::vector<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
		names.push_back(entry.path().filename().string());
	EXPECT_EQ(c.fileMode >= 0 ? 2u : 1u, names.size()) << "nothing else is created";
}

INSTANTIATE_TEST_SUITE_P(Folders, NoWritePermissionTest, ::testing::Values(
	PermissionCase{"ReadOnlyFolderAndFile", 0555, 0644, "500 40"},
	PermissionCase{"ReadOnlyFolderNoFile", 0555, -1, std::nullopt},
	PermissionCase{"ReadOnlyFolderWritableFile", 0555, 0666, "900 800"},
	PermissionCase{"WritableFolderReadOnlyFile", 0777, 0444, "500 40"}),
	[](const ::testing::TestParamInfo<PermissionCase>& item) { return item.param.name; });



// A file the user may not read assigns nothing and stops nothing.
TEST(UnreadableFileTest, ReadsNothing)
{
	bool asNobody = geteuid() == 0;
	if (asNobody && access("/usr/bin/setpriv", X_OK) != 0)
		GTEST_SKIP() << "running as root without setpriv: permissions cannot be checked";

	TempFolder folder("morvax-core");
	CopyProbe(folder / "morvax");
	WriteWholeFile(folder / "Scores.txt", "10 20");
	ASSERT_EQ(0, chmod((folder / "Scores.txt").c_str(), 0));
	ASSERT_EQ(0, chmod(folder.Path().c_str(), 0755));

	Launch launch;
	launch.program = folder / "morvax";
	launch.args = {"read"};
	launch.folder = "/";
	launch.asNobody = asNobody;
	ChildProcess::Result outcome = RunToEnd(launch);
	ASSERT_EQ(outcome.status, 0) << outcome.err;
	EXPECT_EQ("0 0 " + Canonical(folder.Path()) + "\n", outcome.out);
	EXPECT_EQ("", outcome.err);
}

}  // namespace
