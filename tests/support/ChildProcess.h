// ChildProcess: a program or a function a test runs in a process of its own, watches and stops:
// its environment, working folder, user and output as the test needs them.
#ifndef MORVAX_TESTS_CHILD_PROCESS_H
#define MORVAX_TESTS_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChildProcess {
public:
	struct Options {
		std::vector<std::string> argv;
		// What is executed, when it is not argv[0]. As with execvp, a name without a slash is
		// looked up in PATH, the child's own.
		std::string file;
		std::vector<std::string> unset;  // variables taken away
		std::vector<std::pair<std::string, std::string>> set;  // variables given
		// The display to reach, as in DISPLAY. When given, every other way to a display (a
		// Wayland socket, a forced SDL driver from the developer's desktop) is taken away, and
		// an empty name leaves the child with no display at all.
		std::optional<std::string> display;
		std::string workingDirectory;  // empty: the test's own
		std::string stdoutPath;  // empty: /dev/null
		int stdoutFd = -1;  // instead of stdoutPath: a pipe the caller reads
		std::string stderrPath;  // empty: /dev/null
		int stderrFd = -1;
		int keepFd = -1;  // a descriptor the child inherits (Xvfb's -displayfd)
		bool asNobody = false;  // run through setpriv as the user nobody
	};

	// Starts the program; check IsStarted() afterwards.
	explicit ChildProcess(const Options& options);
	// Runs body in a forked copy of this process, which ends with what body returns.
	explicit ChildProcess(const std::function<int()>& body);
	// Kills a child that still runs and reaps it.
	~ChildProcess();

	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	bool IsStarted() const { return fPid > 0; }
	pid_t Pid() const { return fPid; }
	bool IsRunning();

	// The exit status once the child has ended by itself within the time, or nothing; a child
	// ended by a signal reports 128 plus the signal's number.
	std::optional<int> Wait(int timeoutMs);
	void Kill(int signal);

	struct Result {
		// The exit status as Wait gives it; nothing when the program could not be started or
		// did not end in time (it is killed then).
		std::optional<int> status;
		std::string out;
		std::string err;
	};
	// Runs a program to its end, its output in files of a temporary folder so that a child
	// that prints much never blocks on a pipe.
	static Result Run(Options options, int timeoutMs = 60000);
	// Runs body in a forked copy of this process and gives its exit status.
	static std::optional<int> RunInChild(const std::function<int()>& body, int timeoutMs = 60000);

	// Appends what a pipe brings to *text until its writer closes it, the deadline passes or
	// enough(*text) says that the wait is over.
	static void ReadPipe(int fd, std::chrono::steady_clock::time_point deadline, std::string* text,
		const std::function<bool(const std::string&)>& enough = {});

private:
	void _Reap(int status);

	pid_t fPid = -1;
	std::optional<int> fStatus;
};

#endif
