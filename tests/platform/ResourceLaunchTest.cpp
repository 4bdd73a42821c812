// The kit's start-up use of its own resources: signature, launch flags and the icon.
#include "app/LaunchResources.h"
#include "app/SingleLaunch.h"
#include "storage/ColorMap.h"
#include "storage/ExecutablePath.h"
#include "storage/ResourceFile.h"
#include "ChildProcess.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <Roster.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kProbeVariable = "MORVAX_LAUNCH_PROBE";

// Started again as a probe, this binary starts like an application from the executable
// named in the variable, prints "run" or "exit", and ends before any test.
const bool gProbe = [] {
	// This runs during static initialisation, before main. In a normal test run the variable is
	// unset and the tests follow.
	const char* executable = getenv(kProbeVariable);
	if (executable == nullptr)
		return false;
	kit::SetExecutablePathOverride(executable);
	std::unique_ptr<kit::SingleLaunch> claim;
	bool run = kit::ApplyLaunchResources("application/x-vnd.Test-Probe", nullptr, nullptr, &claim);
	fputs(run ? "run" : "exit", stdout);
	// _exit does not flush stdio, so without this the parent could read an empty answer from the
	// pipe.
	fflush(stdout);
	_exit(0);
}();

// The process started is this test binary, while the path in the variable names the program whose
// resources it takes as its own. The result is what it printed: "run" or "exit".
std::string RunProbe(const std::string& executable)
{
	ChildProcess::Options probe;
	probe.argv = {"probe"};
	probe.file = "/proc/self/exe";
	probe.set = {{kProbeVariable, executable}};
	return ChildProcess::Run(probe).out;
}

