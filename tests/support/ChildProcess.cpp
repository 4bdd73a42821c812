// ChildProcess: a program the end-to-end tests start, watch and stop, with its own environment.
#include "ChildProcess.h"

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

extern char** environ;

namespace {

// The caller's environment without any way to a display, plus the one asked for. A Wayland
// socket or a forced SDL driver from the developer's desktop must not leak into the tests.
std::vector<std::string> ChildEnvironment(const std::string& display)
{
	std::vector<std::string> result;
	for (char** entry = environ; *entry != nullptr; entry++) {
		std::string text = *entry;
		std::string name = text.substr(0, text.find('='));
		if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "SDL_VIDEODRIVER")
			continue;
		result.push_back(text);
	}
	if (!display.empty())
		result.push_back("DISPLAY=" + display);
	return result;
}

int OpenForChild(const std::string& path, int flags)
{
	return open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
}

}  // namespace


ChildProcess::ChildProcess(const Options& options)
{
	if (options.argv.empty())
		return;
	// Everything the child needs is prepared before fork, so that the child only calls
	// async-signal-safe functions.
	std::vector<std::string> environment = ChildEnvironment(options.display);
	std::vector<char*> envp;
	for (std::string& entry : environment)
		envp.push_back(entry.data());
	envp.push_back(nullptr);
	std::vector<std::string> args = options.argv;
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);

	int in = OpenForChild("", O_RDONLY);
	int out = options.stdoutFd >= 0 ? fcntl(options.stdoutFd, F_DUPFD_CLOEXEC, 3)
		: OpenForChild(options.stdoutPath, O_WRONLY | O_CREAT | O_TRUNC);
	int err = OpenForChild(options.stderrPath, O_WRONLY | O_CREAT | O_TRUNC);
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
		if (options.keepFd >= 0) {
			int flags = fcntl(options.keepFd, F_GETFD);
			fcntl(options.keepFd, F_SETFD, flags & ~FD_CLOEXEC);
		}
		if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
			_exit(126);
		execvpe(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	close(in);
	close(out);
	close(err);
	fPid = pid;
}


ChildProcess::~ChildProcess()
{
	if (IsRunning()) {
		Kill(SIGKILL);
		Wait(5000);
	}
}


bool
ChildProcess::IsRunning()
{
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


std::optional<int>
ChildProcess::Wait(int timeoutMs)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (IsRunning()) {
		if (std::chrono::steady_clock::now() >= deadline)
			return std::nullopt;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return fStatus;
}


void
ChildProcess::Kill(int signal)
{
	if (IsRunning())
		kill(fPid, signal);
}


void
ChildProcess::_Reap(int status)
{
	if (WIFEXITED(status))
		fStatus = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		fStatus = 128 + WTERMSIG(status);
	else
		fStatus = -1;
}


std::optional<int>
ChildProcess::Run(const std::vector<std::string>& argv, const std::string& display,
	int timeoutMs, std::string* output)
{
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return std::nullopt;
	Options options;
	options.argv = argv;
	options.display = display;
	options.stdoutFd = fds[1];
	ChildProcess child(options);
	close(fds[1]);
	if (!child.IsStarted()) {
		close(fds[0]);
		return std::nullopt;
	}

	std::string text;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	ReadPipe(fds[0], deadline, &text);
	close(fds[0]);
	auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
		deadline - std::chrono::steady_clock::now()).count();
	std::optional<int> status = child.Wait(int(std::max<long long>(left, 0)));
	if (output != nullptr)
		*output = text;
	return status;
}


void
ChildProcess::ReadPipe(int fd, std::chrono::steady_clock::time_point deadline,
	std::string* text, const std::function<bool(const std::string&)>& enough)
{
	while (!enough || !enough(*text)) {
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now()).count();
		if (left <= 0)
			return;
		pollfd poller{fd, POLLIN, 0};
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
