// Score files a player can end up with, and a disk that fills up: the game starts and plays
// whatever it finds, a new best score lives on in memory, and nothing the player had is
// broken or lost on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "HeadlessGame.h"
#include "MorvaxView.h"
#include "ProbeRun.h"
#include "TempFolder.h"
#include "WholeFile.h"

namespace {

namespace fs = std::filesystem;

// What lies at "Scores.txt", without following it.
std::string Describe(const std::string& path)
{
	std::error_code error;
	fs::file_status status = fs::symlink_status(path, error);
	switch (status.type()) {
		case fs::file_type::not_found: return "nothing";
		case fs::file_type::directory: return "folder";
		case fs::file_type::fifo: return "pipe";
		case fs::file_type::symlink: return "link to " + fs::read_symlink(path, error).string();
		case fs::file_type::regular: return "file \"" + ReadWholeFile(path).value_or("") + "\"";
		default: return "other";
	}
}

struct OddEntry {
	const char* name;
	std::function<void(const TempFolder&)> make;
	// Whether a new best score outlives the game; otherwise the entry stays as it was.
	bool kept;
};

void PrintTo(const OddEntry& entry, std::ostream* os)
{
	*os << entry.name;
}

class OddEntryTest : public ::testing::TestWithParam<OddEntry> {};

TEST_P(OddEntryTest, GameStartsAndPlaysAndBreaksNothing)
{
	TempFolder folder("morvax-oddentry");
	GetParam().make(folder);
	std::string path = folder / "Scores.txt";
	std::string before = Describe(path);
	std::error_code error;
	std::string inside =
		fs::is_directory(path, error) ? ReadWholeFile(path + "/keep").value_or("") : "";

	uint32 best = 0;
	{
		HeadlessGame game(GameSetup::NamedAt(folder / "morvax"));
		ASSERT_TRUE(game.IsShown());
		EXPECT_EQ(game.Now().puzzleHigh, 0u);
		EXPECT_EQ(game.Now().actionHigh, 0u);
		game.Command('GMpz');
		ASSERT_TRUE(game.PlayAnyMove());
		game.Driver().PressKey(game.Window(), "\x1b");
		GameState state = game.Now();
		ASSERT_EQ(state.mode, MODE_NONE);
		best = state.puzzleHigh;
		EXPECT_GT(best, 0u) << "the new best score is not even held in memory";
		ASSERT_TRUE(game.Quit());
	}

	HeadlessGame again(GameSetup::NamedAt(folder / "morvax"));
	ASSERT_TRUE(again.IsShown());
	if (GetParam().kept) {
		EXPECT_EQ(again.Now().puzzleHigh, best) << "now " << Describe(path);
		EXPECT_EQ(again.Now().actionHigh, 0u);
	} else {
		EXPECT_EQ(Describe(path), before);
		EXPECT_EQ(again.Now().puzzleHigh, 0u);
		if (!inside.empty()) {
			// The folder keeps what the player had in it.
			EXPECT_EQ(ReadWholeFile(path + "/keep").value_or(""), inside);
			EXPECT_EQ(FolderEntries(path), std::vector<std::string>{"keep"});
		}
	}
	// Nothing half written is left lying about.
	for (const std::string& name : FolderEntries(folder.Path()))
		EXPECT_TRUE(name == "Scores.txt" || name == "elsewhere.txt") << name;
}

INSTANTIATE_TEST_SUITE_P(Entries, OddEntryTest,
	::testing::Values(OddEntry{"Folder",
						  [](const TempFolder& f) {
							  fs::create_directory(f / "Scores.txt");
							  WriteWholeFile(f / "Scores.txt/keep", "what the player keeps here");
						  },
						  false},
		OddEntry{"NamedPipe",
			[](const TempFolder& f) { ASSERT_EQ(mkfifo((f / "Scores.txt").c_str(), 0644), 0); },
			false},
		OddEntry{"LinkToItself",
			[](const TempFolder& f) { fs::create_symlink("Scores.txt", f / "Scores.txt"); }, false},
		OddEntry{"DanglingLinkIntoAMissingFolder",
			[](const TempFolder& f) {
				fs::create_symlink(f / "missing/Scores.txt", f / "Scores.txt");
			},
			true},
		OddEntry{"DanglingLinkBesideIt",
			[](const TempFolder& f) { fs::create_symlink("elsewhere.txt", f / "Scores.txt"); },
			true}),
	[](const ::testing::TestParamInfo<OddEntry>& item) { return item.param.name; });

// A file that is there but could not be read (no permission, one the player may write but
// not read, an I/O error on the read) gives no numbers, and is never replaced: not by a new
// best score, which lives on in memory, nor by the reset command.
struct Unreadable {
	const char* name;
	int mode;
	bool readError;  // every read of the file fails with EIO
};

void PrintTo(const Unreadable& c, std::ostream* os)
{
	*os << c.name;
}

class UnreadableFileTest : public ::testing::TestWithParam<Unreadable> {};

// The part of a report line that says what the game holds.
std::string Held(const std::string& line)
{
	return line.substr(0, line.find(" | "));
}

TEST_P(UnreadableFileTest, ReadsNothingWritesNothingKeepsTheFile)
{
	const Unreadable& c = GetParam();
	// Permissions do not hold for root: the game then runs as nobody.
	bool asNobody = geteuid() == 0 && !c.readError;
	if (asNobody && access("/usr/bin/setpriv", X_OK) != 0)
		GTEST_SKIP() << "root without setpriv: an unreadable file cannot be made";
	if (c.readError && !CanInjectFaults())
		GTEST_SKIP() << "no system-call tracer to inject a read error";
	TempFolder folder("morvax-unreadable");
	const std::string old = "5000 7000";
	std::string path = folder / "Scores.txt";
	WriteWholeFile(path, old);
	ASSERT_EQ(chmod(path.c_str(), (mode_t)c.mode), 0);
	ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);

