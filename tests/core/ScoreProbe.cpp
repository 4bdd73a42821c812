// ScoreProbe: starts the game's view in a process of its own, the way the program does, on the
// headless display, and reports the best scores it holds and the working folder it ends in.
//
//   probe read               prints "<puzzle> <action> <working folder>"
//   probe write P A          sets both best scores, writes the file, then prints as read
//   probe hammer             writes ever new pairs (see ProbePair) until it is killed;
//                            prints "ready" once the first pair is on disk
#include <Application.h>

#include "HeadlessDriver.h"
#include "MorvaxView.h"
#include "ProbePair.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

static void
Report(const MorvaxView* view)
{
	char folder[4096];
	if (getcwd(folder, sizeof(folder)) == NULL)
		strcpy(folder, "?");
	printf("%u %u %s\n", view->fPuzzleHigh, view->fActionHigh, folder);
	fflush(stdout);
}


int
main(int argc, char** argv)
{
	if (argc < 2)
		return 2;
	std::string command = argv[1];

	// No executable override: app_info names this program as it was started.
	kit::testing::HeadlessDriver driver;
	BApplication app("application/x-vnd.Vek-Morvax");
	MorvaxView* view = new MorvaxView(BRect(0, 0, 320, 300));

	if (command == "read") {
		Report(view);
	} else if (command == "write" && argc == 4) {
		view->fPuzzleHigh = (uint32)strtoul(argv[2], NULL, 10);
		view->fActionHigh = (uint32)strtoul(argv[3], NULL, 10);
		view->WriteScores();
		Report(view);
	} else if (command == "hammer") {
		for (uint32 i = 1;; i++) {
			view->fPuzzleHigh = i;
			view->fActionHigh = ProbePair(i);
			view->WriteScores(true);
			if (i == 1) {
				printf("ready\n");
				fflush(stdout);
			}
		}
	} else {
		delete view;
		return 2;
	}

	delete view;
	return 0;
}
