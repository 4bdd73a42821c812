// ScoreLocation: the choice between the executable's folder and the player's data folder
// ($XDG_DATA_HOME/morvax, else ~/.local/share/morvax), and the checks on that folder. Reading
// and writing the file are the score file's own.
#include "ScoreLocation.h"

#include "EchoText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MORVAX_SYSTEM_INSTALL
#define MORVAX_SYSTEM_INSTALL 0
#endif
#ifndef MORVAX_SYSTEM_FOLDER
#define MORVAX_SYSTEM_FOLDER ""
#endif

const char kScoresName[] = "Scores.txt";

static bool IsAbsolute(const std::string& path)
{
	return !path.empty() && path[0] == '/';
}

static std::string Join(const std::string& folder, const std::string& leaf)
{
	if (folder.empty() || folder == ".")
		return leaf;
	if (folder[folder.size() - 1] == '/')
		return folder + leaf;
	return folder + "/" + leaf;
}

// Whether the file at this absolute path could be named at all: shorter than PATH_MAX and
// no part longer than NAME_MAX. Checked before any folder is made, so that a name that
// cannot be finished leaves nothing behind.
static bool FitsInAPath(const std::string& path)
{
	if (path.size() >= PATH_MAX)
		return false;
	std::string::size_type start = 0;
	while (start < path.size()) {
		std::string::size_type end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		if (end - start > NAME_MAX)
			return false;
		start = end + 1;
	}
	return true;
}

// The folder the player's own data goes in, by the XDG rule; empty when neither variable
// holds an absolute path.
static std::string DataHome(const ScoreEnvironment& env)
{
	if (IsAbsolute(env.dataHome))
		return env.dataHome;
	if (IsAbsolute(env.home))
		return Join(env.home, ".local/share");
	return std::string();
}

ScoreEnvironment ScoreEnvironment::FromProcess()
{
	ScoreEnvironment env;
	const char* dataHome = getenv("XDG_DATA_HOME");
	const char* home = getenv("HOME");
	env.dataHome = dataHome != NULL ? dataHome : "";
	env.home = home != NULL ? home : "";
	env.systemInstall = MORVAX_SYSTEM_INSTALL != 0;
	env.systemFolder = MORVAX_SYSTEM_FOLDER;
	return env;
}

ScoreLocation ChooseScoreLocation(const std::string& appFolder, const ScoreEnvironment& env)
{
	const std::string folder = appFolder.empty() ? std::string(".") : appFolder;
	const std::string beside = Join(folder, kScoresName);
	ScoreLocation location;

	// The same folder, whatever names lead to it.
	struct stat here;
	struct stat system;
	const bool inSystemFolder = !env.systemFolder.empty() && stat(folder.c_str(), &here) == 0
		&& stat(env.systemFolder.c_str(), &system) == 0 && here.st_dev == system.st_dev
		&& here.st_ino == system.st_ino;

	struct stat status;
	bool besideExists = lstat(beside.c_str(), &status) == 0;
	if (env.systemInstall || inSystemFolder) {
		// Another player's file (root's, say) is not this player's best to start from.
		besideExists = besideExists && status.st_uid == geteuid();
	} else if (access(folder.c_str(), W_OK) == 0
		|| (besideExists && access(beside.c_str(), W_OK) == 0)) {
		// A folder that takes new files, or a score file there that may be rewritten.
		location.file = beside;
		return location;
	}

	location.seed = besideExists ? beside : std::string();
	std::string dataHome = DataHome(env);
	if (dataHome.empty())
		return location;
	std::string privateFolder = Join(dataHome, "morvax");
	std::string file = Join(privateFolder, kScoresName);
	if (!FitsInAPath(file))
		return location;
	location.privateFolder = privateFolder;
	location.file = file;
	return location;
}

PrivateFolder PreparePrivateFolder(const std::string& path, bool forWriting)
{
	if (!IsAbsolute(path) || !FitsInAPath(Join(path, kScoresName)))
		return PrivateFolder::kUnavailable;
	// Each missing folder from the top down; one made meanwhile by someone else is fine.
	for (std::string::size_type slash = path.find('/', 1); forWriting;
		 slash = path.find('/', slash + 1)) {
		std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
		if (!prefix.empty() && prefix[prefix.size() - 1] != '/' && mkdir(prefix.c_str(), 0700) != 0
			&& errno != EEXIST)
			return PrivateFolder::kUnavailable;
		if (slash == std::string::npos)
			break;
	}

	// The folder itself, not whatever its name leads to: a link, or a folder another user
	// owns, would hand the file to someone who may replace or delete it.
	int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0) {
		struct stat status;
		if (errno == ELOOP
			|| (errno == ENOTDIR && lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)))
			return PrivateFolder::kRefused;
		return PrivateFolder::kUnavailable;
	}
	PrivateFolder result = PrivateFolder::kReady;
	struct stat status;
	if (fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode))
		result = PrivateFolder::kUnavailable;
	else if (status.st_uid != geteuid())
		result = PrivateFolder::kRefused;
	else if (forWriting && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && fchmod(fd, 0700) != 0)
		result = PrivateFolder::kRefused;
	close(fd);
	return result;
}

void ReportRefusedFolder(const std::string& path)
{
	fprintf(stderr,
		"%s: the score folder %s is a link or another user's; the best scores last for this "
		"run\n",
		program_invocation_short_name, EchoText(path).c_str());
}
