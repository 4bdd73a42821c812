// Path names as text: made absolute and tidied without asking the file system.
#include "storage/PathText.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kit {

std::string
CurrentDirectory()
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

std::string
JoinPath(const std::string& base, const std::string& path)
{
	if (!path.empty() && path[0] == '/')
		return path;
	if (path.empty())
		return base;
	if (!base.empty() && base.back() == '/')
		return base + path;
	return base + "/" + path;
}

std::string
NormalizeLexically(const std::string& absolute)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= absolute.size()) {
		size_t end = absolute.find('/', start);
		if (end == std::string::npos)
			end = absolute.size();
		std::string part = absolute.substr(start, end - start);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".") {
			parts.push_back(std::move(part));
		}
		start = end + 1;
	}
	if (parts.empty())
		return "/";
	std::string result;
	for (const std::string& part : parts)
		result += "/" + part;
	return result;
}

std::string
ParentOf(const std::string& normalized)
{
	size_t slash = normalized.rfind('/');
	if (slash == std::string::npos || slash == 0)
		return "/";
	return normalized.substr(0, slash);
}

std::string
LeafOf(const std::string& normalized)
{
	size_t slash = normalized.rfind('/');
	if (slash == std::string::npos)
		return normalized;
	return normalized.substr(slash + 1);
}

}  // namespace kit
