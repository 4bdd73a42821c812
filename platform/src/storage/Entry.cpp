// BEntry and entry_ref: a named place in the file system, kept as its absolute path.
//
// The folder part is tidied as text and never resolved, so an entry for a symbolic link
// names the link where it lies. The folder must exist; the leaf need not.
#include <Entry.h>

#include <Path.h>

#include "storage/PathText.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns a path or a ref into one tidy absolute path and answers every question about the entry
// from that string. Both ways of setting an entry end in ResolveEntry, which checks the path
// before it is stored, so a non-empty path goes with a status of B_OK and an empty one with an
// error. The disk is asked again on each later call that needs it, since the entry may have come
// or gone meanwhile. A ref owns malloc'd copies of its two strings, which is why copying, renaming
// and destroying it are written out by hand.
char* CopyOrNull(const char* text)
{
	return text != nullptr ? strdup(text) : nullptr;
}

// Two null names are equal, and a null name differs from an empty one.
bool SameText(const char* a, const char* b)
{
	if (a == nullptr || b == nullptr)
		return a == b;
	return strcmp(a, b) == 0;
}

// Writes to out only on B_OK. With the working directory "/home/u", "x/../y" becomes "/home/u/y",
// and then "/home/u" must be a folder while "y" may be missing.
status_t ResolveEntry(const char* path, bool traverse, std::string* out)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	std::string absolute(path);
	if (absolute[0] != '/') {
		std::string cwd = kit::CurrentDirectory();
		if (cwd.empty())
			return B_ENTRY_NOT_FOUND;
		absolute = kit::JoinPath(cwd, absolute);
	}
	std::string result = kit::NormalizeLexically(absolute);

	struct stat info;
	// lstat sees the link itself. A leaf that is missing or is no link skips this step, so links
	// in its folder part stay in the path even with traverse.
	if (traverse && lstat(result.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
		// Following a link lands wherever it points; a dangling link has nowhere to go.
		char resolved[PATH_MAX];
		if (realpath(result.c_str(), resolved) == nullptr)
			return B_ENTRY_NOT_FOUND;
		result = resolved;
	}

	std::string folder = kit::ParentOf(result);
	// stat follows links, so a link to a folder serves as the parent.
	if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
		return B_ENTRY_NOT_FOUND;
	// Both limits count the terminating null, hence >= and not >.
	if (result.size() >= B_PATH_NAME_LENGTH || kit::LeafOf(result).size() >= B_FILE_NAME_LENGTH)
		return B_BAD_VALUE;
	*out = std::move(result);
	return B_OK;
}

}  // namespace

entry_ref::entry_ref() : device(-1), directory(-1), name(nullptr), directory_path(nullptr) {}

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* leaf)
	: device(dev), directory(dir), name(CopyOrNull(leaf)), directory_path(nullptr)
{}

entry_ref::entry_ref(const entry_ref& other)
	: device(other.device),
	  directory(other.directory),
	  name(CopyOrNull(other.name)),
	  directory_path(CopyOrNull(other.directory_path))
{}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		// Both copies are made before the old strings are freed.
		char* newName = CopyOrNull(other.name);
		char* newPath = CopyOrNull(other.directory_path);
		free(name);
		free(directory_path);
		device = other.device;
		directory = other.directory;
		name = newName;
		directory_path = newPath;
	}
	return *this;
}

entry_ref::~entry_ref()
{
	free(name);
	free(directory_path);
}

// The copy comes first, so newName may point into the current name, and running out of memory
// leaves the ref as it was. Null clears the name.
status_t entry_ref::set_name(const char* newName)
{
	char* copy = CopyOrNull(newName);
	if (newName != nullptr && copy == nullptr)
		return B_NO_MEMORY;
	free(name);
	name = copy;
	return B_OK;
}

// The folder's path is left out: refs that reach one folder by different spellings are equal, as
// device and inode decide.
bool entry_ref::operator==(const entry_ref& other) const
{
	return device == other.device && directory == other.directory && SameText(name, other.name);
}

BEntry::BEntry() : fStatus(B_NO_INIT) {}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& other) = default;

BEntry& BEntry::operator=(const BEntry& other) = default;

BEntry::~BEntry() = default;

status_t BEntry::InitCheck() const
{
	return fStatus;
}

// A dangling link exists, because lstat does not follow it.
bool BEntry::Exists() const
{
	struct stat info;
	return !fPath.empty() && lstat(fPath.c_str(), &info) == 0;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr || ref->name == nullptr || ref->name[0] == '\0'
		|| strchr(ref->name, '/') != nullptr) {
		Unset();
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	// The kit's refs carry their folder's path; one made from numbers alone cannot be found.
	if (ref->directory_path == nullptr) {
		Unset();
		fStatus = B_ENTRY_NOT_FOUND;
		return fStatus;
	}
	// The ref's device and inode are not consulted; only its text finds the entry.
	std::string path = kit::JoinPath(ref->directory_path, ref->name);
	return SetTo(path.c_str(), traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	std::string result;
	status_t status = ResolveEntry(path, traverse, &result);
	// Unset also resets the status, so the new one must be stored after it.
	Unset();
	fStatus = status;
	if (status == B_OK)
		fPath = std::move(result);
	return status;
}

void BEntry::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fPath.empty()) {
		path->Unset();
		return B_NO_INIT;
	}
	return path->SetTo(fPath.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fPath.empty())
		return B_NO_INIT;
	std::string folder = kit::ParentOf(fPath);
	// A ref's name may not be empty or hold a slash, so the root is stored as "." inside "/",
	// which SetTo tidies back to "/".
	std::string leaf = fPath == "/" ? std::string(".") : kit::LeafOf(fPath);
	struct stat info;
	if (stat(folder.c_str(), &info) != 0)
		return B_ENTRY_NOT_FOUND;
	entry_ref result(info.st_dev, info.st_ino, leaf.c_str());
	result.directory_path = strdup(folder.c_str());
	*ref = result;
	return B_OK;
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fPath.empty()) {
		buffer[0] = '\0';
		return B_NO_INIT;
	}
	std::string leaf = fPath == "/" ? std::string("/") : kit::LeafOf(fPath);
	// ResolveEntry keeps every leaf shorter than B_FILE_NAME_LENGTH.
	memcpy(buffer, leaf.c_str(), leaf.size() + 1);
	return B_OK;
}

status_t BEntry::GetParent(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fPath.empty()) {
		entry->Unset();
		return B_NO_INIT;
	}
	// The root has no parent, and the argument is left unset as for an entry without a path.
	if (fPath == "/") {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	std::string parent = kit::ParentOf(fPath);
	return entry->SetTo(parent.c_str());
}