	ProbeOptions options = AsNobody(asNobody);
	if (c.readError) {
		options.fault = {"-e", "trace=read", "-e", "inject=read:error=EIO"};
		options.faultPath = path;
	}
	ChildProcess::Result result = RunProbe(folder, {"win", "reset"}, options);
	ASSERT_EQ(result.status, 0) << result.err;
	auto [start, win, reset] = ReadSteps(result.out);
	EXPECT_EQ(Held(start), "start 0 0");
	EXPECT_EQ(win.rfind("win ", 0), 0u) << win;
	EXPECT_NE(Held(win), "win 0 0") << "the new best is not held in memory";
	EXPECT_EQ(Held(reset), "reset 0 0");

	chmod(path.c_str(), 0600);
	EXPECT_EQ(ReadWholeFile(path).value_or(""), old) << "the file was replaced";
	EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"Scores.txt", "morvax"}));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFileTest,
	::testing::Values(Unreadable{"NoPermissionAtAll", 0, false},
		Unreadable{"WriteOnly", 0222, false}, Unreadable{"ReadError", 0644, true}),
	[](const ::testing::TestParamInfo<Unreadable>& item) { return item.param.name; });

// A disk that fills up while the file is written: a write that does not fit fails part way
// and leaves the old content whole, one that fits still goes through.
struct FullDisk {
	const char* old;
	int room;  // bytes a file may take
	const char* afterWin;
	const char* afterReset;
};

void PrintTo(const FullDisk& c, std::ostream* os)
{
	*os << "\"" << c.old << "\" with room for " << c.room;
}

class FullDiskTest : public ::testing::TestWithParam<FullDisk> {};

TEST_P(FullDiskTest, OldContentStaysWholeAndTheBestLivesInMemory)
{
	const FullDisk& c = GetParam();
	TempFolder folder("morvax-fulldisk");
	WriteWholeFile(folder / "Scores.txt", c.old);

	ChildProcess::Result result =
		RunProbe(folder, {"--file-size-limit", std::to_string(c.room), "win", "reset"});
	ASSERT_EQ(result.status, 0) << result.err;
	auto [start, win, reset] = ReadSteps(result.out);
	std::string old = c.old;
	EXPECT_EQ(start, "start " + old + " | " + old);
	std::string held = win.substr(0, win.find(" | "));
	EXPECT_NE(held, "win " + old) << "the new best is not held in memory: " << win;
	EXPECT_EQ(win.substr(win.find(" | ") + 3), c.afterWin) << win;
	EXPECT_EQ(reset, std::string("reset 0 0 | ") + c.afterReset);

	EXPECT_EQ(ReadWholeFile(folder / "Scores.txt").value_or(""), c.afterReset);
	EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"Scores.txt", "morvax"}))
		<< "a part-written file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Room, FullDiskTest,
	::testing::Values(FullDisk{"5 7", 0, "5 7", "5 7"}, FullDisk{"5 7", 2, "5 7", "5 7"},
		FullDisk{"4 4294967295", 5, "4 4294967295", "0 0"}),
	[](const ::testing::TestParamInfo<FullDisk>& item) {
		return "Room" + std::to_string(item.param.room) + "For"
			+ std::to_string(strlen(item.param.old));
	});

// A folder the player may not add files to, holding a score file the player may write (a
// game installed for several users): the file can only be rewritten in place, and a disk
// that fills up half way must not leave a mix of the old pair and the new one.
TEST(FullDiskTest, FileRewrittenInPlaceStaysWhole)
{
	bool asNobody = geteuid() == 0;
	if (asNobody && access("/usr/bin/setpriv", X_OK) != 0)
		GTEST_SKIP() << "root without setpriv: a folder closed to new files cannot be made";
	TempFolder folder("morvax-inplace");
	const std::string old = "5 4294967295";
	WriteWholeFile(folder / "Scores.txt", old);
	ASSERT_EQ(chmod((folder / "Scores.txt").c_str(), 0666), 0);
	PlaceProbe(folder);
	ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);

	// Room for five bytes: the new pair, at least "8 4294967295", does not fit.
	ChildProcess::Result result =
		RunProbe(folder, {"--file-size-limit", "5", "win"}, AsNobody(asNobody));
	chmod(folder.Path().c_str(), 0755);
	ASSERT_EQ(result.status, 0) << result.err;
	std::string content = ReadWholeFile(folder / "Scores.txt").value_or("");
	EXPECT_EQ(content, old) << "the old pair is cut into by the new one";
}

}  // namespace
