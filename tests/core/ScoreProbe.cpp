// ScoreProbe: starts the game in a process of its own, the way the program does, on the
// headless display, and reports the best scores it holds and the working folder it ends in.
//
//   probe read               prints "<puzzle> <action> <working folder>"
//   probe write P A          sets both best scores, writes the file, then prints as read
//   probe hammer             writes ever new pairs (see ProbePair) until it is killed;
//                            prints "ready" once the first pair is on disk
//   probe --system-install read | write P A
//                            as above, the score file found as a program built for a
//                            system-wide install finds it
//   probe --installed-in FOLDER read | write P A
//                            as above, as a program configured to be installed for every
//                            user in FOLDER finds it
#include "HeadlessGame.h"
#include "MorvaxView.h"
#include "ProbePair.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

static void Report(const GameState& state)
{
	char folder[4096];
	if (getcwd(folder, sizeof(folder)) == NULL)
		strcpy(folder, "?");
	printf("%u %u %s\n", state.puzzleHigh, state.actionHigh, folder);
	fflush(stdout);
}

int main(int argc, char** argv)
{
	bool systemInstall = argc > 1 && strcmp(argv[1], "--system-install") == 0;
	const char* installedIn = argc > 2 && strcmp(argv[1], "--installed-in") == 0 ? argv[2] : NULL;
	if (systemInstall || installedIn != NULL) {
		argv += installedIn != NULL ? 2 : 1;
		argc -= installedIn != NULL ? 2 : 1;
	}
	if (argc < 2)
		return 2;
	std::string command = argv[1];
	if (command != "read" && !(command == "write" && argc == 4) && command != "hammer")
		return 2;

	// No name is put in the program's place: app_info names this program as it was started.
	HeadlessGame game(GameSetup::AsStarted());
	if (!game.IsShown())
		return 3;
	MorvaxView* view = game.View();
	if (systemInstall || installedIn != NULL) {
		game.OnWindow([&] {
			ScoreEnvironment environment = ScoreEnvironment::FromProcess();
			environment.systemInstall = systemInstall;
			if (installedIn != NULL)
				environment.systemFolder = installedIn;
			view->fPuzzleHigh = 0;
			view->fActionHigh = 0;
			view->ReadScores(environment);
		});
	}

	if (command == "write") {
		game.OnWindow([&] {
			view->fPuzzleHigh = (uint32)strtoul(argv[2], NULL, 10);
			view->fActionHigh = (uint32)strtoul(argv[3], NULL, 10);
			view->WriteScores();
		});
	} else if (command == "hammer") {
		game.OnWindow([&] {
			for (uint32 i = 1;; i++) {
				view->fPuzzleHigh = i;
				view->fActionHigh = ProbePair(i);
				view->WriteScores(true);
				if (i == 1) {
					printf("ready\n");
					fflush(stdout);
				}
			}
		});
	}
	Report(game.Now());
	return 0;
}
