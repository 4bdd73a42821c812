// ScoreLocation: the choice between the executable's folder and the player's data folder
// ($XDG_DATA_HOME/morvax, else ~/.local/share/morvax). Only the choice lives here; reading and
// writing the file are the score file's own.
#include "ScoreLocation.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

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
	return env;
}

ScoreLocation ChooseScoreLocation(const std::string& appFolder, const ScoreEnvironment& env)
{
	const std::string folder = appFolder.empty() ? std::string(".") : appFolder;
	const std::string beside = Join(folder, kScoresName);
	ScoreLocation location;

	// A folder that takes new files, or a score file there that may be rewritten: as always.
	struct stat status;
	bool besideExists = lstat(beside.c_str(), &status) == 0;
	if (access(folder.c_str(), W_OK) == 0 || (besideExists && access(beside.c_str(), W_OK) == 0)) {
		location.file = beside;
		return location;
	}

	location.seed = besideExists ? beside : std::string();
	std::string dataHome = DataHome(env);
	if (dataHome.empty())
		return location;
	location.privateFolder = Join(dataHome, "morvax");
	location.file = Join(location.privateFolder, kScoresName);
	return location;
}

bool MakePrivateFolder(const std::string& path)
{
	if (!IsAbsolute(path))
		return false;
	// Each missing folder from the top down; one made meanwhile by someone else is fine.
	for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
		std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
		if (!prefix.empty() && prefix[prefix.size() - 1] != '/' && mkdir(prefix.c_str(), 0700) != 0
			&& errno != EEXIST)
			return false;
		if (slash == std::string::npos)
			break;
	}
	struct stat status;
	return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