std::vector<uint8_t> Le32(uint32_t value)
{
	return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

class ResourceLaunch : public ::testing::Test {
protected:
	// The path override is shared by the whole process and would reach into the next test. The
	// claim is released here because fClaim, declared before fFolder, would otherwise outlive the
	// folder.
	void TearDown() override
	{
		fClaim.reset();
		kit::SetExecutablePathOverride("");
	}

	// A copy of a real program carrying the given resources (none: left as it is).
	std::string MakeExecutable(const std::string& name, const std::vector<kit::Resource>& res)
	{
		std::string path = fDir + "/" + name;
		// copy_file throws when the target exists, so each name can be used once within a test.
		std::filesystem::copy_file("/bin/true", path);
		std::string error;
		if (!res.empty()) {
			// An ASSERT cannot be used in a function that returns a value, so a failed append is
			// recorded and the path is still returned.
			EXPECT_TRUE(kit::AppendResourcesToElf(path, res, &error)) << error;
		}
		return path;
	}

	std::unique_ptr<kit::SingleLaunch> fClaim;
	TempFolder fFolder{"launchres"};
	const std::string fDir = fFolder.Path();
};

const uint32_t kMims = 0x4D494D53, kAppf = 0x41505046, kIcon = 0x49434F4E, kMicn = 0x4D49434E;

TEST_F(ResourceLaunch, LaunchFlagsDecideWhetherALaterStartRuns)
{
	const std::string signature = "application/x-vnd.Test-Probe";
	const kit::Resource sig = {kMims, 1, "BEOS:APP_SIG",
		std::vector<uint8_t>(signature.c_str(), signature.c_str() + signature.size() + 1)};
	// Each row gives the flags the first start reports, what a second start prints while the first
	// holds its claim, and how often the first is told of it. B_SINGLE_LAUNCH is 0, so combining
	// it with B_BACKGROUND_APP leaves just the latter. The two zero bytes of "short flags" would
	// therefore mean single launch if their size were not checked.
	const struct {
		const char* name;
		std::vector<kit::Resource> resources;
		uint32_t flags;
		const char* second;
		int relaunches;
	} cases[] = {
		{"single", {sig, {kAppf, 1, "BEOS:APP_FLAGS", Le32(B_SINGLE_LAUNCH)}}, B_SINGLE_LAUNCH,
			"exit", 1},
		{"exclusive", {sig, {kAppf, 1, "BEOS:APP_FLAGS", Le32(B_EXCLUSIVE_LAUNCH)}},
			B_EXCLUSIVE_LAUNCH, "exit", 1},
		{"multiple", {sig, {kAppf, 1, "BEOS:APP_FLAGS", Le32(B_MULTIPLE_LAUNCH)}},
			B_MULTIPLE_LAUNCH, "run", 0},
		{"background single",
			{sig, {kAppf, 1, "BEOS:APP_FLAGS", Le32(B_SINGLE_LAUNCH | B_BACKGROUND_APP)}},
			B_BACKGROUND_APP, "exit", 1},
		// Flags of the wrong size count as none; none means any number of instances.
		{"short flags", {sig, {kAppf, 1, "BEOS:APP_FLAGS", {0, 0}}}, B_MULTIPLE_LAUNCH, "run", 0},
		{"no flags", {sig}, B_MULTIPLE_LAUNCH, "run", 0},
		{"no resources", {}, B_MULTIPLE_LAUNCH, "run", 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::string executable = MakeExecutable(c.name, c.resources);
		kit::SetExecutablePathOverride(executable);
		// This thread is waiting inside RunProbe when the second start is reported, so the count
		// is changed from elsewhere and has to be atomic.
		std::atomic<int> relaunches{0};
		kit::LaunchInfo info;
		EXPECT_TRUE(kit::ApplyLaunchResources(
			signature.c_str(),
			[&relaunches] {
				relaunches++;
				return true;
			},
			&info, &fClaim));
		EXPECT_EQ(info.flags, c.flags);
		EXPECT_EQ(info.signature, signature);
		EXPECT_EQ(RunProbe(executable), c.second);
		EXPECT_EQ(relaunches.load(), c.relaunches);
		// Releasing the claim lets the next start run whatever the flags say. It must also happen
		// before the counter, which the callback holds by reference, goes out of scope.
		fClaim.reset();
		EXPECT_EQ(RunProbe(executable), "run");
	}
}

TEST_F(ResourceLaunch, TheStoredSignatureCounts)
{
	const std::string stored = "application/x-vnd.Stored";
	std::string executable = MakeExecutable("app",
		{{kMims, 1, "BEOS:APP_SIG",
			 std::vector<uint8_t>(stored.c_str(), stored.c_str() + stored.size() + 1)},
			{kAppf, 1, "BEOS:APP_FLAGS", Le32(B_MULTIPLE_LAUNCH)}});
	kit::SetExecutablePathOverride(executable);
	kit::LaunchInfo info;
	// The given and stored signatures differ on purpose, so the check below can tell which one was
	// used.
	EXPECT_TRUE(kit::ApplyLaunchResources("application/x-vnd.Given", nullptr, &info, &fClaim));
	EXPECT_EQ(info.signature, stored);

	// The last row fills all B_MIME_TYPE_LENGTH bytes, which leaves no room for a terminating NUL.
	const struct {
		std::vector<uint8_t> data;
		const char* signature;
	} cases[] = {
		{{'a', '/', 'b', 0}, "a/b"}, {{'a', '/', 'b'}, "a/b"},  // a missing NUL is tolerated
		{{0}, ""},
		{std::vector<uint8_t>(B_MIME_TYPE_LENGTH, 'x'), ""},  // too long to be a signature
	};
	for (const auto& c : cases)
		EXPECT_EQ(kit::ResourceSignature({{kMims, 1, "BEOS:APP_SIG", c.data}}), c.signature);
}

TEST_F(ResourceLaunch, TheLargeIconBecomesAnArgbSurface)
{
	// One byte per pixel, 32 to a row, so the pixel at x, y has the colour index (32 * y + x) %
	// 256. That makes 32 * 7 + 31 = 255 at (31, 7), and 1023 % 256 = 255 at (31, 31).
	std::vector<uint8_t> pixels(1024);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = uint8_t(i % 256);
	std::string executable = MakeExecutable("app", {{kIcon, 101, "BEOS:L:STD_ICON", pixels}});
	kit::SetExecutablePathOverride(executable);
	kit::Surface icon;
	ASSERT_TRUE(kit::LoadAppIcon(&icon));
	ASSERT_EQ(icon.Width(), 32);
	ASSERT_EQ(icon.Height(), 32);
	EXPECT_EQ(icon.Pixel(0, 0), 0xFF000000u);  // index 0, black
	EXPECT_EQ(icon.Pixel(31, 7), 0x00FFFFFFu);  // index 255, transparent
	EXPECT_EQ(icon.Pixel(3, 1), kit::SystemColor(35));  // row 1 starts at index 32
	EXPECT_EQ(icon.Pixel(31, 31), 0x00FFFFFFu);

	// No icon, or one of the wrong size: nothing to show.
	kit::SetExecutablePathOverride(
		MakeExecutable("small", {{kIcon, 101, "BEOS:L:STD_ICON", std::vector<uint8_t>(256, 0)}}));
	// The surface still holds the icon loaded above, so the return value alone tells that nothing
	// was loaded.
	EXPECT_FALSE(kit::LoadAppIcon(&icon));
	kit::SetExecutablePathOverride(MakeExecutable("bare", {}));
	EXPECT_FALSE(kit::LoadAppIcon(&icon));
}

// Both icons are read at start, each only at its own size, for the windows to offer.
TEST_F(ResourceLaunch, BothIconsAreReadForTheWindows)
{
	const struct {
		const char* name;
		size_t largeBytes;  // 0: none stored
		size_t smallBytes;
		int32_t largeWidth;  // 0: none read
		int32_t smallWidth;
	} cases[] = {
		{"both", 1024, 256, 32, 16},
		{"the large one only", 1024, 0, 32, 0},
		{"a small one of the wrong size", 1024, 1024, 32, 0},
		{"the small one only", 0, 256, 0, 16},
	};
	int made = 0;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<kit::Resource> resources;
		if (c.largeBytes > 0)
			resources.push_back(
				{kIcon, 101, "BEOS:L:STD_ICON", std::vector<uint8_t>(c.largeBytes)});
		if (c.smallBytes > 0)
			resources.push_back(
				{kMicn, 101, "BEOS:M:STD_ICON", std::vector<uint8_t>(c.smallBytes)});
		kit::SetExecutablePathOverride(MakeExecutable("icons" + std::to_string(made++), resources));
		kit::LaunchInfo info;
		ASSERT_TRUE(kit::ApplyLaunchResources("application/x-vnd.Icons", nullptr, &info, &fClaim));
		EXPECT_EQ(info.icon.Width(), c.largeWidth);
		EXPECT_EQ(info.smallIcon.Width(), c.smallWidth);
		EXPECT_EQ(info.smallIcon.Height(), c.smallWidth);
	}
}

}  // namespace
