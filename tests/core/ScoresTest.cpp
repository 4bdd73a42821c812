// Tests of the score file within one process: what is read from which content, what is
// written, with which permissions, and what odd entries named "Scores.txt" do.
#include <gtest/gtest.h>

#include "HeadlessGame.h"
#include "WholeFile.h"
#include "MorvaxView.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What a content reads as; an empty optional is a best score left unassigned.
struct ReadCase {
	const char* name;
	std::string content;
	// Empty means the read must leave the field alone: 0 right after start-up, and 111 once the
	// test has put 111 there.
	std::optional<uint32> puzzle;
	std::optional<uint32> action;
};

// GoogleTest finds this overload by argument-dependent lookup and names the case in its messages
// instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
	*os << c.name;
}

class ReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, ReadsByTheRules)
{
	const ReadCase& c = GetParam();
	HeadlessGame game(GameSetup::WithScores(c.content));
	GameState state = game.Now();
	// A value that was not assigned shows as 0 here, just like a 0 read from the file, so this
	// check alone cannot tell the two apart. The second read below can.
	EXPECT_EQ(c.puzzle.value_or(0), state.puzzleHigh) << "on start-up";
	EXPECT_EQ(c.action.value_or(0), state.actionHigh) << "on start-up";

	// Read again over other values: what is not assigned keeps them.
	game.OnWindow([&] {
		// 111 and 222 appear in no case's content and differ from each other, so a kept value
		// cannot pass for a parsed one, nor one field for the other.
		game.View()->fPuzzleHigh = 111;
		game.View()->fActionHigh = 222;
		game.View()->ReadScores();
	});
	state = game.Now();
	EXPECT_EQ(c.puzzle.value_or(111), state.puzzleHigh);
	EXPECT_EQ(c.action.value_or(222), state.actionHigh);
}

// The second number counts only after a valid first one. 4294967296 is one past the uint32 range,
// so "4294967296 5" assigns neither, while "7 99999999999999999999999" still assigns the 7. In
// "512x 97" the 512 stands, but the x stops the second read before it gets to 97.
INSTANTIATE_TEST_SUITE_P(Contents, ReadTest,
	::testing::Values(ReadCase{"AsWritten", "512 97", 512, 97},
		ReadCase{"SeparateLines", "512\n97", 512, 97},
		ReadCase{"LeadingBlanks", "  \t 512 \n\t 97", 512, 97},
		ReadCase{"TrailingLineEnd", "512 97\n", 512, 97},
		ReadCase{"CarriageReturns", "512\r\n97\r\n", 512, 97},
		ReadCase{"OneNumber", "512", 512, std::nullopt},
		ReadCase{"OneNumberAndBlanks", "512 \n", 512, std::nullopt},
		ReadCase{"Empty", "", std::nullopt, std::nullopt},
		ReadCase{"OnlyBlanks", " \n ", std::nullopt, std::nullopt},
		ReadCase{"LetterFirst", "a512 97", std::nullopt, std::nullopt},
		ReadCase{"LetterSecond", "512 x97", 512, std::nullopt},
		ReadCase{"TextAfter", "512 97 and more 3", 512, 97},
		ReadCase{"DigitsRunIntoText", "512x 97", 512, std::nullopt},
		ReadCase{"Largest", "4294967295 4294967295", 4294967295u, 4294967295u},
		ReadCase{"LeadingZeros", "007 0000000000000000042", 7, 42},
		ReadCase{"BeyondTheRange", "4294967296 5", std::nullopt, std::nullopt},
		ReadCase{"FarBeyondTheRange", "7 99999999999999999999999", 7, std::nullopt},
		ReadCase{"Minus", "-5 7", std::nullopt, std::nullopt},
		ReadCase{"Plus", "+5 7", std::nullopt, std::nullopt},
		ReadCase{"MinusSecond", "5 -7", 5, std::nullopt}, ReadCase{"Zeros", "0 0", 0, 0}),
	[](const ::testing::TestParamInfo<ReadCase>& item) { return item.param.name; });

