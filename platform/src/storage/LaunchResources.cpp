// The running executable's own resources: signature, launch flags and icon at start-up.
#include "storage/LaunchResources.h"

#include <Roster.h>

#include "app/SingleLaunch.h"
#include "display/DisplayKey.h"
#include "storage/ExecutablePath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>

namespace kit {

namespace {

// Reads the executable's resources through a one-file cache and derives the start-up settings from
// them. A missing or malformed resource falls back to a default or a false result.
// ApplyLaunchResources reports the signature and flags, then takes a process-wide claim if the
// flags ask for a single instance. That claim lives in gClaim under its own lock until
// ReleaseLaunchClaim gives it up. The icon is read separately, through the same cache.
constexpr uint32_t kSignatureType = 0x4D494D53;  // 'MIMS'
constexpr uint32_t kFlagsType = 0x41505046;      // 'APPF'
constexpr uint32_t kLargeIconType = 0x49434F4E;  // 'ICON'
constexpr int32_t kLargeIconId = 101;
constexpr int32_t kIconSize = 32;

std::mutex gClaimLock;
std::unique_ptr<SingleLaunch> gClaim;

// Start-up asks several times (signature, flags, app_info, every window's icon), so the
// last reading is kept for as long as the file looks unchanged.
struct ResourceCache {
	std::mutex lock;
	std::string path;
	dev_t device = 0;
	ino_t inode = 0;
	// No file has a negative size, so the first reading never matches the fresh cache.
	off_t size = -1;
	struct timespec modified = {};
	bool found = false;
	std::vector<Resource> resources;
};

// A file that cannot be examined leaves out untouched; otherwise out gets its own copy, made under
// the lock. A failed reading is remembered too, and is not tried again until the file changes or
// another path is asked for.
bool
ReadCached(const std::string& path, std::vector<Resource>* out)
{
	static ResourceCache cache;
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return false;
	std::lock_guard<std::mutex> guard(cache.lock);
	if (cache.path != path || cache.device != info.st_dev || cache.inode != info.st_ino
		|| cache.size != info.st_size || cache.modified.tv_sec != info.st_mtim.tv_sec
		|| cache.modified.tv_nsec != info.st_mtim.tv_nsec) {
		std::string error;
		cache.found = ReadExecutableResources(path, &cache.resources, &error);
		if (!cache.found)
			cache.resources.clear();
		// These marks come from the stat made before the reading, so a file altered in between
		// differs from them at the next call and is read again.
		cache.path = path;
		cache.device = info.st_dev;
		cache.inode = info.st_ino;
		cache.size = info.st_size;
		cache.modified = info.st_mtim;
	}
	*out = cache.resources;
	return cache.found;
}

}  // namespace

// The second path is the kernel's link to the running file, which serves when the first cannot be
// found or yields no resources.
bool
ReadOwnResources(std::vector<Resource>* out)
{
	if (ReadCached(ExecutablePath(), out))
		return true;
	return ReadCached("/proc/self/exe", out);
}

std::string
ResourceSignature(const std::vector<Resource>& resources)
{
	const Resource* resource = FindResource(resources, kSignatureType, 1);
	if (resource == nullptr || resource->data.empty())
		return std::string();
	const char* text = reinterpret_cast<const char*>(resource->data.data());
	// The data may or may not end in a null; strnlen stops at the first one or at the end of the
	// data.
	size_t length = strnlen(text, resource->data.size());
	if (length == 0 || length >= B_MIME_TYPE_LENGTH)
		return std::string();
	return std::string(text, length);
}

uint32_t
ResourceLaunchFlags(const std::vector<Resource>& resources)
{
	const Resource* resource = FindResource(resources, kFlagsType, 1);
	if (resource == nullptr || resource->data.size() != 4)
		return B_MULTIPLE_LAUNCH;
	const std::vector<uint8_t>& d = resource->data;
	// Stored lowest byte first, whatever the machine's order: bytes 02 01 00 00 give 0x0102, which
	// is 258.
	return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

bool
ApplyLaunchResources(const char* signature, std::function<bool()> onRelaunch, LaunchInfo* info)
{
	std::vector<Resource> resources;
	// The result can be ignored: with no resources the signature is empty and the flags are
	// B_MULTIPLE_LAUNCH, so no claim is made.
	ReadOwnResources(&resources);
	std::string stored = ResourceSignature(resources);
	std::string given = signature != nullptr ? signature : "";
	// A mismatch, compared without regard to case, only warns; the stored signature is the one
	// reported below.
	if (!stored.empty() && strcasecmp(stored.c_str(), given.c_str()) != 0)
		fprintf(stderr, "the executable's signature \"%s\" differs from \"%s\"\n",
			stored.c_str(), given.c_str());
	uint32_t flags = ResourceLaunchFlags(resources);
	if (info != nullptr) {
		info->flags = flags;
		info->signature = stored.empty() ? given : stored;
	}

	// Exclusive launch is kept to one instance per file and display as well; per signature
	// not yet.
	uint32_t mode = flags & B_LAUNCH_MASK;
	if (mode != B_SINGLE_LAUNCH && mode != B_EXCLUSIVE_LAUNCH)
		return true;
	std::lock_guard<std::mutex> guard(gClaimLock);
	// A process claims once: a later call succeeds with the claim it already holds, and its
	// onRelaunch is not used.
	if (gClaim != nullptr)
		return true;
	gClaim = SingleLaunch::Claim(ExecutablePath(), DisplayKey(), std::move(onRelaunch));
	return gClaim != nullptr;
}

void
ReleaseLaunchClaim()
{
	std::unique_ptr<SingleLaunch> claim;
	{
		std::lock_guard<std::mutex> guard(gClaimLock);
		// The move leaves gClaim null, so a later ApplyLaunchResources can claim again.
		claim = std::move(gClaim);
	}
	// Destroyed outside the lock: its thread may be inside onRelaunch.
	claim.reset();
}

bool
LoadAppIcon(Surface* icon)
{
	if (icon == nullptr)
		return false;
	std::vector<Resource> resources;
	if (!ReadOwnResources(&resources))
		return false;
	const Resource* resource = FindResource(resources, kLargeIconType, kLargeIconId);
	// One byte for each pixel, so exactly 32 * 32 = 1024 bytes. The copy below relies on this to
	// fill the surface without running past it.
	if (resource == nullptr || resource->data.size() != size_t(kIconSize * kIconSize))
		return false;
	std::vector<uint32_t> pixels = IconToArgb(resource->data);
	*icon = Surface(kIconSize, kIconSize);
	std::copy(pixels.begin(), pixels.end(), icon->Data());
	return true;
}

}  // namespace kit
