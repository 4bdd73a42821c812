// Starting the game again: per display, past a first instance that cannot answer, and the
// options that answer at once while the game runs.
#include "GameTest.h"

#include <elf.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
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
	// The steady clock keeps the time limit right even if the system's clock is set while the test
	// waits.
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
		// One comparison serves both directions: a window that is off the screen has no viewable
		// geometry, so with `viewable` false the wait ends once the geometry is gone.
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
	// The command's output is dropped. Reading it to its end makes the test wait for xdotool to
	// finish, and whether it worked is judged by the window itself on the next line.
	CommandOutput("DISPLAY=" + Game().DisplayName() + " xdotool windowminimize "
		+ std::to_string(window) + " 2>&1");
	ASSERT_TRUE(WaitViewable(Game().Server(), window, false, 10000)) << "not minimised";

	std::unique_ptr<ChildProcess> second = Game().LaunchAnother(Game().DisplayName());
	ASSERT_TRUE(second->IsStarted());
	// The second process must end by itself with status 0: it hands over to the running game
	// rather than staying as a game of its own.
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
	// Counted before the second start, so that windows the new server may already show are not
	// taken for the game's.
	size_t before = other.ViewableWindows().size();

	std::unique_ptr<ChildProcess> second = Game().LaunchAnother(other.Name());
	ASSERT_TRUE(second->IsStarted());
	EXPECT_TRUE(WaitForMoreWindows(other, before, 20000)) << "no window on the other display";
	// Both processes must still run: the second start neither gave way to the game on the first
	// display nor replaced it.
	EXPECT_TRUE(second->IsRunning());
	EXPECT_TRUE(Game().IsRunning());
}

TEST_F(GameTest, AStoppedFirstInstanceDoesNotMakeASecondStartSucceedWithNothingShown)
{
	ASSERT_TRUE(Game().Launch());
	size_t before = Game().Server().ViewableWindows().size();
	// A stopped process stays alive and its window stays on the X server, so the count taken above
	// still holds, but it can answer nothing until SIGCONT.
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
		// Read only after the process has ended, when its output is complete.
		std::string out = ReadAll(Game().Folder() / "another.out");
		if (c.outputStart != nullptr) {
			// A match at position 0 is a prefix test, so more text may follow the expected start,
			// as after the usage line.
			EXPECT_EQ(out.rfind(c.outputStart, 0), 0u) << out;
		} else {
			EXPECT_EQ(out, "");
		}
		EXPECT_EQ(ReadAll(Game().Folder() / "another.err"), "");
		EXPECT_EQ(Game().Server().ViewableWindows().size(), windows);
	}
	EXPECT_TRUE(Game().IsRunning());
}

// Where a section's bytes lie in an ELF64 file, and where its header keeps its size.
struct SectionPlace {
	uint64_t offset = 0;
	uint64_t size = 0;
	uint64_t sizeField = 0;
};

bool FindSection(const std::vector<uint8_t>& file, const std::string& name, SectionPlace* place)
{
	Elf64_Ehdr header;
	if (file.size() < sizeof(header))
		return false;
	// Copied out rather than cast in place, since the bytes in the vector need not be aligned for
	// the ELF structures.
	memcpy(&header, file.data(), sizeof(header));
	if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
		return false;
	// Copies out the section header with the given index; false when it would reach past the end
	// of the file.
	auto sectionAt = [&](uint64_t index, Elf64_Shdr* section) {
		uint64_t at = header.e_shoff + index * header.e_shentsize;
		if (at + sizeof(*section) > file.size())
			return false;
		memcpy(section, file.data() + at, sizeof(*section));
		return true;
	};
	Elf64_Shdr names;
	if (!sectionAt(header.e_shstrndx, &names))
		return false;
	for (uint64_t i = 0; i < header.e_shnum; i++) {
		Elf64_Shdr section;
		// The last byte compared below is the name's terminating zero, at name.size() past its
		// start, so that byte too must lie inside the file.
		if (!sectionAt(i, &section)
			|| names.sh_offset + section.sh_name + name.size() >= file.size())
			return false;
		// The terminating zero is compared as well, so a longer name with the same beginning does
		// not match: for ".kit.resources", 14 characters, 15 bytes must agree.
		if (memcmp(file.data() + names.sh_offset + section.sh_name, name.c_str(), name.size() + 1)
			== 0) {
			place->offset = section.sh_offset;
			place->size = section.sh_size;
			// The file offset of this header's sh_size, which lies 32 bytes into an Elf64_Shdr.
			// With 64-byte headers, section 3 has it at e_shoff + 3 * 64 + 32, or e_shoff + 224.
			place->sizeField =
				header.e_shoff + i * header.e_shentsize + offsetof(Elf64_Shdr, sh_size);
			return true;
		}
	}
	return false;
}

