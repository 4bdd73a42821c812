// The score file among other users' files, other instances and killed writers: a link planted
// by someone else leads nowhere, a rewrite in place never shows a pair that was not written,
// a better score written by another instance is kept, a killed writer's temporary file goes
// at the next write, and a huge file is not read to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HeadlessGame.h"
#include "MorvaxView.h"
#include "MorvaxWindow.h"
#include "ProbeRun.h"
#include "TempFolder.h"
#include "WholeFile.h"

namespace {

namespace fs = std::filesystem;

const uid_t kRoot = 0;
const uid_t kNobody = 65534;

bool CanRunAsNobody()
{
	return geteuid() == kRoot && access("/usr/bin/setpriv", X_OK) == 0;
}

// "PUZZLE ACTION" of a report line's held part ("win 8 0 | ..." gives "8 0").
std::string HeldPair(const std::string& line)
{
	std::string held = line.substr(0, line.find(" | "));
	return held.substr(held.find(' ') + 1);
}

// What the file at path holds, or "<none>".
std::string Content(const std::string& path)
{
	return ReadWholeFile(path).value_or("<none>");
}

// A link named "Scores.txt" is followed only when the link and the file it leads to belong to
// the user the game runs as; otherwise the file it leads to is neither read nor written, and
// the new best lives on in memory. The file there may be written by anyone, so only its owner
// decides. Run as root (whose rights reach every file) and as another user.
struct LinkCase {
	const char* name;
	bool asNobody;  // the game runs as nobody, else as root
	bool linkOurs;  // the link belongs to the user the game runs as
	bool targetOurs;  // so does the file it leads to
	bool followed;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
	*os << c.name;
}

class LinkOwnerTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkOwnerTest, FollowsOnlyALinkToAFileBothOfTheRunningUser)
{
	const LinkCase& c = GetParam();
	if (!CanRunAsNobody())
		GTEST_SKIP() << "files of two users need root and setpriv";
	uid_t self = c.asNobody ? kNobody : kRoot;
	uid_t other = c.asNobody ? kRoot : kNobody;

	TempFolder folder("morvax-links");
	ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
	std::string victim = folder / "victim";
	fs::create_directory(victim);
	ASSERT_EQ(chmod(victim.c_str(), 0777), 0);
	std::string target = victim + "/notes.txt";
	const std::string old = "1 0";
	WriteWholeFile(target, old);
	ASSERT_EQ(chmod(target.c_str(), 0666), 0);
	uid_t targetOwner = c.targetOurs ? self : other;
	ASSERT_EQ(chown(target.c_str(), targetOwner, targetOwner), 0);
	std::string link = folder / "Scores.txt";
	fs::create_symlink(target, link);
	uid_t linkOwner = c.linkOurs ? self : other;
	ASSERT_EQ(lchown(link.c_str(), linkOwner, linkOwner), 0);

	ChildProcess::Result result = RunProbe(folder, {"win"}, AsNobody(c.asNobody));
	ASSERT_EQ(result.status, 0) << result.err;
	ProbeSteps steps = ReadSteps(result.out);
	std::string won = HeldPair(steps.win);
	EXPECT_NE(won, "0 0") << "the new best is not even held in memory";

	EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link was replaced";
	struct stat status;
	ASSERT_EQ(lstat(target.c_str(), &status), 0);
	EXPECT_TRUE(S_ISREG(status.st_mode));
	if (c.followed) {
		EXPECT_EQ(HeldPair(steps.start), old);
		EXPECT_EQ(Content(target), won);
	} else {
		EXPECT_EQ(HeldPair(steps.start), "0 0") << "a file not ours was read through the link";
		EXPECT_EQ(Content(target), old) << "a file not ours was written through the link";
		EXPECT_EQ(status.st_uid, targetOwner);
		EXPECT_EQ(status.st_mode & 07777, 0666u);
	}
	EXPECT_EQ(FolderEntries(victim), std::vector<std::string>{"notes.txt"});
	EXPECT_EQ(
		FolderEntries(folder.Path()), (std::vector<std::string>{"Scores.txt", "morvax", "victim"}));
}

INSTANTIATE_TEST_SUITE_P(Owners, LinkOwnerTest,
	::testing::Values(LinkCase{"RootFollowsItsOwnLinkToItsOwnFile", false, true, true, true},
		LinkCase{"RootRefusesAnotherUsersLink", false, false, true, false},
		LinkCase{"RootRefusesItsLinkToAnotherUsersFile", false, true, false, false},
		LinkCase{"UserFollowsItsOwnLinkToItsOwnFile", true, true, true, true},
		LinkCase{"UserRefusesRootsLink", true, false, true, false},
		LinkCase{"UserRefusesItsLinkToRootsFile", true, true, false, false}),
	[](const ::testing::TestParamInfo<LinkCase>& item) { return item.param.name; });