// Writes as the reset command does, which puts exactly these values on disk.
std::string Write(const HeadlessGame& game, uint32 puzzle, uint32 action, bool reset = true)
{
	game.OnWindow([&] {
		// The values go in through the fields because WriteScores takes only the reset flag. They
		// replace whatever the start-up read left there.
		game.View()->fPuzzleHigh = puzzle;
		game.View()->fActionHigh = action;
		game.View()->WriteScores(reset);
	});
	return game.ScoreFile().value_or("(no file)");
}

TEST(WriteTest, BothValuesExactlyAndNothingElse)
{
	// Both numbers on disk are larger than the 512 and 97 written first, so this works only
	// because Write resets by default; a merging write would keep the old ones. The tail would
	// show up if the file were not cut to the new length.
	HeadlessGame game(GameSetup::WithScores("123456789 987654321 and a tail\n"));
	EXPECT_EQ("512 97", Write(game, 512, 97));
	EXPECT_EQ("4294967295 4294967295", Write(game, 4294967295u, 4294967295u));
	// A shorter content leaves no trace of the longer one; a reset is three bytes.
	EXPECT_EQ("0 0", Write(game, 0, 0));
	EXPECT_EQ(3u, fs::file_size(game.ScorePath()));
	EXPECT_EQ((std::vector<std::string>{"Scores.txt"}), FolderEntries(game.Folder()))
		<< "no temporary file is left behind";
}

// A new best score is written over what the file holds now, which another instance may have
// raised since this one started: per mode the larger value is kept, on disk and in memory.
// Only the reset command lowers a value.
struct MergeCase {
	const char* name;
	// The file's content before the game starts. Empty stands for no file at all, not for a file
	// of zero bytes.
	std::string before;
	uint32 puzzle;
	uint32 action;
	bool reset;
	// Expected of the file and, in the same "puzzle action" form, of the two values in memory.
	std::string after;
};

void PrintTo(const MergeCase& c, std::ostream* os)
{
	*os << c.name;
}

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, KeepsTheLargerOfEachMode)
{
	const MergeCase& c = GetParam();
	HeadlessGame game(GameSetup::WithScores(
		c.before.empty() ? std::nullopt : std::optional<std::string>(c.before)));
	// Start-up has read the old content, but Write then puts lower values over it in memory. In
	// "HigherOnDiskKept" the field holds 8 when the write begins, so the expected 1178 has to come
	// from the file.
	EXPECT_EQ(c.after, Write(game, c.puzzle, c.action, c.reset));
	GameState state = game.Now();
	EXPECT_EQ(c.after, std::to_string(state.puzzleHigh) + " " + std::to_string(state.actionHigh))
		<< "memory and file disagree";
}

// A number missing on disk sets no lower bound: "5000" against 8 and 9 gives "5000 9", and the
// text "nothing" gives "8 9".
INSTANTIATE_TEST_SUITE_P(Writes, MergeTest,
	::testing::Values(MergeCase{"HigherOnDiskKept", "1178 0", 8, 0, false, "1178 0"},
		MergeCase{"EachModeOnItsOwn", "1178 5", 8, 900, false, "1178 900"},
		MergeCase{"HigherInMemoryWritten", "3 4", 30, 40, false, "30 40"},
		MergeCase{"OneNumberOnDisk", "5000", 8, 9, false, "5000 9"},
		MergeCase{"NoNumberOnDisk", "nothing", 8, 9, false, "8 9"},
		MergeCase{"NoFile", "", 8, 9, false, "8 9"},
		MergeCase{"ResetLowers", "5000 7000", 0, 0, true, "0 0"}),
	[](const ::testing::TestParamInfo<MergeCase>& item) { return item.param.name; });

TEST(WriteTest, LargestValueReadsBackUnchanged)
{
	// Declared outside the inner block so that the copy outlives the first game, which is gone
	// before the second one starts.
	TempFolder keep("morvax-core");
	{
		HeadlessGame game;
		Write(game, 4294967295u, 7);
		fs::copy_file(game.ScorePath(), keep / "Scores.txt");
	}
	HeadlessGame again(GameSetup::WithScores(ReadWholeFile(keep / "Scores.txt")));
	GameState state = again.Now();
	EXPECT_EQ(4294967295u, state.puzzleHigh);
	EXPECT_EQ(7u, state.actionHigh);
}

