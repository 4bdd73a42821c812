// FuzzFolder: creates the folder under /dev/shm or the system's temporary folder.
#include "FuzzFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

// Leaves in fPath a new folder that exists on disk, or aborts the process; the destructor deletes
// it with its contents.
FuzzFolder::FuzzFolder(const char* prefix)
{
	std::error_code error;
	fs::path base = fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
		? fs::path("/dev/shm") : fs::temp_directory_path();
	std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
	// mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy;
	// pattern stays intact for perror.
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	if (mkdtemp(buffer.data()) == nullptr) {
		perror(pattern.c_str());
		abort();
	}
	fPath = buffer.data();
}


FuzzFolder::~FuzzFolder()
{
	std::error_code error;
	fs::remove_all(fPath, error);
}
