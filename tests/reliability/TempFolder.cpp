// TempFolder: mkdtemp on the way in; on the way out the modes a test took away are given
// back so that everything can be removed.
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

TempFolder::TempFolder(const char* prefix)
{
	std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	if (mkdtemp(buffer.data()) == nullptr) {
		perror(pattern.c_str());
		abort();
	}
	fPath = buffer.data();
}


TempFolder::~TempFolder()
{
	std::error_code error;
	fs::permissions(fPath, fs::perms::owner_all, fs::perm_options::add, error);
	for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fPath, error)) {
		if (!entry.is_symlink(error))
			fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
	}
	fs::remove_all(fPath, error);
}
