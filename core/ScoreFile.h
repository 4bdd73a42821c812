// ScoreFile: the two best scores on disk, read and written so that no other file is harmed
// and no best score on disk is lost.
//
// Where the file lies is the caller's business; this class decides which entries at that
// name may be read and replaced, reads a bounded amount, and replaces the file whole: by a
// renamed temporary file where the folder allows it, else by one write in place that leaves
// the old or the new pair readable at every instant. Nothing here reports anything.
#ifndef MORVAX_SCORE_FILE_H
#define MORVAX_SCORE_FILE_H

#include <SupportDefs.h>

#include <cstddef>
#include <string>

class ScoreFile {
public:
	// Reading stops here: far beyond any pair the game writes, short of a start-up that
	// hangs on a huge file.
	static constexpr size_t kReadLimit = 64 * 1024;

	enum Status {
		SCORES_MISSING,  // nothing at the name (or a link of ours that leads nowhere)
		SCORES_READ,  // read; the numbers found are in the pair
		SCORES_UNREADABLE,  // something is there that was not read: it is never replaced
	};

	// A number the file does not provide is left unassigned.
	struct Pair {
		bool hasPuzzle = false;
		bool hasAction = false;
		uint32 puzzle = 0;
		uint32 action = 0;
	};

	explicit ScoreFile(const std::string& path);

	Status Read(Pair* pair) const;

	// Writes both numbers. Unless replace is set (the reset command), a larger number already
	// in the file is kept and handed back through puzzle and action. Nothing is written when
	// the file is there but cannot be read. False when nothing was written.
	bool Write(uint32* puzzle, uint32* action, bool replace) const;

	// The reading rules applied to bytes: white space skipped before each number, a number
	// ends at the first non-digit, a sign or a value beyond 32 bits is unreadable, and
	// reading stops at the first number that cannot be read.
	static Pair Parse(const char* bytes, size_t length);

private:
	// The name to open once links are followed, or false for an entry that may not be
	// followed: a link is trusted only when it and what it leads to belong to the user the
	// game runs as, as the kernel's rule for links in shared folders has it.
	bool _Resolve(std::string* resolved, bool* dangling) const;

	std::string fPath;
};

#endif
