// RunChild: fork and exec with the output in files of a temporary folder, so that a child
// that prints much never blocks on a pipe.
#include "ChildProcess.h"

#include "TempFolder.h"
#include "WholeFile.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs one program and waits for it. The parent builds the arguments and environment, then forks;
// the child redirects its output, changes folder and executes. The parent polls every 10
// milliseconds until the child ends or the time is up, then reads both files back.
extern char** environ;

ChildResult
RunChild(const ChildOptions& options)
{
	TempFolder output("morvax-child");
	std::string outPath = output / "out";
	std::string errPath = output / "err";

	std::vector<std::string> words;
	if (options.asNobody)
		words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
	words.insert(words.end(), options.argv.begin(), options.argv.end());

	std::vector<std::string> environment;
	for (char** entry = environ; *entry != nullptr; entry++) {
		std::string text = *entry;
		std::string name = text.substr(0, text.find('='));
		bool drop = false;
		for (const std::string& gone : options.unset)
			drop = drop || name == gone;
		// A variable about to be set is dropped as well, so no name appears twice. A name in both
		// lists ends up set.
		for (const auto& given : options.set)
			drop = drop || name == given.first;
		if (!drop)
			environment.push_back(text);
	}
	for (const auto& given : options.set)
		environment.push_back(given.first + "=" + given.second);

	// Everything the child needs is made before the fork.
	std::vector<char*> argv;
	for (std::string& word : words)
		argv.push_back(word.data());
	argv.push_back(nullptr);
	std::vector<char*> envp;
	for (std::string& text : environment)
		envp.push_back(text.data());
	envp.push_back(nullptr);

	ChildResult result;
	pid_t child = fork();
	if (child < 0)
		return result;
	if (child == 0) {
		int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		// The files are opened before setpriv changes the user, so nobody needs no rights to the
		// folder. _exit keeps the child from flushing stdio buffers copied from the parent; 126
		// means the setup failed, 127 the execve.
		if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0
			|| chdir(options.folder.c_str()) != 0)
			_exit(126);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}

	int status = 0;
	auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(options.giveUpSeconds);
	for (;;) {
		pid_t done = waitpid(child, &status, WNOHANG);
		if (done == child)
			break;
		// The status stays -1 here, as after a failed fork.
		if (done < 0)
			return result;
		if (std::chrono::steady_clock::now() > giveUp) {
			kill(child, SIGKILL);
			waitpid(child, &status, 0);
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	// A child killed at the deadline gives 128 + 9 = 137.
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	result.out = ReadWholeFile(outPath).value_or("");
	result.err = ReadWholeFile(errPath).value_or("");
	return result;
}
