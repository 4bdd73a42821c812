// ChildProcess: fork and exec, with everything the child needs made before the fork.
#include "ChildProcess.h"

#include "TempFolder.h"
#include "WholeFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Starts a program, or a function in a forked copy of this process, and follows it to its end. The
// parent polls without blocking, and the first poll that finds the child ended stores its status,
// on which later calls rely. Run wraps this for callers who want the output too, sending it to
// files that are read once the child is gone.
extern char** environ;

namespace {

const char* const kDisplayVariables[] = {
	"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"};

// The caller's environment with the options' changes.
std::vector<std::string> ChildEnvironment(const ChildProcess::Options& options)
{
	std::vector<std::pair<std::string, std::string>> set = options.set;
	std::vector<std::string> unset = options.unset;
	// A given display clears all four variables first, so that an inherited one cannot lead the
	// child elsewhere; an empty one leaves it with no display at all.
	if (options.display) {
		unset.insert(unset.end(), std::begin(kDisplayVariables), std::end(kDisplayVariables));
		if (!options.display->empty())
			set.emplace_back("DISPLAY", *options.display);
	}
	std::vector<std::string> result;
	for (char** entry = environ; *entry != nullptr; entry++) {
		std::string text = *entry;
		std::string name = text.substr(0, text.find('='));
		bool drop = std::find(unset.begin(), unset.end(), name) != unset.end();
		for (const auto& given : set)
			drop = drop || name == given.first;
		if (!drop)
			result.push_back(text);
	}
	// Added after the filtering, so a name both unset and set ends up set, and no inherited entry
	// of that name stays beside it.
	for (const auto& given : set)
		result.push_back(given.first + "=" + given.second);
	return result;
}

// What execvp would run for a name without a slash, looked up in the child's own PATH rather
// than the caller's.
std::string SearchPath(const std::string& name, const std::vector<std::string>& environment)
{
	if (name.find('/') != std::string::npos)
		return name;
	std::string path = "/usr/bin:/bin";
	for (const std::string& entry : environment) {
		if (entry.rfind("PATH=", 0) == 0)
			path = entry.substr(5);
	}
	size_t start = 0;
	// The <= lets a trailing colon count: "/bin:" yields "/bin" and then an empty folder, which
	// means the current one.
	while (start <= path.size()) {
		size_t end = path.find(':', start);
		if (end == std::string::npos)
			end = path.size();
		std::string folder = path.substr(start, end - start);
		std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return name;
}

// An empty path stands for /dev/null: input ends at once and output is dropped.
int OpenForChild(const std::string& path, int flags)
{
	return open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
}

int StatusOf(int status)
{
	if (WIFEXITED(status))
		return WEXITSTATUS(status);
	// A child ended by SIGKILL (9) gives 137, as a shell would report it.
	if (WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return -1;
}

}  // namespace

ChildProcess::ChildProcess(const Options& options)
{
	if (options.argv.empty())
		return;
	// Everything the child needs is prepared before fork, so that the child only calls
	// async-signal-safe functions.
	std::vector<std::string> environment = ChildEnvironment(options);
	// These pointers reach into the strings of environment, which must not change or go away
	// before execve.
	std::vector<char*> envp;
	for (std::string& entry : environment)
		envp.push_back(entry.data());
	envp.push_back(nullptr);
	std::vector<std::string> args;
	if (options.asNobody)
		args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
	args.insert(args.end(), options.argv.begin(), options.argv.end());
	// With asNobody the file option is not used: setpriv is what runs, and the command becomes its
	// arguments. Otherwise file may differ from the argv[0] the child sees.
	std::string file = options.asNobody ? args[0]
		: options.file.empty()          ? options.argv[0]
										: options.file;
	file = SearchPath(file, environment);
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);

	int in = OpenForChild("", O_RDONLY);
	// A given descriptor wins over a path. It is duplicated at 3 or above, so that the dup2 calls
	// onto 0 to 2 cannot overwrite it and closing the copy leaves the caller's own open.
	int out = options.stdoutFd >= 0
		? fcntl(options.stdoutFd, F_DUPFD_CLOEXEC, 3)
		: OpenForChild(options.stdoutPath, O_WRONLY | O_CREAT | O_TRUNC);
	int err = options.stderrFd >= 0
		? fcntl(options.stderrFd, F_DUPFD_CLOEXEC, 3)
		: OpenForChild(options.stderrPath, O_WRONLY | O_CREAT | O_TRUNC);
	if (in < 0 || out < 0 || err < 0) {
		for (int fd : {in, out, err}) {
			if (fd >= 0)
				close(fd);
		}
		return;
	}

	pid_t pid = fork();
	if (pid == 0) {
		dup2(in, 0);
		dup2(out, 1);
		dup2(err, 2);
		// Descriptor flags belong to each process, so clearing this one after fork leaves the
		// parent's descriptor close-on-exec.
		if (options.keepFd >= 0) {
			int flags = fcntl(options.keepFd, F_GETFD);
			fcntl(options.keepFd, F_SETFD, flags & ~FD_CLOEXEC);
		}
		// A child that never reaches its program ends with 126 for the folder or 127 for the exec.
		// _exit keeps it from flushing stdio buffers copied from the parent.
		if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
			_exit(126);
		execve(file.c_str(), argv.data(), envp.data());
		_exit(127);
	}
	// If a pipe was passed, its reader sees the end only once the parent's copies are closed too.
	close(in);
	close(out);
	close(err);
	fPid = pid;
}

ChildProcess::ChildProcess(const std::function<int()>& body)
{
	pid_t pid = fork();
	// Only the low eight bits of the result survive as status: 256 would read as 0.
	if (pid == 0)
		_exit(body());
	fPid = pid;
}

ChildProcess::~ChildProcess()
{
	// Waiting after the kill reaps the child, so that no zombie is left.
	if (IsRunning()) {
		Kill(SIGKILL);
		Wait(5000);
	}
}

bool ChildProcess::IsRunning()
{
	// waitpid hands out a status once, and a reaped pid may be reused, so it is not asked about
	// again.
	if (fPid <= 0 || fStatus)
		return false;
	int status = 0;
	pid_t done = waitpid(fPid, &status, WNOHANG);
	if (done == fPid) {
		_Reap(status);
		return false;
	}
	return done == 0;
}

std::optional<int> ChildProcess::Wait(int timeoutMs)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	// Short children are seen to end soon; a long one is not woken for every few steps.
	std::chrono::milliseconds pause(1);
	while (IsRunning()) {
		if (std::chrono::steady_clock::now() >= deadline)
			return std::nullopt;
		std::this_thread::sleep_for(pause);
		// The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms. Running out of time does not kill the
		// child.
		pause = std::min(pause * 2, std::chrono::milliseconds(50));
	}
	return fStatus;
}

