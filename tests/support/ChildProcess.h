// ChildProcess: a program the end-to-end tests start, watch and stop, with its own environment.
#ifndef MORVAX_E2E_CHILD_PROCESS_H
#define MORVAX_E2E_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
public:
	struct Options {
		std::vector<std::string> argv;
		// The display to reach, as in DISPLAY; empty leaves the child with no display at all.
		std::string display;
		std::string workingDirectory;  // empty: the test's own
		std::string stdoutPath;        // empty: /dev/null
		int stdoutFd = -1;             // instead of stdoutPath: a pipe the caller reads
		std::string stderrPath;        // empty: /dev/null
		int keepFd = -1;               // a descriptor the child inherits (Xvfb's -displayfd)
	};

	// Starts the program; check IsStarted() afterwards.
	explicit ChildProcess(const Options& options);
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

	// Runs a program to its end and gives back its standard output; nothing if it did not end
	// in time (it is killed then) or could not be started.
	static std::optional<int> Run(const std::vector<std::string>& argv,
		const std::string& display, int timeoutMs, std::string* output = nullptr);

	// Appends what a pipe brings to *text until its writer closes it, the deadline passes or
	// enough(*text) says that the wait is over.
	static void ReadPipe(int fd, std::chrono::steady_clock::time_point deadline,
		std::string* text, const std::function<bool(const std::string&)>& enough = {});

private:
	void _Reap(int status);

	pid_t fPid = -1;
	std::optional<int> fStatus;
};

#endif
