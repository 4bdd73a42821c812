// main: answers --version and --help, else runs the game's application object until the
// player quits.
#include "CommandLine.h"
#include "MorvaxApp.h"

#include <cstdio>

int main(int argc, char** argv)
{
	switch (ParseCommandLine(argc, argv)) {
		case StartAction::kVersion: PrintVersion(stdout); return fflush(stdout) == 0 ? 0 : 1;
		case StartAction::kHelp: PrintHelp(stdout, "morvax"); return fflush(stdout) == 0 ? 0 : 1;
		case StartAction::kPlay: break;
	}
	MorvaxApp app;
	app.Run();
	return 0;
}
