// Whole-file helpers for tests, on the standard streams and std::filesystem.
#include "WholeFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

// Moves whole files, pipe contents and folder listings between the system and memory. Files pass
// through binary streams, so line ends stay as they are. A file that cannot be opened reads as
// nullopt, while a folder that cannot be opened makes FolderEntries() throw.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file.is_open())
		return std::nullopt;
	std::ostringstream content;
	// An empty file sets failbit on content, yet str() still gives an empty string, distinct from
	// nullopt.
	content << file.rdbuf();
	return content.str();
}

void WriteWholeFile(const std::string& path, const std::string& content)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file << content;
}

std::string ReadToEnd(int fd)
{
	std::string text;
	char buffer[512];
	ssize_t got;
	// A pipe ends only when every copy of its write end is closed, the caller's own included.
	while ((got = read(fd, buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(got));
	return text;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
	std::vector<std::string> names;
	for (const std::filesystem::directory_entry& entry :
		std::filesystem::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	// The iterator's order is unspecified, so sorting makes listings comparable.
	std::sort(names.begin(), names.end());
	return names;
}
