// ScoreLocation: where the score file lives. Beside the executable whenever that folder, or
// the score file already in it, may be written; otherwise in the player's own data folder,
// started from the file beside the executable so that nothing is lost in the move.
#ifndef MORVAX_SCORE_LOCATION_H
#define MORVAX_SCORE_LOCATION_H

#include <string>

// What the choice depends on besides the folders themselves.
struct ScoreEnvironment {
	std::string dataHome;  // XDG_DATA_HOME; counts only when it is an absolute path
	std::string home;  // HOME; counts only when it is an absolute path

	// The running process's variables.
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

// Makes path and any missing folder above it with mode 0700 (narrowed by the umask); true
// when path is a folder at the end, one that existed before included.
bool MakePrivateFolder(const std::string& path);

#endif
