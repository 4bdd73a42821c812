// with_xvfb: runs a command under a private Xvfb, the tests' own, and stops the server after it.
//
//   with_xvfb [--screen WIDTHxHEIGHTxDEPTH] -- PROGRAM [ARGUMENT...]
//
// The command sees DISPLAY set to the server and no other way to a display; its output is this
// program's own, and its exit status is this program's.
#include "ChildProcess.h"
#include "XServer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
	std::string screen = "1024x768x24";
	int first = 1;
	if (first + 1 < argc && strcmp(argv[first], "--screen") == 0) {
		screen = argv[first + 1];
		first += 2;
	}
	if (first < argc && strcmp(argv[first], "--") == 0)
		first++;
	if (first >= argc) {
		fprintf(stderr,
			"usage: with_xvfb [--screen WIDTHxHEIGHTxDEPTH] -- PROGRAM "
			"[ARGUMENT...]\n");
		return 2;
	}

	XServer server("", screen);
	if (!server.IsReady()) {
		fprintf(stderr, "with_xvfb: %s\n", server.Error().c_str());
		return 1;
	}
	ChildProcess::Options options;
	options.argv.assign(argv + first, argv + argc);
	options.display = server.Name();
	options.stdoutFd = 1;
	options.stderrFd = 2;
	ChildProcess command(options);
	if (!command.IsStarted()) {
		fprintf(stderr, "with_xvfb: cannot start %s\n", argv[first]);
		return 1;
	}
	std::optional<int> status;
	while (!status)
		status = command.Wait(60 * 60 * 1000);
	return *status;
}
