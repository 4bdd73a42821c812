// Tests of the score file across processes: the program's folder found from elsewhere and
// through a link, a writer killed at random moments, and folders it may not write.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ProbePair.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* kProbe = CORE_SCORE_PROBE;

struct Launch {
	std::string program;  // as the child's argv[0]
	std::vector<std::string> args;
	std::string folder;  // the child's working folder
	std::string searchPath;  // PATH for the child, when not empty
	bool asNobody = false;  // run through setpriv as the user nobody
	// Variables set for the child (a value) or taken away (none).
	std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

ChildProcess::Options OptionsFor(const Launch& launch)
{
	ChildProcess::Options options;
	options.argv = {launch.program};
	options.argv.insert(options.argv.end(), launch.args.begin(), launch.args.end());
	options.workingDirectory = launch.folder;
	if (!launch.searchPath.empty())
		options.set = {{"PATH", launch.searchPath}};
	for (const auto& [name, value] : launch.environment) {
		if (value)
			options.set.emplace_back(name, *value);
		else
			options.unset.push_back(name);
	}
	options.asNobody = launch.asNobody;
	return options;
}

ChildProcess::Result RunToEnd(const Launch& launch)
{
	return ChildProcess::Run(OptionsFor(launch));
}

std::string Canonical(const std::string& path)
{
	std::error_code error;
	return fs::canonical(path, error).string();
}

void CopyProbe(const std::string& to)
{
	fs::copy_file(kProbe, to, fs::copy_options::overwrite_existing);
	fs::permissions(to, fs::perms(0755));
}

// How the program is started, and whether the started name is a link to a copy elsewhere.
enum class Start {
	Absolute,
	Relative,
	SearchPath
};

struct FolderCase {
	const char* name;
	Start start;
	bool throughLink;
};

void PrintTo(const FolderCase& c, std::ostream* os)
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

INSTANTIATE_TEST_SUITE_P(Starts, AppFolderTest,
	::testing::Values(FolderCase{"Absolute", Start::Absolute, false},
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
		ASSERT_TRUE(std::regex_match(*content, form))
			<< "round " << round << ": \"" << *content << "\"";
		unsigned long long puzzle = std::stoull(content->substr(0, content->find(' ')));
		unsigned long long action = std::stoull(content->substr(content->find(' ') + 1));
		ASSERT_LE(puzzle, 4294967295ull);
		ASSERT_EQ((unsigned long long)ProbePair((uint32)puzzle), action)
			<< "round " << round << ": \"" << *content << "\" mixes two writes";
	}
}

// A user that may not write the folder: nothing is written beyond what the file itself
// allows, nothing is reported, and the new scores live on in memory. Run by root, the game
// runs as nobody; else as the test's own user, the file's owner: a read-only file has no
// write bit at all.
struct PermissionCase {
	const char* name;
	int folderMode;
	int fileMode;  // -1: no file
	std::optional<std::string> after;
};

void PrintTo(const PermissionCase& c, std::ostream* os)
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

INSTANTIATE_TEST_SUITE_P(Folders, NoWritePermissionTest,
	::testing::Values(PermissionCase{"ReadOnlyFolderAndFile", 0555, 0444, "500 40"},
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

// Installed where players may not write: the scores go to the player's own data folder,
// started from the file beside the executable; where there is none, they stay in memory.
struct PerUserCase {
	const char* name;
	const char* dataHome;  // XDG_DATA_HOME relative to the test's root; null: unset
	bool withHome;  // HOME set to the player's home folder
	const char* prepare;  // what is there first: "", "file-as-folder", "closed-folder",
		// "full-disk" (with the player's file), "full-disk-first",
		// "own-file", "writable-beside"
	const char* expectedFile;  // where the pair lands, relative to the root; null: nowhere
	const char* afterRestart;  // what a second start reads
};

void PrintTo(const PerUserCase& c, std::ostream* os)
{
	*os << c.name;
}

class PerUserScoresTest : public ::testing::TestWithParam<PerUserCase> {};

TEST_P(PerUserScoresTest, ScoresLastForAPlayerWhoCannotWriteTheInstallFolder)
{
	const PerUserCase& c = GetParam();
	if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
		GTEST_SKIP() << "needs root and setpriv to run as a player without write access";

	TempFolder root("morvax-peruser");
	ASSERT_EQ(0, chmod(root.Path().c_str(), 0755));
	const std::string app = root / "app";
	const std::string home = root / "home";
	fs::create_directories(app);
	fs::create_directories(home);
	ASSERT_EQ(0, chown(home.c_str(), 65534, 65534));
	CopyProbe(app + "/morvax");
	WriteWholeFile(app + "/Scores.txt", "12 34");
	const std::string own = home + "/.local/share/morvax";
	if (std::string(c.prepare) == "file-as-folder") {
		fs::create_directories(home + "/.local/share");
		WriteWholeFile(own, "not a folder");
	} else if (std::string(c.prepare) == "closed-folder") {
		// The player's folder is there, with a file in it, but owned by someone else.
		fs::create_directories(own);
		WriteWholeFile(own + "/Scores.txt", "7 7");
	} else if (std::string(c.prepare) == "own-file") {
		fs::create_directories(own);
		WriteWholeFile(own + "/Scores.txt", "70 80");
		for (const char* path :
			{".local", ".local/share", ".local/share/morvax", ".local/share/morvax/Scores.txt"})
			ASSERT_EQ(0, chown((home + "/" + path).c_str(), 65534, 65534));
	} else if (std::string(c.prepare) == "writable-beside") {
		ASSERT_EQ(0, chmod((app + "/Scores.txt").c_str(), 0666));
	}
	// A full disk: the player's data folder on a small file system of its own, filled up.
	struct Unmount {
		std::string at;
		~Unmount()
		{
			if (!at.empty())
				umount2(at.c_str(), MNT_DETACH);
		}
	} unmount;
	if (std::string(c.prepare).rfind("full-disk", 0) == 0) {
		const std::string xdg = root / "xdg";
		fs::create_directories(xdg);
		if (mount("tmpfs", xdg.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
			GTEST_SKIP() << "cannot mount a small file system: " << strerror(errno);
		unmount.at = xdg;
		ASSERT_EQ(0, chown(xdg.c_str(), 65534, 65534));
		if (std::string(c.prepare) == "full-disk") {
			fs::create_directories(xdg + "/morvax");
			WriteWholeFile(xdg + "/morvax/Scores.txt", "70 80");
			ASSERT_EQ(0, chown((xdg + "/morvax").c_str(), 65534, 65534));
			ASSERT_EQ(0, chown((xdg + "/morvax/Scores.txt").c_str(), 65534, 65534));
		}
		int filler = open((xdg + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
		ASSERT_GE(filler, 0);
		const std::string block(4096, 'x');
		while (write(filler, block.data(), block.size()) > 0) {
		}
		close(filler);
	}
	if (c.dataHome != nullptr && c.dataHome[0] == '/') {
		fs::create_directories(root / "xdg");
		ASSERT_EQ(0, chown((root / "xdg").c_str(), 65534, 65534));
	}

	Launch launch;
	launch.program = app + "/morvax";
	launch.folder = "/";
	launch.asNobody = true;
	launch.environment.push_back(
		{"HOME", c.withHome ? std::optional<std::string>(home) : std::nullopt});
	std::optional<std::string> dataHome;
	if (c.dataHome != nullptr)
		dataHome = c.dataHome[0] == '/' ? root.Path() + c.dataHome : std::string(c.dataHome);
	launch.environment.push_back({"XDG_DATA_HOME", dataHome});

	launch.args = {"write", "900", "800"};
	ChildProcess::Result write = RunToEnd(launch);
	ASSERT_EQ(write.status, 0) << write.err;
	EXPECT_EQ("900 800 " + Canonical(app) + "\n", write.out);
	if (std::string(c.prepare) == "closed-folder") {
		EXPECT_NE(std::string::npos, write.err.find("is a link or another user's")) << write.err;
	} else {
		EXPECT_EQ("", write.err);
	}

	// Nothing beside the executable changes unless that file was the player's to write.
	EXPECT_EQ(std::string(c.prepare) == "writable-beside" ? "900 800" : "12 34",
		ReadWholeFile(app + "/Scores.txt"));
	if (c.expectedFile != nullptr) {
		const std::string file = root.Path() + c.expectedFile;
		EXPECT_EQ("900 800", ReadWholeFile(file));
		struct stat status;
		ASSERT_EQ(0, stat(fs::path(file).parent_path().c_str(), &status));
		if (std::string(c.prepare).empty()) {
			EXPECT_EQ(0700u, status.st_mode & 0777) << "the player's folder is private";
		}
	}
	if (std::string(c.prepare) == "file-as-folder") {
		EXPECT_EQ("not a folder", ReadWholeFile(own));
	}
	if (std::string(c.prepare) == "closed-folder") {
		EXPECT_EQ("7 7", ReadWholeFile(own + "/Scores.txt"));
	}
	if (std::string(c.prepare) == "full-disk") {
		EXPECT_EQ("70 80", ReadWholeFile(root / "xdg/morvax/Scores.txt")) << "the old pair stays";
	}
	if (c.expectedFile == nullptr && std::string(c.prepare).empty()) {
		EXPECT_FALSE(fs::exists(home + "/.local")) << "nothing made where nothing is kept";
	}

	launch.args = {"read"};
	ChildProcess::Result read = RunToEnd(launch);
	ASSERT_EQ(read.status, 0) << read.err;
	EXPECT_EQ(std::string(c.afterRestart) + " " + Canonical(app) + "\n", read.out);
}

INSTANTIATE_TEST_SUITE_P(Places, PerUserScoresTest,
	::testing::Values(PerUserCase{"HomeFolder", nullptr, true, "",
						  "/home/.local/share/morvax/Scores.txt", "900 800"},
		PerUserCase{"DataHome", "/xdg", true, "", "/xdg/morvax/Scores.txt", "900 800"},
		PerUserCase{"DataHomeWithoutHome", "/xdg", false, "", "/xdg/morvax/Scores.txt", "900 800"},
		PerUserCase{
			"RelativeDataHome", "xdg", true, "", "/home/.local/share/morvax/Scores.txt", "900 800"},
		PerUserCase{
			"EmptyDataHome", "", true, "", "/home/.local/share/morvax/Scores.txt", "900 800"},
		// No place of the player's own: in memory, and the next start reads the old pair.
		PerUserCase{"NoHome", nullptr, false, "", nullptr, "12 34"},
		PerUserCase{"NoHomeRelativeDataHome", "xdg", false, "", nullptr, "12 34"},
		PerUserCase{"FileWhereTheFolderGoes", nullptr, true, "file-as-folder", nullptr, "12 34"},
		// Another user's file is not the player's best: the one beside the executable is.
		PerUserCase{"FolderOfSomeoneElse", nullptr, true, "closed-folder", nullptr, "12 34"},
		// The player's own file, once there, counts over the one beside the executable.
		PerUserCase{"ExistingOwnFile", nullptr, true, "own-file",
			"/home/.local/share/morvax/Scores.txt", "900 800"},
		// A score file beside the executable that the player may write stays the one.
		PerUserCase{"WritableFileBeside", nullptr, true, "writable-beside", nullptr, "900 800"},
		// A full disk keeps what was there: the player's old pair, or the one beside the
		// executable to start from.
		PerUserCase{"FullDisk", "/xdg", true, "full-disk", nullptr, "70 80"},
		PerUserCase{"FullDiskFirstWrite", "/xdg", true, "full-disk-first", nullptr, "12 34"}),
	[](const ::testing::TestParamInfo<PerUserCase>& item) { return item.param.name; });

// The player's data folder is used only when it is the player's own: a folder (not a link)
// that the player owns, narrowed to 0700 before the first write when others may write it.
// Anything else keeps the scores for the run and is said once on standard error.
enum class Foreign {
	kOthersOpenFolder,  // ~/.local/share/morvax: another user's, mode 0777
	kLinkToOthersFolder,  // ~/.local/share/morvax: a link to another user's folder, 0777
	kOwnOpenFolder,  // ~/.local/share/morvax: the player's own, mode 0777
	kOthersDataHome,  // XDG_DATA_HOME: another user's tree, its morvax/ theirs too
	kOthersDataHomeNoFolder,  // XDG_DATA_HOME: another user's tree, no morvax/ in it yet
	kDataHomeTooLong,  // XDG_DATA_HOME: longer than a path may be
};

struct ForeignCase {
	const char* name;
	Foreign prepare;
	const char* expectedFile;  // where the pair lands, relative to the root; null: nowhere
	const char* checkedFolder;  // a folder whose mode is checked afterwards
	int modeAfter;
	bool refused;  // the one line on standard error
	const char* afterRestart;
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
	*os << c.name;
}

class PlayerFolderTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(PlayerFolderTest, UsesOnlyThePlayersOwnFolder)
{
	const ForeignCase& c = GetParam();
	if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
		GTEST_SKIP() << "needs root and setpriv to run as a player beside another user's folders";

	// Everything the player runs lies in this folder, whatever the clone's folder allows.
	TempFolder root("morvax-foreign");
	ASSERT_EQ(0, chmod(root.Path().c_str(), 0755));
	const std::string app = root / "app";
	const std::string home = root / "home";
	const std::string share = home + "/.local/share";
	fs::create_directories(app);
	fs::create_directories(share);
	for (const std::string& path : {home, home + "/.local", share})
		ASSERT_EQ(0, chown(path.c_str(), 65534, 65534));
	CopyProbe(app + "/morvax");
	WriteWholeFile(app + "/Scores.txt", "12 34");

	const std::string xdg = root / "xdg";
	std::optional<std::string> dataHome;
	switch (c.prepare) {
		case Foreign::kOthersOpenFolder:
			fs::create_directories(share + "/morvax");
			ASSERT_EQ(0, chmod((share + "/morvax").c_str(), 0777));
			break;
		case Foreign::kLinkToOthersFolder:
			fs::create_directories(root / "theirs");
			ASSERT_EQ(0, chmod((root / "theirs").c_str(), 0777));
			fs::create_symlink(root / "theirs", share + "/morvax");
			ASSERT_EQ(0, lchown((share + "/morvax").c_str(), 65534, 65534));
			break;
		case Foreign::kOwnOpenFolder:
			fs::create_directories(share + "/morvax");
			ASSERT_EQ(0, chown((share + "/morvax").c_str(), 65534, 65534));
			ASSERT_EQ(0, chmod((share + "/morvax").c_str(), 0777));
			break;
		case Foreign::kOthersDataHome:
			fs::create_directories(xdg + "/morvax");
			ASSERT_EQ(0, chmod(xdg.c_str(), 0777));
			ASSERT_EQ(0, chmod((xdg + "/morvax").c_str(), 0777));
			dataHome = xdg;
			break;
		case Foreign::kOthersDataHomeNoFolder:
			fs::create_directories(xdg);
			ASSERT_EQ(0, chmod(xdg.c_str(), 0777));
			dataHome = xdg;
			break;
		case Foreign::kDataHomeTooLong:
			fs::create_directories(xdg);
			ASSERT_EQ(0, chown(xdg.c_str(), 65534, 65534));
			dataHome = xdg;
			while (dataHome->size() <= PATH_MAX)
				*dataHome += "/deeper";
			break;
	}

	Launch launch;
	launch.program = app + "/morvax";
	launch.folder = "/";
	launch.asNobody = true;
	launch.environment = {{"HOME", home}, {"XDG_DATA_HOME", dataHome}};
	launch.args = {"write", "900", "800"};
	ChildProcess::Result write = RunToEnd(launch);
	ASSERT_EQ(write.status, 0) << write.err;
	EXPECT_EQ("900 800 " + Canonical(app) + "\n", write.out);
	if (c.refused) {
		// One line, naming the folder, however many times the game tried.
		EXPECT_TRUE(std::regex_match(write.err,
			std::regex("morvax: the score folder '[^\n]*/morvax' is a link or another user's; the "
					   "best scores last for this run\n")))
			<< write.err;
	} else {
		EXPECT_EQ("", write.err);
	}

	EXPECT_EQ("12 34", ReadWholeFile(app + "/Scores.txt"));
	if (c.expectedFile != nullptr) {
		EXPECT_EQ("900 800", ReadWholeFile(root.Path() + c.expectedFile));
	}
	for (const std::string& folder : {share + "/morvax", root / "theirs", xdg + "/morvax"}) {
		if (c.expectedFile == nullptr || folder + "/Scores.txt" != root.Path() + c.expectedFile) {
			EXPECT_FALSE(fs::exists(folder + "/Scores.txt")) << folder;
		}
	}
	struct stat status;
	ASSERT_EQ(0, stat((root.Path() + c.checkedFolder).c_str(), &status));
	EXPECT_EQ(unsigned(c.modeAfter), status.st_mode & 07777) << c.checkedFolder;
	if (c.prepare == Foreign::kDataHomeTooLong) {
		EXPECT_TRUE(fs::is_empty(xdg)) << "no folder made that could not be finished";
	}

	launch.args = {"read"};
	ChildProcess::Result read = RunToEnd(launch);
	ASSERT_EQ(read.status, 0) << read.err;
	EXPECT_EQ(std::string(c.afterRestart) + " " + Canonical(app) + "\n", read.out);
}

INSTANTIATE_TEST_SUITE_P(Folders, PlayerFolderTest,
	::testing::Values(ForeignCase{"OthersOpenFolder", Foreign::kOthersOpenFolder, nullptr,
						  "/home/.local/share/morvax", 0777, true, "12 34"},
		ForeignCase{"LinkToOthersFolder", Foreign::kLinkToOthersFolder, nullptr, "/theirs", 0777,
			true, "12 34"},
		ForeignCase{"OwnOpenFolder", Foreign::kOwnOpenFolder,
			"/home/.local/share/morvax/Scores.txt", "/home/.local/share/morvax", 0700, false,
			"900 800"},
		ForeignCase{"OthersDataHome", Foreign::kOthersDataHome, nullptr, "/xdg/morvax", 0777, true,
			"12 34"},
		ForeignCase{"OthersDataHomeNoFolderYet", Foreign::kOthersDataHomeNoFolder,
			"/xdg/morvax/Scores.txt", "/xdg/morvax", 0700, false, "900 800"},
		ForeignCase{
			"DataHomeTooLong", Foreign::kDataHomeTooLong, nullptr, "/xdg", 0755, false, "12 34"}),
	[](const ::testing::TestParamInfo<ForeignCase>& item) { return item.param.name; });

// Who runs it and where the program lies against where its scores go: beside the program in
// a build tree or an install of the player's own, in the player's own folder (root's too)
// for a program built for a system-wide install, or found in the system folder its build
// was configured to install it in; the program's folder is left as it was.
enum class Runner {
	kRoot,
	kPlayer
};
enum class Place {
	kBuildTree,  // a folder of the runner's own, the program built as a build tree has it
	kOwnInstall,  // games/ in the runner's home, installed there by the runner
	kSystemInstall,  // a folder of root's, the program built for a system-wide install
	kConfiguredFolder,  // a folder of root's that the build was configured to install in
	kNotConfiguredFolder,  // a folder of root's, another one configured to install in
};

struct InstallCase {
	const char* name;
	Runner runner;
	Place place;
	bool rootsFileBeside;  // root's old Scores.txt ("500 600") lies beside the program
	const char* firstRead;  // what the first start reads
	bool beside;  // the pair lands beside the program (else in the runner's own folder)
};

void PrintTo(const InstallCase& c, std::ostream* os)
{
	*os << c.name;
}

class InstallKindTest : public ::testing::TestWithParam<InstallCase> {};

TEST_P(InstallKindTest, ScoresGoWhereTheInstallSays)
{
	const InstallCase& c = GetParam();
	const bool player = c.runner == Runner::kPlayer;
	if (geteuid() != 0 || (player && access("/usr/bin/setpriv", X_OK) != 0))
		GTEST_SKIP() << "needs root, and setpriv to run as a player";

	TempFolder root("morvax-install");
	ASSERT_EQ(0, chmod(root.Path().c_str(), 0755));
	const std::string home = root / "home";
	fs::create_directories(home);
	const uid_t owner = player ? 65534 : 0;
	ASSERT_EQ(0, chown(home.c_str(), owner, owner));
	const std::string app = c.place == Place::kOwnInstall ? home + "/games" : root / "app";
	fs::create_directories(app);
	const bool rootsFolder = c.place != Place::kBuildTree && c.place != Place::kOwnInstall;
	if (!rootsFolder) {
		ASSERT_EQ(0, chown(app.c_str(), owner, owner));
	}
	CopyProbe(app + "/morvax");
	if (c.rootsFileBeside)
		WriteWholeFile(app + "/Scores.txt", "500 600");
	auto listing = [&app] {
		std::vector<std::string> names;
		for (const fs::directory_entry& entry : fs::directory_iterator(app))
			names.push_back(entry.path().filename().string() + " "
				+ std::to_string(fs::file_size(entry.path())));
		std::sort(names.begin(), names.end());
		return names;
	};
	const std::vector<std::string> before = listing();

	Launch launch;
	launch.program = app + "/morvax";
	launch.folder = "/";
	launch.asNobody = player;
	launch.environment = {{"HOME", home}, {"XDG_DATA_HOME", std::nullopt}};
	std::vector<std::string> system;
	if (c.place == Place::kSystemInstall)
		system = {"--system-install"};
	if (c.place == Place::kConfiguredFolder)
		system = {"--installed-in", app};
	if (c.place == Place::kNotConfiguredFolder)
		system = {"--installed-in", root / "elsewhere"};
	fs::create_directories(root / "elsewhere");
	auto run = [&](std::vector<std::string> args) {
		launch.args = system;
		launch.args.insert(launch.args.end(), args.begin(), args.end());
		ChildProcess::Result result = RunToEnd(launch);
		EXPECT_EQ(0, result.status) << result.err;
		EXPECT_EQ("", result.err);
		return result.out;
	};

	EXPECT_EQ(std::string(c.firstRead) + " " + Canonical(app) + "\n", run({"read"}));
	EXPECT_EQ("900 800 " + Canonical(app) + "\n", run({"write", "900", "800"}));
	EXPECT_EQ("900 800 " + Canonical(app) + "\n", run({"read"}));

	const std::string own = home + "/.local/share/morvax/Scores.txt";
	if (c.beside) {
		EXPECT_EQ("900 800", ReadWholeFile(app + "/Scores.txt"));
		EXPECT_FALSE(fs::exists(own));
	} else {
		EXPECT_EQ(before, listing()) << "the program's folder is left as it was";
		EXPECT_EQ("900 800", ReadWholeFile(own));
		struct stat status;
		ASSERT_EQ(0, stat(fs::path(own).parent_path().c_str(), &status));
		EXPECT_EQ(owner, status.st_uid);
	}
}

INSTANTIATE_TEST_SUITE_P(Installs, InstallKindTest,
	::testing::Values(
		InstallCase{"RootBuildTree", Runner::kRoot, Place::kBuildTree, false, "0 0", true},
		InstallCase{"PlayerBuildTree", Runner::kPlayer, Place::kBuildTree, false, "0 0", true},
		InstallCase{"RootOwnInstall", Runner::kRoot, Place::kOwnInstall, false, "0 0", true},
		InstallCase{"PlayerOwnInstall", Runner::kPlayer, Place::kOwnInstall, false, "0 0", true},
		InstallCase{"RootSystemInstall", Runner::kRoot, Place::kSystemInstall, false, "0 0", false},
		InstallCase{
			"PlayerSystemInstall", Runner::kPlayer, Place::kSystemInstall, false, "0 0", false},
		// What root left beside the program before is root's to start from, no one else's.
		InstallCase{"RootSystemInstallOldFileBeside", Runner::kRoot, Place::kSystemInstall, true,
			"500 600", false},
		InstallCase{"PlayerSystemInstallRootsFileBeside", Runner::kPlayer, Place::kSystemInstall,
			true, "0 0", false},
		// cmake --install into the configured system folder, then played by root; an install
		// elsewhere (cmake --install --prefix) is as the folder's owner may write it.
		InstallCase{"RootConfiguredInstallFolder", Runner::kRoot, Place::kConfiguredFolder, false,
			"0 0", false},
		InstallCase{"PlayerConfiguredInstallFolder", Runner::kPlayer, Place::kConfiguredFolder,
			false, "0 0", false},
		InstallCase{"RootOtherThanConfiguredFolder", Runner::kRoot, Place::kNotConfiguredFolder,
			false, "0 0", true}),
	[](const ::testing::TestParamInfo<InstallCase>& item) { return item.param.name; });

}  // namespace
