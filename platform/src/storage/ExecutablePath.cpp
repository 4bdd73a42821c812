// Where the running executable was started from: argv[0] as the process was started.
//
// The starting folder and argv[0] are taken before main() runs, because the game changes
// its working directory later. A candidate counts only when it names the file that is
// really running (same device and inode as /proc/self/exe), since argv[0] is whatever the
// starting process chose to pass.
#include "storage/ExecutablePath.h"

#include "storage/PathText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace kit {

namespace {

struct StartState {
	std::mutex lock;
	bool computed = false;
	std::string path;
	std::string overridePath;
};

StartState& State()
{
	static StartState sState;
	return sState;
}

std::string ReadArgv0()
{
	std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
	std::string argv0;
	std::getline(cmdline, argv0, '\0');
	return argv0;
}

bool IsRunningFile(const std::string& candidate, const struct stat& running)
{
	struct stat info;
	return stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)
		&& info.st_dev == running.st_dev && info.st_ino == running.st_ino;
}

std::string ProcSelfExe()
{
	char buffer[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (length <= 0)
		return std::string();
	return std::string(buffer, size_t(length));
}

std::string Compute()
{
#ifdef __EMSCRIPTEN__
	// A page has no file it was started from: its folder is where the page keeps its files
	// (the browser's storage is mounted there).
	return "/morvax/morvax";
#endif
	std::string argv0 = ReadArgv0();
	std::string startFolder = CurrentDirectory();
	struct stat running;
	bool haveRunning = stat("/proc/self/exe", &running) == 0;

	std::vector<std::string> candidates;
	if (argv0.find('/') != std::string::npos) {
		if (argv0[0] == '/' || !startFolder.empty())
			candidates.push_back(JoinPath(startFolder, argv0));
	} else if (!argv0.empty()) {
		// The same search the shell made: PATH in order, an empty entry meaning ".".
		const char* pathVariable = getenv("PATH");
		std::string searchPath =
			pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
		size_t start = 0;
		while (start <= searchPath.size()) {
			size_t end = searchPath.find(':', start);
			if (end == std::string::npos)
				end = searchPath.size();
			std::string folder =
				end > start ? searchPath.substr(start, end - start) : std::string(1, '.');
			if (folder[0] == '/' || !startFolder.empty()) {
				std::string candidate = JoinPath(JoinPath(startFolder, folder), argv0);
				if (access(candidate.c_str(), X_OK) == 0)
					candidates.push_back(candidate);
			}
			start = end + 1;
		}
	}

	for (const std::string& candidate : candidates) {
		std::string tidy = NormalizeLexically(candidate);
		if (!haveRunning || IsRunningFile(tidy, running))
			return tidy;
		// Text alone gets ".." wrong below a linked folder; the folder resolved on disk
		// still holds the same entry, so try that before giving up on argv[0].
		char folder[PATH_MAX];
		std::string rawFolder = candidate.substr(0, candidate.rfind('/') + 1);
		if (realpath(rawFolder.c_str(), folder) != nullptr) {
			std::string resolved = JoinPath(folder, LeafOf(tidy));
			if (IsRunningFile(resolved, running))
				return resolved;
		}
	}
	return ProcSelfExe();
}

}  // namespace

std::string ExecutablePath()
{
	StartState& state = State();
	std::lock_guard<std::mutex> guard(state.lock);
	if (!state.overridePath.empty())
		return state.overridePath;
	if (!state.computed) {
		state.path = Compute();
		state.computed = true;
	}
	return state.path;
}

void SetExecutablePathOverride(const std::string& path)
{
	StartState& state = State();
	std::lock_guard<std::mutex> guard(state.lock);
	state.overridePath = path;
}

}  // namespace kit
