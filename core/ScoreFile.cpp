// ScoreFile: the score file's reading, trust rules, merge and whole-file replacement.
#include "ScoreFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const int kTemporaryLength = 6;
// A temporary file this old whose writer holds no lock on it was left by a writer that died.
const time_t kStaleSeconds = 2;
// Links followed in a row before the name counts as a loop.
const int kMaxLinks = 16;

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool ParseNumber(const char* bytes, size_t length, size_t& at, uint32& value)
{
	while (at < length && IsBlank(bytes[at]))
		at++;
	if (at >= length || bytes[at] < '0' || bytes[at] > '9')
		return false;
	uint64 number = 0;
	for (; at < length && bytes[at] >= '0' && bytes[at] <= '9'; at++) {
		number = number * 10 + (uint64)(bytes[at] - '0');
		if (number > UINT32_MAX)
			return false;
	}
	value = (uint32)number;
	return true;
}

void SplitName(const std::string& path, std::string* folder, std::string* leaf)
{
	std::string::size_type slash = path.rfind('/');
	if (slash == std::string::npos) {
		folder->assign(1, '.');
		*leaf = path;
	} else {
		*folder = slash == 0 ? "/" : path.substr(0, slash);
		*leaf = path.substr(slash + 1);
	}
}

// Reads at most ScoreFile::kReadLimit bytes from the start of the file.
bool ReadBounded(int fd, std::vector<char>* bytes)
{
	bytes->resize(ScoreFile::kReadLimit);
	size_t done = 0;
	while (done < bytes->size()) {
		ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return false;
		if (n == 0)
			break;
		done += (size_t)n;
	}
	bytes->resize(done);
	return true;
}

bool WriteAll(int fd, const char* data, size_t length)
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

bool IsOurTemporaryName(const char* name, const std::string& prefix)
{
	size_t length = strlen(name);
	if (length != prefix.size() + kTemporaryLength
		|| strncmp(name, prefix.c_str(), prefix.size()) != 0)
		return false;
	for (size_t i = prefix.size(); i < length; i++) {
		if (strchr(kTemporaryLetters, name[i]) == NULL)
			return false;
	}
	return true;
}

// Temporary files of ours whose writer was killed before it renamed them. A writer holds a
// lock on its temporary file until the rename, so one that can be locked, and is older than
// the moment between its creation and the lock, has nobody left to finish it.
void RemoveStaleTemporaries(int folderFd, const std::string& leaf)
{
	int scanFd = dup(folderFd);
	if (scanFd < 0)
		return;
	DIR* folder = fdopendir(scanFd);
	if (folder == NULL) {
		close(scanFd);
		return;
	}
	std::string prefix = "." + leaf + ".";
	time_t now = time(NULL);
	while (struct dirent* entry = readdir(folder)) {
		if (!IsOurTemporaryName(entry->d_name, prefix))
			continue;
		int fd = openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
		if (fd < 0 && errno == EACCES)
			fd = openat(folderFd, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
		if (fd < 0)
			continue;
		// The lock is held until the name is gone, so no writer can take the file meanwhile.
		struct stat status;
		if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid()
			&& status.st_nlink == 1 && now - status.st_mtime >= kStaleSeconds
			&& flock(fd, LOCK_EX | LOCK_NB) == 0) {
			unlinkat(folderFd, entry->d_name, 0);
		}
		close(fd);
	}
	closedir(folder);
}

// Creates a new, uniquely named file beside the target and locks it; the kernel narrows the
// mode by the umask. Returns -1 when the folder takes no new file.
int CreateTemporary(int folderFd, const std::string& leaf, std::string* name)
{
	// Not rand(): the game's own random sequence must not depend on score writes.
	static std::minstd_rand generator((std::minstd_rand::result_type)(
		(uint64)std::chrono::steady_clock::now().time_since_epoch().count() ^ (uint64)getpid()));
	std::uniform_int_distribution<int> pick(0, (int)sizeof(kTemporaryLetters) - 2);

	for (int attempt = 0; attempt < 100; attempt++) {
		*name = "." + leaf + ".";
		for (int i = 0; i < kTemporaryLength; i++)
			*name += kTemporaryLetters[pick(generator)];
		int fd = openat(folderFd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
		if (fd >= 0) {
			flock(fd, LOCK_EX);
			return fd;
		}
		if (errno != EEXIST && errno != EINTR)
			return -1;
	}
	return -1;
}

// The folder takes no new file, so the file the player may write is rewritten in place, in
// one write: a pair shorter than what the file holds is padded in front with blanks, which
// the reader skips, so nothing of the old content is left to cut and every instant shows
// the old pair or the new one. A file that must grow gets its room first: a full disk or a
// size limit then refuses before any byte of the old pair is touched.
bool RewriteInPlace(int folderFd, const std::string& leaf, const struct stat& read,
	const char* content, size_t length)
{
	int fd = openat(folderFd, leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;
	struct stat opened;
	if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != read.st_dev
		|| opened.st_ino != read.st_ino || (uint64)opened.st_size > ScoreFile::kReadLimit) {
		close(fd);
		return false;
	}
	size_t size = (size_t)opened.st_size;
	size_t total = std::max(length, size);
	std::string padded(total - length, ' ');
	padded.append(content, length);

	// A size limit would cut the one write short.
	struct rlimit limit;
	bool fits = getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
		|| (rlim_t)total <= limit.rlim_cur;
	if (fits && total > size) {
		// Zeros at the end stop the reader just as the end of the file does.
		if (fallocate(fd, 0, 0, (off_t)total) != 0)
			fits = (errno == EOPNOTSUPP || errno == ENOSYS) && ftruncate(fd, (off_t)total) == 0;
	}
	bool written = fits && pwrite(fd, padded.data(), total, 0) == (ssize_t)total;
	if (written)
		fsync(fd);
	close(fd);
	return written;
}

}  // namespace

