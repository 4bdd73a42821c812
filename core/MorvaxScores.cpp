// MorvaxView score file: finding the application's folder, reading and writing "Scores.txt".
//
// The file lies beside the executable, or in the player's data folder when the executable's
// folder may not be written (ScoreLocation decides). It holds the two best scores as
// "%u %u", no line end; ScoreFile decides what may be read and replaced and replaces it
// whole. A file that cannot be read or written is simply not read or not written, and the
// best scores live on in memory; the one thing said is that the player's folder is refused
// (a link or another user's), once, since only the player can mend that.
#include "MorvaxView.h"

#include "ScoreFile.h"

#include <Application.h>
#include <Entry.h>
#include <Path.h>
#include <Roster.h>

#include <unistd.h>

bool MorvaxView::_MayUsePlayerFolder(bool forWriting)
{
	if (fScoreLocation.privateFolder.empty())
		return true;
	switch (PreparePrivateFolder(fScoreLocation.privateFolder, forWriting)) {
		case PrivateFolder::kReady: return true;
		case PrivateFolder::kUnavailable: return false;
		case PrivateFolder::kRefused: break;
	}
	// Said once: from now on the scores are neither read nor written there, for this run.
	ReportRefusedFolder(fScoreLocation.privateFolder);
	fScoreLocation.file.clear();
	fScoreLocation.privateFolder.clear();
	return false;
}

void MorvaxView::ReadScores(const ScoreEnvironment& environment)
{
	// The executable's own folder, not followed through a link, becomes the working folder
	// for the rest of the run; when it cannot be found the starting folder serves.
	app_info info;
	if (be_app != NULL && be_app->GetAppInfo(&info) == B_OK) {
		BEntry entry(&info.ref, false);
		BPath path;
		if (entry.GetPath(&path) == B_OK && path.GetParent(&path) == B_OK && path.Path() != NULL) {
			chdir(path.Path());
		}
	}

	// The player's own file once it exists; until then the one beside the executable.
	fScoreLocation = ChooseScoreLocation(".", environment);
	_MayUsePlayerFolder(false);
	ScoreFile::Pair pair;
	ScoreFile::Status status = ScoreFile::SCORES_MISSING;
	if (!fScoreLocation.file.empty())
		status = ScoreFile(fScoreLocation.file).Read(&pair);
	if (status == ScoreFile::SCORES_MISSING && !fScoreLocation.seed.empty())
		status = ScoreFile(fScoreLocation.seed).Read(&pair);
	if (status != ScoreFile::SCORES_READ)
		return;

	// A number that cannot be read stops the reading: neither it nor the next is assigned.
	if (pair.hasPuzzle)
		fPuzzleHigh = pair.puzzle;
	if (pair.hasAction)
		fActionHigh = pair.action;
}

void MorvaxView::WriteScores(bool reset)
{
	// Nowhere to write: the best scores live on in memory. The player's folder is made on the
	// first write, not at start, so a game never won leaves nothing behind.
	const std::string& path = fScoreLocation.file;
	if (path.empty())
		return;
	if (!fScoreLocation.privateFolder.empty() && !_MayUsePlayerFolder(true))
		return;

	// A better score that another instance wrote meanwhile is kept, here as on disk.
	uint32 puzzle = fPuzzleHigh;
	uint32 action = fActionHigh;
	ScoreFile(path).Write(&puzzle, &action, reset);
	fPuzzleHigh = puzzle;
	fActionHigh = action;
}