// A folder closed to new files holding a file the player may write: the file is rewritten in
// place. The game is killed as it enters each system call of the rewrite; whatever instant it
// dies at, the next start reads the old pair or the new one, never a mix of the two.
struct InPlaceCase {
	const char* name;
	const char* old;
	const char* step;  // "reset" (the new pair is "0 0") or "win" (a larger puzzle best)
	const char* killAt;  // strace's words for the kill, empty for none
};

void PrintTo(const InPlaceCase& c, std::ostream* os)
{
	*os << c.name;
}

class InPlaceRewriteTest : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceRewriteTest, EveryInstantShowsOneWholePair)
{
	const InPlaceCase& c = GetParam();
	bool asNobody = geteuid() == kRoot;
	if (asNobody && !CanRunAsNobody())
		GTEST_SKIP() << "root without setpriv: a folder closed to new files cannot be made";
	bool kill = c.killAt[0] != '\0';
	if (kill && !CanInjectFaults())
		GTEST_SKIP() << "no system-call tracer to kill the game at a chosen call";

	TempFolder folder("morvax-inplace");
	std::string path = folder / "Scores.txt";
	WriteWholeFile(path, c.old);
	ASSERT_EQ(chmod(path.c_str(), 0666), 0);
	PlaceProbe(folder);
	ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);

	ProbeOptions options = AsNobody(asNobody);
	if (kill) {
		options.fault = {"-e", std::string("inject=") + c.killAt};
		options.faultPath = path;
	}
	ChildProcess::Result result = RunProbe(folder, {c.step}, options);
	ASSERT_TRUE(result.status == 0 || (kill && result.status == 128 + SIGKILL))
		<< result.status.value_or(-1) << " " << result.err;
	std::string rawContent = Content(path);

	// What the next start makes of it.
	ChildProcess::Result again = RunProbe(folder, {}, AsNobody(asNobody));
	chmod(folder.Path().c_str(), 0755);
	ASSERT_EQ(again.status, 0) << again.err;
	std::string reading = HeldPair(ReadSteps(again.out).start);

	std::string old = c.old;
	std::smatch numbers;
	std::regex pair("(\\d+) (\\d+)");
	std::string oldReading;
	if (std::regex_search(old, numbers, pair))
		oldReading = numbers[1].str() + " " + numbers[2].str();
	bool isOld = reading == oldReading;
	bool isNew;
	if (std::string(c.step) == "reset") {
		isNew = reading == "0 0";
	} else {
		// A win raises the puzzle best and keeps the action best.
		std::regex_match(reading, numbers, pair);
		std::smatch oldNumbers;
		std::regex_match(oldReading, oldNumbers, pair);
		isNew = numbers.size() == 3 && oldNumbers.size() == 3
			&& std::stoull(numbers[1]) > std::stoull(oldNumbers[1]) && numbers[2] == oldNumbers[2];
	}
	EXPECT_TRUE(isOld || isNew) << "read as \"" << reading << "\" from \"" << rawContent << "\"";
	if (!kill || result.status == 0) {
		EXPECT_TRUE(isNew) << "the rewrite did not happen: \"" << rawContent << "\"";
	}
	EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"Scores.txt", "morvax"}));
}

INSTANTIATE_TEST_SUITE_P(Kills, InPlaceRewriteTest,
	::testing::Values(InPlaceCase{"ShorterPair", "123456 7890", "reset", ""},
		InPlaceCase{"ShorterPairKilledAtTheFirstWrite", "123456 7890", "reset",
			"pwrite64,write:signal=KILL:when=1"},
		InPlaceCase{"ShorterPairKilledAtTheSecondWrite", "123456 7890", "reset",
			"pwrite64,write:signal=KILL:when=2"},
		InPlaceCase{
			"ShorterPairKilledAtTheCut", "123456 7890", "reset", "ftruncate:signal=KILL:when=1"},
		InPlaceCase{"ShorterPairKilledAtTheFlush", "123456 7890", "reset",
			"fsync,fdatasync:signal=KILL:when=1"},
		InPlaceCase{"ShorterPairKilledAtTheSecondFlush", "123456 7890", "reset",
			"fsync,fdatasync:signal=KILL:when=2"},
		InPlaceCase{"PairWithNotesAfterIt", "5 7 and notes\n", "reset", ""},
		InPlaceCase{"LongerPair", "1 0", "win", ""},
		InPlaceCase{"LongerPairKilledAtTheRoom", "1 0", "win", "fallocate:signal=KILL:when=1"},
		InPlaceCase{
			"LongerPairKilledAtTheWrite", "1 0", "win", "pwrite64,write:signal=KILL:when=1"},
		InPlaceCase{
			"LongerPairKilledAtTheFlush", "1 0", "win", "fsync,fdatasync:signal=KILL:when=1"}),
	[](const ::testing::TestParamInfo<InPlaceCase>& item) { return item.param.name; });

