// FuzzFolder: a fresh folder for one fuzzing process, on a memory file system when there is
// one, so that the game's score writes cost no disk flushes; removed with what it holds.
#ifndef MORVAX_FUZZ_FOLDER_H
#define MORVAX_FUZZ_FOLDER_H

#include <string>

class FuzzFolder {
public:
	explicit FuzzFolder(const char* prefix);
	~FuzzFolder();

	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
};

#endif
