// BPath and BEntry: joining, tidying, parents, and entries that are links.
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

// A fresh folder per test (resolved, so expected paths need no link handling).
struct TempDir {
	// Must stay declared before path, whose initialiser reads it: members are built in order of
	// declaration.
	TempFolder folder{"storage"};
	std::string path = std::filesystem::canonical(folder.Path()).string();
	// Joins as plain text, so dots and links in leaf reach the code under test unchanged. The leaf
	// must not begin with a slash.
	std::string operator/(const std::string& leaf) const { return path + "/" + leaf; }
};

std::string Cwd()
{
	// A failed getcwd gives an empty string, not an error.
	char buffer[PATH_MAX];
	return getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "";
}

// A path that reaches absolute from the working directory by "..", without a chdir.
std::string RelativeFromCwd(const std::string& absolute)
{
	// One step up per slash is enough to reach the root: /a/b has two, giving ../../ before the
	// target. In the root itself the single step is harmless, since the parent of / is /.
	std::string up;
	for (char c : Cwd())
		if (c == '/')
			up += "../";
	// Drops the leading slash, which absolute must have; substr throws if the string is empty.
	return up + absolute.substr(1);
}

struct PathCase {
	const char* dir;
	const char* leaf;
	status_t status;
	const char* path;  // null: uninitialised afterwards
	// Compared only when path is set; otherwise Leaf() must be null as well.
	const char* leafName;
};

TEST(StoragePath, SetToJoinsAndTidies)
{
	// Tidying works on the text, so these folders need not exist. In /a//b/./c/.. the doubled
	// slash and the dot vanish and .. removes c, leaving /a/b. An absolute leaf is refused, not
	// taken as a replacement for the folder.
	const PathCase cases[] = {
		{"/", nullptr, B_OK, "/", ""},
		{"/a/b", "c", B_OK, "/a/b/c", "c"},
		{"/a/b/", "c/d", B_OK, "/a/b/c/d", "d"},
		{"/a//b/./c/..", nullptr, B_OK, "/a/b", "b"},
		{"/a", "..", B_OK, "/", ""},
		{"/..", nullptr, B_OK, "/", ""},
		{"/a/b/", nullptr, B_OK, "/a/b", "b"},
		{"/a", "", B_OK, "/a", "a"},
		{"/a", "/b", B_BAD_VALUE, nullptr, nullptr},
		{nullptr, "b", B_BAD_VALUE, nullptr, nullptr},
		{"", nullptr, B_BAD_VALUE, nullptr, nullptr},
	};
	for (const PathCase& c : cases) {
		// A std::string must not be built from a null pointer, hence the substitutes for the rows
		// with null arguments.
		SCOPED_TRACE(std::string(c.dir ? c.dir : "(null)") + " + " + (c.leaf ? c.leaf : "(null)"));
		BPath path(c.dir, c.leaf);
		EXPECT_EQ(path.InitCheck(), c.status);
		if (c.path == nullptr) {
			EXPECT_EQ(path.Path(), nullptr);
			EXPECT_EQ(path.Leaf(), nullptr);
		} else {
			EXPECT_STREQ(path.Path(), c.path);
			EXPECT_STREQ(path.Leaf(), c.leafName);
		}
	}
}

TEST(StoragePath, RelativeNamesCountFromTheWorkingDirectory)
{
	std::string cwd = Cwd();
	BPath path("x/./y", "z");
	EXPECT_EQ(path.InitCheck(), B_OK);
	// In the root the working directory already ends in a slash, so it is left out to avoid
	// expecting //x/y/z.
	EXPECT_EQ(std::string(path.Path()), (cwd == "/" ? "" : cwd) + "/x/y/z");
}

TEST(StoragePath, GetParentStepsUpAndFailsAtTheRoot)
{
	const struct {
		const char* path;
		status_t status;
		const char* parent;
	} cases[] = {
		{"/a/b/c", B_OK, "/a/b"},
		{"/a", B_OK, "/"},
		{"/", B_ENTRY_NOT_FOUND, nullptr},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.path);
		BPath path(c.path);
		// Starts out set, so the root case proves that a failed call clears the target instead of
		// leaving the old path in it.
		BPath parent("/somewhere/else");
		EXPECT_EQ(path.GetParent(&parent), c.status);
		if (c.parent == nullptr)
			EXPECT_EQ(parent.Path(), nullptr);
		else
			EXPECT_STREQ(parent.Path(), c.parent);

		// Into itself, as a caller finding its folder does.
		EXPECT_EQ(path.GetParent(&path), c.status);
		if (c.parent == nullptr)
			EXPECT_EQ(path.Path(), nullptr);
		else
			EXPECT_STREQ(path.Path(), c.parent);
	}
	BPath empty;
	BPath target("/x");
	EXPECT_EQ(empty.GetParent(&target), B_NO_INIT);
	// The source is unset here too, so this fixes the order of the checks: a null target is
	// reported first.
	EXPECT_EQ(empty.GetParent(nullptr), B_BAD_VALUE);
}

