// A child process for the fault tests: the real game on the headless display, started from
// wherever it lies, so that its own folder holds "Scores.txt". It plays what its arguments
// name and prints the best scores it holds after each step, one line each.
//
//   reliability_probe [--file-size-limit BYTES] STEP...
//   (the working folder is the game's own once it has started)
//   STEP: win (one move of a puzzle round, then Escape) or reset (the reset command)
#include <Window.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <signal.h>
#include <sys/resource.h>

#include "HeadlessGame.h"
#include "MorvaxView.h"
#include "MorvaxWindow.h"

// The limit a full disk stands for holds for the game's own writes; the report lifts it
// for a moment so that its own lines are not cut short.
static rlim_t sFileSizeLimit = RLIM_INFINITY;

static void SetFileSizeLimit(rlim_t bytes)
{
	struct rlimit limit;
	getrlimit(RLIMIT_FSIZE, &limit);
	limit.rlim_cur = bytes;
	setrlimit(RLIMIT_FSIZE, &limit);
}

// "STEP PUZZLE ACTION | FILE": the best scores held, then what the file holds.
static void Report(HeadlessGame& game, const char* step)
{
	GameState state = game.Now();
	SetFileSizeLimit(RLIM_INFINITY);
	std::ifstream in("Scores.txt", std::ios::binary);
	std::ostringstream content;
	if (in)
		content << in.rdbuf();
	printf("%s %u %u | %s\n", step, state.puzzleHigh, state.actionHigh,
		in ? content.str().c_str() : "<none>");
	fflush(stdout);
	SetFileSizeLimit(sFileSizeLimit);
}

int main(int argc, char** argv)
{
	int first = 1;
	if (argc > 2 && strcmp(argv[1], "--file-size-limit") == 0) {
		// A full disk: writes beyond the limit fail with an error instead of ending us.
		sFileSizeLimit = (rlim_t)strtoull(argv[2], NULL, 10);
		SetFileSizeLimit(sFileSizeLimit);
		struct rlimit limit;
		if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur != sFileSizeLimit
			|| signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
			perror("reliability_probe: file size limit");
			return 2;
		}
		first = 3;
	}

	// No name is put in the program's place: its own folder holds the score file.
	HeadlessGame game(GameSetup::AsStarted());
	if (!game.IsShown()) {
		fprintf(stderr, "reliability_probe: the game's window did not show\n");
		return 2;
	}
	Report(game, "start");
	for (int i = first; i < argc; i++) {
		if (strcmp(argv[i], "win") == 0) {
			game.Command(MSG_NEW_PUZZLE);
			if (!game.PlayAnyMove()) {
				fprintf(stderr, "reliability_probe: a new puzzle with no move\n");
				return 2;
			}
			game.Driver().PressKey(game.Window(), "\x1b");
		} else if (strcmp(argv[i], "reset") == 0) {
			if (!game.ResetScores()) {
				fprintf(stderr, "reliability_probe: the reset was not asked and answered\n");
				return 2;
			}
		} else {
			fprintf(stderr, "reliability_probe: no step %s\n", argv[i]);
			return 2;
		}
		Report(game, argv[i]);
	}
	return game.Quit() ? 0 : 3;
}
