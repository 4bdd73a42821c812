// TempFolder: mkdtemp on the way in; on the way out the modes a test took away are given
// back so that everything can be removed.
#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder(const char* prefix, Place place)
{
	std::error_code error;
	fs::path base = place == kMemoryIfAny && fs::is_directory("/dev/shm", error)
			&& access("/dev/shm", W_OK) == 0
		? fs::path("/dev/shm")
		: fs::temp_directory_path();
	std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("cannot make " + pattern + ": " + std::strerror(errno));
	fPath = pattern;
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
