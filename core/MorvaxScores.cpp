// MorvaxView score file: finding the application's folder, reading and writing "Scores.txt".
//
// The file lies beside the executable, or in the player's data folder when the executable's
// folder may not be written (ScoreLocation decides).
//
// The file holds the two best scores as "%u %u", no line end. Writing goes to a temporary
// file in the same folder that is flushed to disk and renamed over the old one, so the file
// always holds either the old pair or the new one, whole, even if the program dies halfway.
// Nothing here reports, shows or logs anything: a file that cannot be read or written is
// simply not read or not written, and the best scores live on in memory.
#include "MorvaxView.h"

#include <Application.h>
#include <Entry.h>
#include <Path.h>
#include <Roster.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// One unsigned decimal number: white space skipped, digits up to the first non-digit.
// Anything else at the start (a letter, a sign, the end of the file) and any value beyond
// 32 bits make the number unreadable. The stream's own operator >> would take "-5" and wrap.
static bool
ReadNumber(std::istream& in, uint32& value)
{
	int c = in.get();
	while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
		c = in.get();
	if (c < '0' || c > '9')
		return false;

	// The character that ends the number is left for the next read.
	uint64 number = (uint64)(c - '0');
	for (c = in.peek(); c >= '0' && c <= '9'; c = in.peek()) {
		in.get();
		number = number * 10 + (uint64)(c - '0');
		if (number > UINT32_MAX)
			return false;
	}
	value = (uint32)number;
	return true;
}


void
MorvaxView::ReadScores()
{
	// The executable's own folder, not followed through a link, becomes the working folder
	// for the rest of the run; when it cannot be found the starting folder serves.
	app_info info;
	if (be_app != NULL && be_app->GetAppInfo(&info) == B_OK) {
		BEntry entry(&info.ref, false);
		BPath path;
		if (entry.GetPath(&path) == B_OK && path.GetParent(&path) == B_OK
			&& path.Path() != NULL) {
			chdir(path.Path());
		}
	}

	// The player's own file once it exists; until then the one beside the executable.
	fScoreLocation = ChooseScoreLocation(".", ScoreEnvironment::FromProcess());
	struct stat status;
	std::string source = fScoreLocation.file;
	if (source.empty() || lstat(source.c_str(), &status) != 0)
		source = fScoreLocation.seed;
	if (source.empty())
		return;

	// Only a regular file is read: a folder yields nothing, and a pipe would block.
	if (stat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
		return;

	std::ifstream file(source.c_str(), std::ios::in | std::ios::binary);
	if (!file.is_open())
		return;

	// A number that cannot be read stops the reading: neither it nor the next is assigned.
	uint32 value;
	if (!ReadNumber(file, value))
		return;
	fPuzzleHigh = value;
	if (!ReadNumber(file, value))
		return;
	fActionHigh = value;
}


static bool
WriteAll(int fd, const char* data, size_t length)
{
	while (length > 0) {
		ssize_t written = write(fd, data, length);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		data += written;
		length -= (size_t)written;
	}
	return true;
}


// Creates a new, uniquely named file beside the target; the kernel narrows the mode by the
// umask. Returns -1 when the folder takes no new file.
static int
CreateTemporary(const std::string& folder, const std::string& leaf, std::string& name)
{
	static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	// Not rand(): the game's own random sequence must not depend on score writes.
	static std::minstd_rand generator((std::minstd_rand::result_type)(
		(uint64)std::chrono::steady_clock::now().time_since_epoch().count() ^ (uint64)getpid()));
	std::uniform_int_distribution<int> pick(0, (int)sizeof(kLetters) - 2);

	for (int attempt = 0; attempt < 100; attempt++) {
		name = folder + "/." + leaf + ".";
		for (int i = 0; i < 6; i++)
			name += kLetters[pick(generator)];
		int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
		if (fd >= 0)
			return fd;
		if (errno != EEXIST && errno != EINTR)
			return -1;
	}
	return -1;
}


void
MorvaxView::WriteScores()
{
	char content[32];
	int length = snprintf(content, sizeof(content), "%u %u", fPuzzleHigh, fActionHigh);
	if (length <= 0 || (size_t)length >= sizeof(content))
		return;

	// Nowhere to write: the best scores live on in memory. The player's folder is made on the
	// first write, not at start, so a game never won leaves nothing behind.
	const std::string& path = fScoreLocation.file;
	if (path.empty())
		return;
	if (!fScoreLocation.privateFolder.empty() && !MakePrivateFolder(fScoreLocation.privateFolder))
		return;

	// A link to a score file is kept: the file it leads to is the one replaced. Anything that
	// is not a regular file, or a file the user may not write, is left untouched.
	std::string target = path;
	struct stat status;
	bool exists = stat(path.c_str(), &status) == 0;
	if (exists) {
		if (!S_ISREG(status.st_mode) || access(path.c_str(), W_OK) != 0)
			return;
		char* resolved = realpath(path.c_str(), NULL);
		if (resolved == NULL)
			return;
		target = resolved;
		free(resolved);
	} else if (errno != ENOENT)
		return;

	std::string folder = ".";
	std::string leaf = target;
	std::string::size_type slash = target.rfind('/');
	if (slash != std::string::npos) {
		folder = slash == 0 ? "/" : target.substr(0, slash);
		leaf = target.substr(slash + 1);
	}

	std::string temporary;
	int fd = CreateTemporary(folder, leaf, temporary);
	if (fd >= 0) {
		bool written = (!exists || fchmod(fd, status.st_mode & 07777) == 0)
			&& WriteAll(fd, content, (size_t)length) && fsync(fd) == 0;
		if (close(fd) != 0)
			written = false;
		if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
			unlink(temporary.c_str());
			return;
		}
		// Make the rename itself last across a power cut.
		int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (folderFd >= 0) {
			fsync(folderFd);
			close(folderFd);
		}
		return;
	}

	// The folder takes no new file: an existing file that may be written is rewritten in
	// place. There is no atomic step then, so a copy of the new content is first written
	// after the old end: a full disk or a size limit stops it there and the old pair stays
	// whole. Only then is it written over the start, into room the file already has, and
	// the rest cut.
	if (!exists)
		return;
	fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return;
	struct stat opened;
	if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
		close(fd);
		return;
	}
	// A line end ahead of the copy keeps a file cut short right here readable as the old
	// pair: reading stops after the second number.
	char reserve[sizeof(content) + 1];
	reserve[0] = '\n';
	memcpy(reserve + 1, content, (size_t)length);
	off_t oldSize = opened.st_size;
	if (pwrite(fd, reserve, (size_t)length + 1, oldSize) != (ssize_t)length + 1
		|| fsync(fd) != 0) {
		ftruncate(fd, oldSize);
		close(fd);
		return;
	}
	if (pwrite(fd, content, (size_t)length, 0) == (ssize_t)length)
		ftruncate(fd, length);
	else
		ftruncate(fd, oldSize);
	fsync(fd);
	close(fd);
}
