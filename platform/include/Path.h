// An absolute path name, built from a folder and a leaf.
#ifndef _PATH_H
#define _PATH_H

#include <SupportDefs.h>

#include <string>

// Turns a folder and leaf, an entry or an entry_ref into one path string, which can then be
// extended or compared. Constructors cannot return a status, so InitCheck() tells of their
// failure, while SetTo() and Append() return their own.
class BEntry;
struct entry_ref;

class BPath {
public:
	BPath();
	BPath(const char* dir, const char* leaf = NULL, bool normalize = false);
	BPath(const BEntry* entry);
	BPath(const entry_ref* ref);
	BPath(const BPath& other);
	BPath& operator=(const BPath& other);
	virtual ~BPath();

	status_t InitCheck() const;
	status_t SetTo(const char* dir, const char* leaf = NULL, bool normalize = false);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const entry_ref* ref);
	status_t Append(const char* path, bool normalize = false);
	void Unset();

	const char* Path() const;
	const char* Leaf() const;
	status_t GetParent(BPath* path) const;

	bool operator==(const char* path) const;

private:
	std::string fName;
	status_t fStatus;
};

#endif
