// TempFolder: a fresh folder for one test or fuzzing process, removed with what it holds.
#ifndef MORVAX_TESTS_TEMP_FOLDER_H
#define MORVAX_TESTS_TEMP_FOLDER_H

#include <string>

class TempFolder {
public:
	enum Place {
		kSystemTemp,
		// /dev/shm when it can be written, so that many score writes cost no disk flushes.
		kMemoryIfAny
	};

	explicit TempFolder(const char* prefix, Place place = kSystemTemp);
	~TempFolder();

	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

private:
	std::string fPath;
};

#endif