TEST(StoragePath, AppendIsSetToWithTheCurrentPath)
{
	BPath path("/a");
	EXPECT_EQ(path.Append("b/c"), B_OK);
	EXPECT_STREQ(path.Path(), "/a/b/c");
	// The .. acts on the joined text: /a/b/c/../d loses c and becomes /a/b/d.
	EXPECT_EQ(path.Append("../d"), B_OK);
	EXPECT_STREQ(path.Path(), "/a/b/d");
	// A refused append unsets the object; the earlier /a/b/d is not kept.
	EXPECT_EQ(path.Append("/abs"), B_BAD_VALUE);
	EXPECT_EQ(path.Path(), nullptr);

	BPath empty;
	// An unset path acts as a null folder, so the answer is B_BAD_VALUE, not the B_NO_INIT that
	// GetParent gives.
	EXPECT_EQ(empty.Append("x"), B_BAD_VALUE);
	EXPECT_EQ(empty.Path(), nullptr);
}

TEST(StoragePath, NormalizeResolvesTheFolderOnDisk)
{
	TempDir dir;
	std::filesystem::create_directory(dir / "real");
	std::filesystem::create_directory_symlink(dir / "real", dir / "linked");

	BPath plain((dir / "linked").c_str(), "file");
	EXPECT_EQ(plain.InitCheck(), B_OK);
	EXPECT_EQ(std::string(plain.Path()), dir / "linked/file");

	// Only the folder has to exist: linked resolves to real, while file was never created and the
	// result is still B_OK.
	BPath normalized((dir / "linked").c_str(), "file", true);
	EXPECT_EQ(normalized.InitCheck(), B_OK);
	EXPECT_EQ(std::string(normalized.Path()), dir / "real/file");

	// ".." is taken on disk too: the parent of the link's target, not of the link.
	BPath up((dir / "linked/..").c_str(), nullptr, true);
	EXPECT_EQ(std::string(up.Path()), dir.path);

	BPath missing((dir / "nothing").c_str(), "file", true);
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(missing.Path(), nullptr);
}

TEST(StoragePath, TooLongIsRefused)
{
	// One character too many already: the longest leaf allowed is B_FILE_NAME_LENGTH - 1, as the
	// last check shows.
	std::string longLeaf(B_FILE_NAME_LENGTH, 'x');
	std::string longPath;
	// Each part is short, so only the total length can be the reason for refusal.
	while (longPath.size() < B_PATH_NAME_LENGTH)
		longPath += "/abcdefghij";
	for (const auto& [dir, leaf] :
		{std::pair<std::string, std::string>{"/tmp", longLeaf}, {longPath, "x"}}) {
		BPath path(dir.c_str(), leaf.c_str());
		EXPECT_EQ(path.InitCheck(), B_BAD_VALUE);
		EXPECT_EQ(path.Path(), nullptr);
		// BEntry tells the two apart where BPath does not: a leaf that is too long is a bad value,
		// a path that is too long counts as not found.
		EXPECT_EQ(BEntry((dir + "/" + leaf).c_str()).InitCheck(),
			dir == "/tmp" ? B_BAD_VALUE : B_ENTRY_NOT_FOUND);
	}
	// Just under the limits is fine.
	BPath fits("/tmp", std::string(B_FILE_NAME_LENGTH - 1, 'x').c_str());
	EXPECT_EQ(fits.InitCheck(), B_OK);
}

// The layout the game meets when started through a link: bin/morvax -> ../real/morvax.
class StorageEntry : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::filesystem::create_directory(fDir / "real");
		std::filesystem::create_directory(fDir / "bin");
		std::ofstream(fDir / "real/morvax") << "x";
		// A relative target is read from the link's own folder, so from bin it leads to
		// real/morvax.
		std::filesystem::create_symlink("../real/morvax", fDir / "bin/morvax");
		// The target is never created; a symbolic link can be made without it.
		std::filesystem::create_symlink(fDir / "real/gone", fDir / "bin/dangling");
	}
	TempDir fDir;
};

