// Whole-file helpers for tests: a file's content, writing one, and the names in a folder.
#ifndef MORVAX_TESTS_WHOLE_FILE_H
#define MORVAX_TESTS_WHOLE_FILE_H

#include <optional>
#include <string>
#include <vector>

// A file that cannot be opened reads as nullopt.
std::optional<std::string> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

#endif