ScoreFile::ScoreFile(const std::string& path) : fPath(path) {}

ScoreFile::Pair ScoreFile::Parse(const char* bytes, size_t length)
{
	Pair pair;
	size_t at = 0;
	pair.hasPuzzle = ParseNumber(bytes, length, at, pair.puzzle);
	if (pair.hasPuzzle)
		pair.hasAction = ParseNumber(bytes, length, at, pair.action);
	if (!pair.hasPuzzle)
		pair.puzzle = 0;
	if (!pair.hasAction)
		pair.action = 0;
	return pair;
}

bool ScoreFile::_Resolve(std::string* resolved, bool* dangling) const
{
	*dangling = false;
	std::string current = fPath;
	for (int hops = 0; hops <= kMaxLinks; hops++) {
		struct stat status;
		if (lstat(current.c_str(), &status) != 0) {
			// Nothing at the name (also when a folder on the way is a file), or a link of
			// ours that leads nowhere (yet).
			if (errno != ENOENT && errno != ENOTDIR)
				return false;
			*dangling = hops > 0;
			*resolved = current;
			return true;
		}
		if (!S_ISLNK(status.st_mode)) {
			if (hops > 0 && status.st_uid != geteuid())
				return false;
			*resolved = current;
			return true;
		}
		if (status.st_uid != geteuid())
			return false;

		std::vector<char> target(4096);
		ssize_t length = readlink(current.c_str(), target.data(), target.size());
		if (length <= 0 || (size_t)length >= target.size())
			return false;
		std::string next(target.data(), (size_t)length);
		if (next[0] != '/') {
			std::string folder;
			std::string leaf;
			SplitName(current, &folder, &leaf);
			next = folder + "/" + next;
		}
		current = next;
	}
	return false;
}

// Opens and reads what _Resolve named; status gets what was opened.
static ScoreFile::Status ReadResolved(
	const std::string& name, bool followed, ScoreFile::Pair* pair, struct stat* status)
{
	// Only a regular file is opened: a pipe would block and a device may act on an open.
	if (lstat(name.c_str(), status) != 0) {
		return errno == ENOENT || errno == ENOTDIR ? ScoreFile::SCORES_MISSING
												   : ScoreFile::SCORES_UNREADABLE;
	}
	if (!S_ISREG(status->st_mode))
		return ScoreFile::SCORES_UNREADABLE;
	int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return errno == ENOENT ? ScoreFile::SCORES_MISSING : ScoreFile::SCORES_UNREADABLE;
	// What was opened must be what was checked; a link's target must still be ours.
	struct stat opened;
	std::vector<char> bytes;
	bool read = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
		&& opened.st_dev == status->st_dev && opened.st_ino == status->st_ino
		&& (!followed || opened.st_uid == geteuid()) && ReadBounded(fd, &bytes);
	close(fd);
	if (!read)
		return ScoreFile::SCORES_UNREADABLE;
	*status = opened;
	*pair = ScoreFile::Parse(bytes.data(), bytes.size());
	return ScoreFile::SCORES_READ;
}

ScoreFile::Status ScoreFile::Read(Pair* pair) const
{
	*pair = Pair();
	std::string name;
	bool dangling;
	if (!_Resolve(&name, &dangling))
		return SCORES_UNREADABLE;
	if (dangling)
		return SCORES_MISSING;
	struct stat status;
	return ReadResolved(name, name != fPath, pair, &status);
}

bool ScoreFile::Write(uint32* puzzle, uint32* action, bool replace) const
{
	std::string name;
	bool dangling;
	if (!_Resolve(&name, &dangling))
		return false;

	// Another instance may have written a better score since this one started.
	Pair old;
	struct stat status;
	Status found = dangling ? SCORES_MISSING : ReadResolved(name, name != fPath, &old, &status);
	if (found == SCORES_UNREADABLE)
		return false;
	if (found == SCORES_READ && access(name.c_str(), W_OK) != 0)
		return false;
	if (found == SCORES_READ && !replace) {
		if (old.hasPuzzle)
			*puzzle = std::max(*puzzle, old.puzzle);
		if (old.hasAction)
			*action = std::max(*action, old.action);
	}

	char content[32];
	int length = snprintf(content, sizeof(content), "%u %u", *puzzle, *action);
	if (length <= 0 || (size_t)length >= sizeof(content))
		return false;

	// A link of ours that leads nowhere is replaced by the file itself.
	std::string folder;
	std::string leaf;
	SplitName(dangling ? fPath : name, &folder, &leaf);
	int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folderFd < 0)
		return false;
	RemoveStaleTemporaries(folderFd, leaf);

	bool written = false;
	std::string temporary;
	int fd = CreateTemporary(folderFd, leaf, &temporary);
	if (fd >= 0) {
		written = (found != SCORES_READ || fchmod(fd, status.st_mode & 07777) == 0)
			&& WriteAll(fd, content, (size_t)length) && fsync(fd) == 0;
		// The lock goes with the descriptor, after the rename: until then the file is not
		// stale to another writer.
		if (written)
			written = renameat(folderFd, temporary.c_str(), folderFd, leaf.c_str()) == 0;
		if (!written)
			unlinkat(folderFd, temporary.c_str(), 0);
		close(fd);
		// Make the rename itself last across a power cut.
		if (written)
			fsync(folderFd);
	} else if (found == SCORES_READ) {
		written = RewriteInPlace(folderFd, leaf, status, content, (size_t)length);
	}
	close(folderFd);
	return written;
}