TEST_F(StorageEntry, TraverseOffKeepsTheLinkAndItsFolder)
{
	const struct {
		const char* leaf;
		bool traverse;
		status_t status;
		const char* path;  // relative to the fixture, null when unset
		// Separate from status, because an entry needs only its folder to exist: bin/not-yet gives
		// B_OK and yet does not exist. A dangling link counts as existing when it is not followed.
		bool exists;
	} cases[] = {
		{"bin/morvax", false, B_OK, "bin/morvax", true},
		{"bin/morvax", true, B_OK, "real/morvax", true},
		{"bin/dangling", false, B_OK, "bin/dangling", true},
		{"bin/dangling", true, B_ENTRY_NOT_FOUND, nullptr, false},
		{"bin/not-yet", false, B_OK, "bin/not-yet", false},
		{"nowhere/file", false, B_ENTRY_NOT_FOUND, nullptr, false},
		{"real/morvax/inside", false, B_ENTRY_NOT_FOUND, nullptr, false},
		{"bin/../bin/./morvax", false, B_OK, "bin/morvax", true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.leaf) + (c.traverse ? " traverse" : ""));
		BEntry entry((fDir / c.leaf).c_str(), c.traverse);
		EXPECT_EQ(entry.InitCheck(), c.status);
		EXPECT_EQ(entry.Exists(), c.exists);
		BPath path;
		if (c.path == nullptr) {
			EXPECT_EQ(entry.GetPath(&path), B_NO_INIT);
			EXPECT_EQ(path.Path(), nullptr);
			continue;
		}
		EXPECT_EQ(entry.GetPath(&path), B_OK);
		EXPECT_EQ(std::string(path.Path()), fDir / c.path);
	}
}

TEST_F(StorageEntry, FolderOfAnExecutableStartedThroughALink)
{
	// The steps the game takes: entry without traversal, its path, that path's parent.
	BEntry entry(RelativeFromCwd(fDir / "bin/morvax").c_str(), false);
	BPath path;
	EXPECT_EQ(entry.GetPath(&path), B_OK);
	// Source and target are one object, so the old path must be read before it is overwritten.
	EXPECT_EQ(path.GetParent(&path), B_OK);
	EXPECT_EQ(std::string(path.Path()), fDir / "bin");

	// GetName is given no length, so the buffer must have room for the longest name.
	char name[B_FILE_NAME_LENGTH];
	EXPECT_EQ(entry.GetName(name), B_OK);
	EXPECT_STREQ(name, "morvax");
}

TEST_F(StorageEntry, RefRoundTripNamesTheSameEntry)
{
	BEntry entry((fDir / "bin/morvax").c_str());
	entry_ref ref;
	EXPECT_EQ(entry.GetRef(&ref), B_OK);
	struct stat folder;
	// The fields of folder are used below, so a failure has to end the test.
	ASSERT_EQ(stat((fDir / "bin").c_str(), &folder), 0);
	EXPECT_EQ(ref.device, folder.st_dev);
	EXPECT_EQ(ref.directory, folder.st_ino);
	EXPECT_STREQ(ref.name, "morvax");

	// A copy must carry whatever finds the folder again, not just device, directory and name: the
	// bare ref below has the same three values and cannot be resolved.
	entry_ref copy(ref);
	EXPECT_TRUE(copy == ref);
	BEntry again(&copy, false);
	BPath path(&again);
	EXPECT_EQ(std::string(path.Path()), fDir / "bin/morvax");
	BPath fromRef(&ref);
	EXPECT_EQ(std::string(fromRef.Path()), fDir / "bin/morvax");

	// A ref made from numbers alone has no folder the kit can find.
	entry_ref bare(folder.st_dev, folder.st_ino, "morvax");
	EXPECT_EQ(BEntry(&bare).InitCheck(), B_ENTRY_NOT_FOUND);
	// The cast picks the constructor; a plain nullptr would fit the one taking a path as well.
	EXPECT_EQ(BEntry(static_cast<const entry_ref*>(nullptr)).InitCheck(), B_BAD_VALUE);
}

TEST_F(StorageEntry, GetParentClimbsToTheRootAndStops)
{
	BEntry entry((fDir / "bin/morvax").c_str());
	BEntry parent;
	EXPECT_EQ(entry.GetParent(&parent), B_OK);
	BPath path(&parent);
	EXPECT_EQ(std::string(path.Path()), fDir / "bin");

	BEntry root("/");
	EXPECT_EQ(root.InitCheck(), B_OK);
	// Parent still holds bin from the call above, so the next check shows that failing at the root
	// resets it.
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(parent.InitCheck(), B_NO_INIT);

	BEntry unset;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_FALSE(unset.Exists());
	EXPECT_EQ(unset.GetParent(&parent), B_NO_INIT);
}

}  // namespace
