// Where the running executable was started from, as the kit's app_info reports it.
#ifndef KIT_STORAGE_EXECUTABLE_PATH_H
#define KIT_STORAGE_EXECUTABLE_PATH_H

#include <string>

namespace kit {

// The absolute path the process was started by: argv[0] made absolute against the starting
// folder, or looked up in PATH, with no symbolic link followed; /proc/self/exe only when that
// fails. Computed once, the first time it is asked for: BApplication asks as it is made, while
// the starting folder is still the current one.
std::string ExecutablePath();
// Tests name another executable; an empty path removes the override.
void SetExecutablePathOverride(const std::string& path);

}  // namespace kit

#endif