// Another instance (on another display, say) writes a better score after this one started:
// when this one writes a new best, each mode keeps the larger of the two values, on disk and
// in what the title screen shows. Only the reset command lowers them.
struct RivalCase {
	const char* name;
	const char* rival;  // what the other instance left in the file; null: it removed the file
	uint32 rivalPuzzle;
	uint32 rivalAction;
};

void PrintTo(const RivalCase& c, std::ostream* os)
{
	*os << c.name;
}

class OtherInstanceTest : public ::testing::TestWithParam<RivalCase> {};

TEST_P(OtherInstanceTest, NewBestKeepsTheLargerScoreOfEachMode)
{
	const RivalCase& c = GetParam();
	TempFolder folder("morvax-rival");
	std::string path = folder / "Scores.txt";
	WriteWholeFile(path, "0 0");

	HeadlessGame game(GameSetup::NamedAt(folder / "morvax"));
	ASSERT_TRUE(game.IsShown());
	ASSERT_EQ(game.Now().puzzleHigh, 0u);
	if (c.rival != nullptr)
		WriteWholeFile(path, c.rival);
	else
		fs::remove(path);

	game.Command(MSG_NEW_PUZZLE);
	ASSERT_TRUE(game.PlayAnyMove());
	game.Driver().PressKey(game.Window(), "\x1b");
	GameState state = game.Now();
	ASSERT_EQ(state.mode, MODE_NONE);
	uint32 score = (uint32)state.score;
	ASSERT_GT(score, 0u);
	std::string expected =
		std::to_string(std::max(score, c.rivalPuzzle)) + " " + std::to_string(c.rivalAction);
	EXPECT_EQ(Content(path), expected);
	EXPECT_EQ(std::to_string(state.puzzleHigh) + " " + std::to_string(state.actionHigh), expected)
		<< "the title screen shows other values than the file";

	ASSERT_TRUE(game.ResetScores());
	EXPECT_EQ(Content(path), "0 0");
	EXPECT_EQ(game.Now().puzzleHigh, 0u);
	ASSERT_TRUE(game.Quit());
}

INSTANTIATE_TEST_SUITE_P(Rivals, OtherInstanceTest,
	::testing::Values(RivalCase{"HigherPuzzleBest", "1000000 0", 1000000, 0},
		RivalCase{"HigherActionBestOnly", "1 77", 1, 77},
		RivalCase{"BothHigher", "4294967295 4294967295", 4294967295u, 4294967295u},
		RivalCase{"FileRemoved", nullptr, 0, 0}),
	[](const ::testing::TestParamInfo<RivalCase>& item) { return item.param.name; });

// Entries beside the score file that look like a writer's temporary file: only those of the
// running user that no live writer holds and that are old enough go at the next write.
struct Leftover {
	const char* name;
	// Makes the entry at path; may hand back a descriptor to keep open while the game runs.
	std::function<int(const std::string& path)> make;
	bool removed;
};