void ChildProcess::Kill(int signal)
{
	// The check also keeps a failed fork's -1 away from kill, which would signal every process it
	// may.
	if (IsRunning())
		kill(fPid, signal);
}

void ChildProcess::_Reap(int status)
{
	fStatus = StatusOf(status);
}

ChildProcess::Result ChildProcess::Run(Options options, int timeoutMs)
{
	TempFolder output("morvax-child");
	options.stdoutPath = output / "out";
	options.stdoutFd = -1;
	options.stderrPath = output / "err";
	options.stderrFd = -1;
	Result result;
	{
		// The inner scope ends the child before the files are read: one that timed out is killed
		// by the destructor, and its status stays empty.
		ChildProcess child(options);
		if (!child.IsStarted())
			return result;
		result.status = child.Wait(timeoutMs);
	}
	result.out = ReadWholeFile(output / "out").value_or("");
	result.err = ReadWholeFile(output / "err").value_or("");
	return result;
}

std::optional<int> ChildProcess::RunInChild(const std::function<int()>& body, int timeoutMs)
{
	ChildProcess child(body);
	if (!child.IsStarted())
		return std::nullopt;
	return child.Wait(timeoutMs);
}

void ChildProcess::ReadPipe(int fd, std::chrono::steady_clock::time_point deadline,
	std::string* text, const std::function<bool(const std::string&)>& enough)
{
	// Tested before each read, so text that already suffices costs no wait. Without a predicate,
	// reading goes on to the end of the pipe or the deadline.
	while (!enough || !enough(*text)) {
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
						.count();
		if (left <= 0)
			return;
		pollfd poller{fd, POLLIN, 0};
		// A timeout or an interrupted poll goes round again, where the time left is worked out
		// afresh.
		if (poll(&poller, 1, int(left)) <= 0)
			continue;
		char buffer[4096];
		ssize_t got = read(fd, buffer, sizeof buffer);
		if (got > 0)
			text->append(buffer, size_t(got));
		else if (got == 0 || errno != EINTR)
			return;
	}
}
