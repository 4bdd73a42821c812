// Whole-file helpers for tests: a file's or a pipe's content, writing a file, and the names in
// a folder.
#ifndef MORVAX_TESTS_WHOLE_FILE_H
#define MORVAX_TESTS_WHOLE_FILE_H

#include <optional>
#include <string>
#include <vector>

// A file that cannot be opened reads as nullopt.
std::optional<std::string> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);
// What a descriptor gives until its end or an error, such as a child's output pipe.
std::string ReadToEnd(int fd);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

#endif