void MakeOld(const std::string& path)
{
	struct timespec times[2];
	clock_gettime(CLOCK_REALTIME, &times[0]);
	times[0].tv_sec -= 3600;
	times[1] = times[0];
	utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

int MakeTemporary(const std::string& path, bool old)
{
	WriteWholeFile(path, "12");
	if (old)
		MakeOld(path);
	return -1;
}

const Leftover kLeftovers[] = {
	{".Scores.txt.k1lL3d", [](const std::string& p) { return MakeTemporary(p, true); }, true},
	{".Scores.txt.Fresh1", [](const std::string& p) { return MakeTemporary(p, false); }, false},
	{".Scores.txt.Held01",
		[](const std::string& p) {
			MakeTemporary(p, true);
			// A writer at work holds its file locked.
			int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
			flock(fd, LOCK_EX);
			return fd;
		},
		false},
	{".Scores.txt.Other1",
		[](const std::string& p) {
			MakeTemporary(p, true);
			if (geteuid() == kRoot)
				chown(p.c_str(), kNobody, kNobody);
			else
				unlink(p.c_str());  // not makeable: nothing to check
			return -1;
		},
		false},
	{".Scores.txt.Link01",
		[](const std::string& p) {
			fs::create_symlink("keep.txt", p);
			MakeOld(p);
			return -1;
		},
		false},
	{".Scores.txt.abc", [](const std::string& p) { return MakeTemporary(p, true); }, false},
	{".Scores.txt.abc-ef", [](const std::string& p) { return MakeTemporary(p, true); }, false},
	{".notes.txt.abcdef", [](const std::string& p) { return MakeTemporary(p, true); }, false},
	{"keep.txt",
		[](const std::string& p) {
			WriteWholeFile(p, "mine");
			MakeOld(p);
			return -1;
		},
		false},
};

TEST(LeftoverTest, OnlyStaleTemporaryFilesOfOursGoAtTheNextWrite)
{
	TempFolder folder("morvax-leftover");
	std::vector<int> held;
	for (const Leftover& entry : kLeftovers) {
		int fd = entry.make(folder / entry.name);
		if (fd >= 0)
			held.push_back(fd);
	}
	ChildProcess::Result result = RunProbe(folder, {"win"});
	for (int fd : held)
		close(fd);
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Content(folder / "Scores.txt"), HeldPair(ReadSteps(result.out).win));

	for (const Leftover& entry : kLeftovers) {
		bool there = fs::exists(fs::symlink_status(folder / entry.name));
		if (std::string(entry.name) == ".Scores.txt.Other1" && geteuid() != kRoot)
			continue;
		EXPECT_EQ(there, !entry.removed) << entry.name;
	}
	EXPECT_EQ(Content(folder / "keep.txt"), "mine");
}

// A writer killed between creating its temporary file and renaming it leaves the file; the
// next write, once that file is old enough to be nobody's work in progress, removes it.
TEST(LeftoverTest, KilledWritersFileGoesAtTheNextWrite)
{
	if (!CanInjectFaults())
		GTEST_SKIP() << "no system-call tracer to kill the game at a chosen call";
	TempFolder folder("morvax-killed");
	WriteWholeFile(folder / "Scores.txt", "0 0");
	ProbeOptions kill;
	kill.fault = {"-e", "inject=rename,renameat,renameat2:signal=KILL:when=1"};
	ChildProcess::Result killed = RunProbe(folder, {"win"}, kill);
	ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.err;
	std::vector<std::string> left = FolderEntries(folder.Path());
	ASSERT_EQ(left.size(), 3u) << "no temporary file was left";
	EXPECT_EQ(Content(folder / "Scores.txt"), "0 0");
	std::string temporary;
	for (const std::string& name : left) {
		if (name.rfind(".Scores.txt.", 0) == 0)
			temporary = name;
	}
	ASSERT_FALSE(temporary.empty()) << left[0] << " " << left[1] << " " << left[2];
	MakeOld(folder / temporary);

	ChildProcess::Result next = RunProbe(folder, {"win"});
	ASSERT_EQ(next.status, 0) << next.err;
	EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"Scores.txt", "morvax"}));
	EXPECT_EQ(Content(folder / "Scores.txt"), HeldPair(ReadSteps(next.out).win));
}

// A score file far larger than any pair: reading stops at a limit, and what lies beyond it is
// not read.
struct HugeCase {
	const char* name;
	size_t blanks;  // before the pair "5 7"
	uint32 puzzle;
	uint32 action;
};

void PrintTo(const HugeCase& c, std::ostream* os)
{
	*os << c.name;
}

class HugeFileTest : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeFileTest, ReadingStopsAtTheLimit)
{
	const HugeCase& c = GetParam();
	TempFolder folder("morvax-huge");
	WriteWholeFile(folder / "Scores.txt", std::string(c.blanks, ' ') + "5 7");
	HeadlessGame game(GameSetup::NamedAt(folder / "morvax"));
	ASSERT_TRUE(game.IsShown());
	EXPECT_EQ(game.Now().puzzleHigh, c.puzzle);
	EXPECT_EQ(game.Now().actionHigh, c.action);
	ASSERT_TRUE(game.Quit());
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeFileTest,
	::testing::Values(HugeCase{"PairEndsAtTheLimit", 65536 - 3, 5, 7},
		HugeCase{"PairBeyondTheLimit", 65536, 0, 0},
		HugeCase{"PairFarBeyondTheLimit", 64 << 20, 0, 0}),
	[](const ::testing::TestParamInfo<HugeCase>& item) { return item.param.name; });

}  // namespace