// The ways a program's resource section is found damaged.
enum class Damage {
	kEntryTable,  // 16 bytes of the entry table overwritten
	kZeroed,
	kRandom,
	kTruncated,  // the section's header says half its size
	kEmptied,  // the section's header says 0 bytes
	kHugeCount,  // the container's count set to 0xFFFFFFFF
};

struct DamageCase {
	const char* name;
	Damage damage;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// DamageCase; without it a case is printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
	*os << c.name;
}

// Rewrites the program in place. The ASSERT macros only return from this function, so a caller
// must check for fatal failures itself to stop there.
void DamageResources(const std::filesystem::path& program, Damage damage)
{
	std::vector<uint8_t> file;
	{
		std::ifstream in(program, std::ios::binary);
		file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	SectionPlace place;
	ASSERT_TRUE(FindSection(file, ".kit.resources", &place));
	// Covers the fixed offsets written below: the furthest write ends at 0xC8 + 16 = 0xD8, within
	// 0x100.
	ASSERT_GT(place.size, 0x100u);
	uint8_t* bytes = file.data() + place.offset;
	uint64_t newSize = place.size;
	switch (damage) {
		case Damage::kEntryTable: memset(bytes + 0xC8, 0xA5, 16); break;
		case Damage::kZeroed: memset(bytes, 0, place.size); break;
		case Damage::kRandom: {
			// The fixed seed gives the same bytes on every run, so a failure can be repeated.
			std::mt19937 random(30);
			for (uint64_t i = 0; i < place.size; i++)
				bytes[i] = uint8_t(random());
			break;
		}
		case Damage::kTruncated: newSize = place.size / 2; break;
		case Damage::kEmptied: newSize = 0; break;
		// Four bytes of 0xFF read as 0xFFFFFFFF in either byte order.
		case Damage::kHugeCount: memset(bytes + 4, 0xFF, 4); break;
	}
	// Done for every kind of damage; where the size was not changed, this writes back the value
	// already there. For kTruncated and kEmptied only the header changes: the section's bytes and
	// the file's length stay as they were.
	memcpy(file.data() + place.sizeField, &newSize, sizeof(newSize));
	// Truncating the existing file keeps its permissions, so the program can still be executed.
	std::ofstream out(program, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
	ASSERT_TRUE(out.good());
}

// GameTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DamagedResourcesTest : public GameTest, public ::testing::WithParamInterface<DamageCase> {};

// Damaged resources are said once, and the game still starts as it was built: a second
// start gives way to the first instance's window instead of opening another.
TEST_P(DamagedResourcesTest, SaidOnceAndSingleLaunchStillHolds)
{
	// The damage must be done before the launch, and it touches only the copy in this test's own
	// folder, so the cases do not add up.
	ASSERT_NO_FATAL_FAILURE(DamageResources(Game().Executable(), GetParam().damage));
	ASSERT_TRUE(Game().Launch());
	size_t windows = Game().Server().ViewableWindows().size();

	std::unique_ptr<ChildProcess> second = Game().LaunchAnother(Game().DisplayName());
	ASSERT_TRUE(second->IsStarted());
	EXPECT_EQ(second->Wait(15000), 0);
	// When all is well this takes the full two seconds, as it watches for a window that must not
	// come.
	EXPECT_FALSE(WaitForMoreWindows(Game().Server(), windows, 2000)) << "a second window opened";
	EXPECT_TRUE(Game().IsRunning());
	// The whole text is compared, so a message said twice fails as well as one not said.
	EXPECT_EQ(Game().GameErrors(),
		"morvax: the program's resources are damaged; it runs with those it was built with "
		"(installing it again mends the file)\n");
}

// The case's name becomes the end of the test's name, as in "/EntryTable", so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedResourcesTest,
	::testing::Values(DamageCase{"EntryTable", Damage::kEntryTable},
		DamageCase{"Zeroed", Damage::kZeroed}, DamageCase{"Random", Damage::kRandom},
		DamageCase{"Truncated", Damage::kTruncated}, DamageCase{"Emptied", Damage::kEmptied},
		DamageCase{"HugeCount", Damage::kHugeCount}),
	[](const ::testing::TestParamInfo<DamageCase>& item) { return item.param.name; });

}  // namespace
