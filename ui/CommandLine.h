// CommandLine: the two options the game answers before it opens any window.
#ifndef MORVAX_COMMAND_LINE_H
#define MORVAX_COMMAND_LINE_H

#include <cstdio>

// What main() does with the arguments it was given.
enum class StartAction {
	kPlay,
	kVersion,
	kHelp
};

// "--version" and "--help" (also "-h"); the first of them counts. Anything else is ignored,
// as the game takes no arguments.
StartAction ParseCommandLine(int argc, const char* const* argv);

// The texts of --version and --help.
void PrintVersion(FILE* out);
void PrintHelp(FILE* out, const char* programName);

#endif
