// TempFolder: a fresh folder under the system's temporary folder, removed with what it holds.
#ifndef MORVAX_RELIABILITY_TEMP_FOLDER_H
#define MORVAX_RELIABILITY_TEMP_FOLDER_H

#include <string>

class TempFolder {
public:
	explicit TempFolder(const char* prefix);
	~TempFolder();

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

private:
	std::string fPath;
};

#endif
