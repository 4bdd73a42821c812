// Path names as text: made absolute and tidied without asking the file system.
#include "storage/PathText.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace kit {

std::string CurrentDirectory()
{
	std::vector<char> buffer(4096);
	for (;;) {
		if (getcwd(buffer.data(), buffer.size()) != nullptr) {
			// A deleted folder comes back as "(unreachable)/..." on some kernels.
			if (buffer[0] != '/')
				return std::string();
			return std::string(buffer.data());
		}
		if (errno != ERANGE || buffer.size() > (1u << 20))
			return std::string();
		buffer.resize(buffer.size() * 2);
	}
}

std::string JoinPath(const std::string& base, const std::string& path)
{
	if (!path.empty() && path[0] == '/')
		return path;
	if (path.empty())
		return base;
	if (!base.empty() && base.back() == '/')
		return base + path;
	return base + "/" + path;
}

std::string NormalizeLexically(const std::string& absolute)
{
	std::string result = std::filesystem::path(absolute).lexically_normal().string();
	// What it leaves: a trailing slash after a folder or a "..", and "//" for the root.
	while (result.size() > 1 && result.back() == '/')
		result.pop_back();
	return result.empty() ? "/" : result;
}

std::string ParentOf(const std::string& normalized)
{
	std::string parent = std::filesystem::path(normalized).parent_path().string();
	return parent.empty() ? "/" : parent;
}

std::string LeafOf(const std::string& normalized)
{
	return std::filesystem::path(normalized).filename().string();
}

}  // namespace kit
