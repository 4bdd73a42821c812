// A named place in the file system, and the reference that names it.
#ifndef _ENTRY_H
#define _ENTRY_H

#include <SupportDefs.h>

#include <string>

#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024

class BPath;

// Names an entry by the folder that holds it and its leaf name. The kit keeps the
// folder as an absolute path, not followed through links.
struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	entry_ref& operator=(const entry_ref& other);
	~entry_ref();

	status_t set_name(const char* name);
	bool operator==(const entry_ref& other) const;

	dev_t device;
	ino_t directory;
	char* name;
	char* directory_path;
};

class BEntry {
public:
	BEntry();
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& other);
	BEntry& operator=(const BEntry& other);
	virtual ~BEntry();

	status_t InitCheck() const;
	bool Exists() const;

	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();

	status_t GetPath(BPath* path) const;
	status_t GetRef(entry_ref* ref) const;
	status_t GetName(char* buffer) const;
	status_t GetParent(BEntry* entry) const;

private:
	std::string fPath;  // empty while unset; absolute once set
	status_t fStatus;
};

#endif
