// Path names as text: made absolute and tidied without asking the file system.
#ifndef KIT_STORAGE_PATH_TEXT_H
#define KIT_STORAGE_PATH_TEXT_H

#include <string>

namespace kit {

// The working directory as the kernel reports it; empty when it cannot be named (deleted).
std::string CurrentDirectory();
// Joins a relative path to base; an absolute path is returned as it is.
std::string JoinPath(const std::string& base, const std::string& path);
// An absolute path with "//", "." and ".." removed by text alone, so no link is followed;
// ".." at the root stays at the root. The result has no trailing slash except "/" itself.
std::string NormalizeLexically(const std::string& absolute);
// The folder part of a normalized absolute path ("/" for "/a" and for "/").
std::string ParentOf(const std::string& normalized);
// The last component of a normalized absolute path ("" for "/").
std::string LeafOf(const std::string& normalized);

}  // namespace kit

#endif
