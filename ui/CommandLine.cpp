// CommandLine: --version and --help, answered without a display or the single-launch check,
// so that they work on a console and while another instance runs.
#include "CommandLine.h"

#include <cstring>

#include "MorvaxVersion.h"

// Scans the arguments from left to right and returns at the first one it knows, so "--help
// --version" gives kHelp. The two print functions only write to the stream the caller passes;
// ending the program is left to the caller.
StartAction ParseCommandLine(int argc, const char* const* argv)
{
	// Index 0 holds the program's name, so with argc at 0 or 1 the loop never runs and the result
	// is kPlay.
	for (int i = 1; i < argc; i++) {
		// strcmp must not be given a null pointer, so a null entry ends the scan early.
		if (argv[i] == NULL)
			break;
		if (strcmp(argv[i], "--version") == 0)
			return StartAction::kVersion;
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)
			return StartAction::kHelp;
	}
	return StartAction::kPlay;
}

void PrintVersion(FILE* out)
{
	fprintf(out, "Morvax %s\n", MORVAX_VERSION_TEXT);
}

void PrintHelp(FILE* out, const char* programName)
{
	// The adjacent literals join into one format string whose single %s takes programName; a
	// percent sign added to the text must be written as %%.
	fprintf(out,
		"Usage: %s [--version | --help]\n"
		"Morvax, a tile-clearing game: click a group of two or more equal blocks to clear it.\n"
		"\n"
		"  --version   print the version and exit\n"
		"  --help      print this help and exit\n"
		"\n"
		"Playing: the pointer or the arrow keys move the cursor; a click, Enter or Space\n"
		"clears the group under it. Escape ends the round. Pause or P pauses an action round\n"
		"(so do minimising and leaving the window); a click or any key goes on. F10 opens\n"
		"the menus, F1 the About alert. Ctrl (or Alt) with P, A, E, S, Q, H: new puzzle,\n"
		"new action game, end the round, reset the best scores (asks first), quit, About.\n"
		"\n"
		"With no option the game opens its window; a second start on the same display brings\n"
		"the running window to the front. The best scores are kept in Scores.txt beside the\n"
		"program, or in $XDG_DATA_HOME/morvax/ when that folder cannot be written or the\n"
		"program is installed system-wide.\n"
		"\n"
		"On a Wayland desktop (WAYLAND_DISPLAY set) the window opens there, else on X11;\n"
		"SDL_VIDEODRIVER=x11 forces X11. MORVAX_SCALE=N draws at N screen pixels a pixel.\n"
		"See morvax(6).\n",
		programName);
}