TEST(WriteTest, NewFileGets0664NarrowedByTheUmask)
{
	// The umask is the process's; read it back unchanged.
	mode_t mask = umask(0);
	// The mask can be read only by setting another, so it is put back before the game creates its
	// file; otherwise the file would be made under a mask of 0.
	umask(mask);
	HeadlessGame game;
	Write(game, 1, 2);
	struct stat status;
	ASSERT_EQ(0, stat(game.ScorePath().c_str(), &status));
	// With a mask of 022 the expected bits are 0644. The 07777 strips the file type that st_mode
	// also carries.
	EXPECT_EQ(0664 & ~mask, status.st_mode & 07777);
}

TEST(WriteTest, ExistingFileKeepsItsPermissionBits)
{
	HeadlessGame game(GameSetup::WithScores("1 1"));
	std::string path = game.ScorePath();
	// Under a mask of 022 a newly made file would get 0644, so 0640 afterwards shows that the old
	// bits were carried over.
	ASSERT_EQ(0, chmod(path.c_str(), 0640));
	Write(game, 5, 6);
	struct stat status;
	ASSERT_EQ(0, stat(path.c_str(), &status));
	EXPECT_EQ(0640u, status.st_mode & 07777);
	EXPECT_EQ("5 6", ReadWholeFile(path));
}

TEST(OddEntryTest, FolderNamedLikeTheFile)
{
	HeadlessGame game;
	// Made after start-up, so the zeros expected below are the start values that the failed read
	// must leave alone.
	fs::create_directory(game.ScorePath());
	game.OnWindow([&] { game.View()->ReadScores(); });
	GameState state = game.Now();
	EXPECT_EQ(0u, state.puzzleHigh);
	EXPECT_EQ(0u, state.actionHigh);
	// The returned content is of no interest here; what counts is that the folder survives and
	// that nothing is left beside it.
	Write(game, 9, 9);
	EXPECT_TRUE(fs::is_directory(game.ScorePath()));
	EXPECT_EQ((std::vector<std::string>{"Scores.txt"}), FolderEntries(game.Folder()));
}

TEST(OddEntryTest, DanglingLinkReadsNothingAndBecomesAFile)
{
	HeadlessGame game;
	std::string path = game.ScorePath();
	// The folder "nowhere" does not exist, so no file can be created through the link. The write
	// has to replace the link itself.
	fs::create_symlink(game.Folder() + "/nowhere/Scores.txt", path);
	game.OnWindow([&] {
		game.View()->fPuzzleHigh = 3;
		game.View()->ReadScores();
	});
	EXPECT_EQ(3u, game.Now().puzzleHigh);
	EXPECT_EQ("8 9", Write(game, 8, 9));
	// symlink_status does not follow links, so a link still in place would be reported as a link
	// and fail this check.
	EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
}

TEST(OddEntryTest, LinkToAFileElsewhereIsFollowedAndKept)
{
	TempFolder elsewhere("morvax-core");
	WriteWholeFile(elsewhere / "kept.txt", "40 50\n");
	HeadlessGame game;
	std::string path = game.ScorePath();
	fs::create_symlink(elsewhere / "kept.txt", path);
	game.OnWindow([&] { game.View()->ReadScores(); });
	GameState state = game.Now();
	EXPECT_EQ(40u, state.puzzleHigh);
	EXPECT_EQ(50u, state.actionHigh);

	// Raises only the puzzle value, so the content must change to "41 50" in the linked file while
	// the link stays a link.
	Write(game, 41, 50);
	EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
	EXPECT_EQ("41 50", ReadWholeFile(elsewhere / "kept.txt"));
	// Looks beside the target, where a temporary file used for the write would otherwise go
	// unnoticed.
	EXPECT_EQ((std::vector<std::string>{"kept.txt"}), FolderEntries(elsewhere.Path()));
}

}  // namespace
