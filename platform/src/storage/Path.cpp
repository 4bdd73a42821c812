// BPath: an absolute path name, built from a folder and a leaf.
//
// Without normalize the path is made absolute against the working directory and tidied as
// text ("//", "." and ".." removed), so no link is followed and nothing needs to exist. With
// normalize the folder part is resolved on disk (it must exist); the leaf is kept as given.
#include <Path.h>

#include <Entry.h>

#include "storage/PathText.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

status_t ResolvePath(const char* dir, const char* leaf, bool normalize, std::string* out)
{
	if (dir == nullptr || dir[0] == '\0')
		return B_BAD_VALUE;
	std::string joined(dir);
	if (leaf != nullptr && leaf[0] != '\0') {
		if (leaf[0] == '/')
			return B_BAD_VALUE;
		joined = kit::JoinPath(joined, leaf);
	}
	if (joined[0] != '/') {
		std::string cwd = kit::CurrentDirectory();
		if (cwd.empty())
			return B_ENTRY_NOT_FOUND;
		joined = kit::JoinPath(cwd, joined);
	}

	std::string result;
	if (!normalize) {
		result = kit::NormalizeLexically(joined);
	} else {
		while (joined.size() > 1 && joined.back() == '/')
			joined.pop_back();
		std::string rawLeaf = kit::LeafOf(joined);
		bool wholeIsFolder = joined == "/" || rawLeaf == "." || rawLeaf == "..";
		std::string folder =
			wholeIsFolder ? joined : joined.substr(0, joined.size() - rawLeaf.size());
		char resolved[PATH_MAX];
		if (realpath(folder.c_str(), resolved) == nullptr)
			return B_ENTRY_NOT_FOUND;
		result = wholeIsFolder ? std::string(resolved) : kit::JoinPath(resolved, rawLeaf);
	}
	if (result.size() >= B_PATH_NAME_LENGTH || kit::LeafOf(result).size() >= B_FILE_NAME_LENGTH)
		return B_BAD_VALUE;
	*out = std::move(result);
	return B_OK;
}

}  // namespace

BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const char* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT)
{
	SetTo(entry);
}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT)
{
	SetTo(ref);
}

BPath::BPath(const BPath& other) = default;

BPath& BPath::operator=(const BPath& other) = default;

BPath::~BPath() = default;

status_t BPath::InitCheck() const
{
	return fStatus;
}

status_t BPath::SetTo(const char* dir, const char* leaf, bool normalize)
{
	// dir or leaf may point into our own name (Append does), so resolve before letting go.
	std::string result;
	status_t status = ResolvePath(dir, leaf, normalize, &result);
	Unset();
	fStatus = status;
	if (status == B_OK)
		fName = std::move(result);
	return status;
}

status_t BPath::SetTo(const BEntry* entry)
{
	if (entry == nullptr) {
		Unset();
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	status_t status = entry->GetPath(this);
	if (status != B_OK) {
		Unset();
		fStatus = status;
	}
	return status;
}

status_t BPath::SetTo(const entry_ref* ref)
{
	if (ref == nullptr) {
		Unset();
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	BEntry entry(ref);
	return SetTo(&entry);
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fName.empty())
		return SetTo(nullptr, path, normalize);
	return SetTo(fName.c_str(), path, normalize);
}

void BPath::Unset()
{
	fName.clear();
	fStatus = B_NO_INIT;
}

// An unset path (its name is empty: a set one is absolute) has none.
const char* BPath::Path() const
{
	return fName.empty() ? nullptr : fName.c_str();
}

const char* BPath::Leaf() const
{
	if (fName.empty())
		return nullptr;
	return fName.c_str() + fName.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fName.empty()) {
		path->Unset();
		return B_NO_INIT;
	}
	// As with an entry, a failure leaves the argument unset, so no caller mistakes "/" for
	// a folder it asked about; path may be this object itself.
	if (fName == "/") {
		path->Unset();
		path->fStatus = B_ENTRY_NOT_FOUND;
		return B_ENTRY_NOT_FOUND;
	}
	std::string parent = kit::ParentOf(fName);
	return path->SetTo(parent.c_str());
}

bool BPath::operator==(const char* path) const
{
	if (fName.empty() || path == nullptr)
		return fName.empty() && path == nullptr;
	return fName == path;
}
