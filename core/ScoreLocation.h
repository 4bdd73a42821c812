// ScoreLocation: where the score file lives. Beside the executable whenever that folder, or
// the score file already in it, may be written; otherwise in the player's own data folder,
// started from the file beside the executable so that nothing is lost in the move. A program
// installed for every user of the system never writes beside itself, whoever runs it: every
// player, root too, keeps the scores in a folder of their own. That is a program built with
// MORVAX_SYSTEM_INSTALL (the Debian package), or one that lies in the install folder it was
// configured for when that folder is outside the home of whoever configured the build.
#ifndef MORVAX_SCORE_LOCATION_H
#define MORVAX_SCORE_LOCATION_H

#include <string>

// What the choice depends on besides the folders themselves.
struct ScoreEnvironment {
	std::string dataHome;  // XDG_DATA_HOME; counts only when it is an absolute path
	std::string home;  // HOME; counts only when it is an absolute path
	// Installed for every user of the system: the file beside the executable is never
	// written, and read (to start from) only when it is the player's own.
	bool systemInstall = false;
	// The folder a system-wide install puts the program in; a program found there counts as
	// systemInstall. Empty when the build was configured for an install of the user's own.
	std::string systemFolder;

	// The running process's variables and the way the program was built.
	static ScoreEnvironment FromProcess();
};

struct ScoreLocation {
	// The file read at start and written at each change; empty when no file may be written,
	// so that the best scores live in memory only.
	std::string file;
	// The file read when `file` does not exist yet; empty when there is none to start from.
	std::string seed;
	// The player's folder that holds `file`, made (mode 0700) before the first write; empty
	// when the file lies beside the executable.
	std::string privateFolder;
};

// The name every score file has.
extern const char kScoresName[];

// appFolder is the executable's folder ("." when it is the working folder).
ScoreLocation ChooseScoreLocation(const std::string& appFolder, const ScoreEnvironment& env);

enum class PrivateFolder {
	kReady,  // the player's own folder, open to no one else
	kRefused,  // a link, or a folder of another user's, is in its place
	kUnavailable,  // it cannot be made (no room, a file in the way, a name too long)
};

// Checks the folder itself, opened without following a link: it must be a folder of the user
// the game runs as. forWriting: first makes path and any missing folder above it with mode
// 0700 (narrowed by the umask), and narrows one that other users may write to 0700; makes no
// folder at all when the whole file name would not fit in a path. Without it, nothing is
// changed, and a folder not there yet is kUnavailable.
PrivateFolder PreparePrivateFolder(const std::string& path, bool forWriting);

// The one line said on standard error when the player's folder is refused: its name, quoted
// and cut short, and that the best scores last for this run.
void ReportRefusedFolder(const std::string& path);

#endif
