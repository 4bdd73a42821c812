// The running executable's own resources: signature, launch flags and icon at start-up.
#include "app/LaunchResources.h"

#include "app/SingleLaunch.h"
#include "display/DisplayKey.h"
#include "storage/ColorMap.h"
#include "storage/ExecutablePath.h"

#include <Roster.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace kit {

namespace {

constexpr uint32_t kSignatureType = 0x4D494D53;  // 'MIMS'
constexpr uint32_t kFlagsType = 0x41505046;  // 'APPF'
constexpr uint32_t kLargeIconType = 0x49434F4E;  // 'ICON'
constexpr int32_t kLargeIconId = 101;
constexpr int32_t kIconSize = 32;
constexpr uint32_t kSmallIconType = 0x4D49434E;  // 'MICN'
constexpr int32_t kSmallIconId = 101;
constexpr int32_t kSmallIconSize = 16;

// The error text is dropped, so a failed read shows only as false. The list is emptied then, so
// that a caller trying another source never meets leftovers from this one.
bool ReadFrom(const std::string& path, std::vector<Resource>* out)
{
	std::string error;
	if (ReadExecutableResources(path, out, &error))
		return true;
	out->clear();
	return false;
}

// Order counts: the same entries in another sequence compare as different. The four-iterator form
// of std::equal also returns false when the lengths differ, so neither list is read past its end.
bool SameResources(const std::vector<Resource>& a, const std::vector<Resource>& b)
{
	return std::equal(
		a.begin(), a.end(), b.begin(), b.end(), [](const Resource& x, const Resource& y) {
			return x.type == y.type && x.id == y.id && x.name == y.name && x.data == y.data;
		});
}

}  // namespace

}  // namespace kit

// Defined by a program that carries its resources as built; absent (null) in any other.
extern "C" const uint8_t kit_built_in_resources[] __attribute__((weak));
// Weak references let the program link without a definition; their addresses are then null, which
// ReadBuiltInResources() tests before it computes a size.
extern "C" const uint8_t kit_built_in_resources_end[] __attribute__((weak));

namespace kit {

bool ReadBuiltInResources(std::vector<Resource>* out)
{
	out->clear();
	const uint8_t* start = kit_built_in_resources;
	const uint8_t* end = kit_built_in_resources_end;
	if (start == nullptr || end == nullptr || end <= start)
		return false;
	std::string error;
	if (ReadResourceContainer(start, size_t(end - start), out, &error))
		return true;
	out->clear();
	return false;
}

bool ReadOwnResources(std::vector<Resource>* out, bool* damaged)
{
	if (damaged != nullptr)
		*damaged = false;
	// The second path is tried only when the first fails. On Linux /proc/self/exe still leads to
	// the running image after its file was renamed or replaced.
	bool read = ReadFrom(ExecutablePath(), out) || ReadFrom("/proc/self/exe", out);
	std::vector<Resource> builtIn;
	// The file's result stands when there is no built-in copy, or when both lists are equal. A
	// failed read with a valid built-in copy falls through to the replacement below, as a
	// differing list does.
	if (!ReadBuiltInResources(&builtIn) || (read && SameResources(*out, builtIn)))
		return read;
	// The file's resources are not those the program was built with: changed on disk since.
	if (damaged != nullptr)
		*damaged = true;
	*out = std::move(builtIn);
	return true;
}

std::string ResourceSignature(const std::vector<Resource>& resources)
{
	const Resource* resource = FindResource(resources, kSignatureType, 1);
	if (resource == nullptr || resource->data.empty())
		return std::string();
	const char* text = reinterpret_cast<const char*>(resource->data.data());
	// The data need not end in a NUL, so the search is bounded by its size. Anything after the
	// first NUL is ignored.
	size_t length = strnlen(text, resource->data.size());
	if (length == 0 || length >= B_MIME_TYPE_LENGTH)
		return std::string();
	return std::string(text, length);
}

uint32_t ResourceLaunchFlags(const std::vector<Resource>& resources)
{
	const Resource* resource = FindResource(resources, kFlagsType, 1);
	if (resource == nullptr || resource->data.size() != 4)
		return B_MULTIPLE_LAUNCH;
	const std::vector<uint8_t>& d = resource->data;
	// Least significant byte first: 01 00 00 80 gives 0x80000001. Each byte is widened before its
	// shift, because a uint8_t promotes to signed int and a top byte of 0x80 or more would reach
	// the sign bit.
	return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

bool ApplyLaunchResources(const char* signature, std::function<bool()> onRelaunch, LaunchInfo* info,
	std::unique_ptr<SingleLaunch>* claim)
{
	std::vector<Resource> resources;
	bool damaged = false;
	// The result can be ignored: a failed read leaves the list empty, and the lookups below then
	// yield their defaults.
	ReadOwnResources(&resources, &damaged);
	if (damaged)
		fprintf(stderr,
			"%s: the program's resources are damaged; it runs with those it was built with "
			"(installing it again mends the file)\n",
			program_invocation_short_name);
	std::string stored = ResourceSignature(resources);
	// A std::string must not be built from a null pointer.
	std::string given = signature != nullptr ? signature : "";
	if (!stored.empty() && strcasecmp(stored.c_str(), given.c_str()) != 0)
		fprintf(stderr, "the executable's signature \"%s\" differs from \"%s\"\n", stored.c_str(),
			given.c_str());
	uint32_t flags = ResourceLaunchFlags(resources);
	if (info != nullptr) {
		info->flags = flags;
		info->signature = stored.empty() ? given : stored;
		// A failed lookup leaves the surface untouched, so it is reset explicitly to drop an icon
		// from earlier use of info.
		if (!ResourceIcon(resources, &info->icon))
			info->icon = Surface();
		if (!ResourceSmallIcon(resources, &info->smallIcon))
			info->smallIcon = Surface();
	}

	// Exclusive launch is kept to one instance per file and display as well; per signature
	// not yet.
	uint32_t mode = flags & B_LAUNCH_MASK;
	if (mode != B_SINGLE_LAUNCH && mode != B_EXCLUSIVE_LAUNCH)
		return true;
	// A claim already held is kept. Claiming again would find the name taken by this very process
	// and ask it to come forward.
	if (*claim != nullptr)
		return true;
	*claim = SingleLaunch::Claim(ExecutablePath(), DisplayKey(), std::move(onRelaunch));
	// Claim() also returns an object when it could not take the name, so this start goes on; only
	// null means that another instance came forward.
	return *claim != nullptr;
}

bool LoadAppIcon(Surface* icon)
{
	if (icon == nullptr)
		return false;
	std::vector<Resource> resources;
	if (!ReadOwnResources(&resources))
		return false;
	return ResourceIcon(resources, icon);
}

namespace {

bool IconOfSize(
	const std::vector<Resource>& resources, uint32_t type, int32_t id, int32_t size, Surface* icon)
{
	const Resource* resource = FindResource(resources, type, id);
	// One byte per pixel: 32 x 32 needs exactly 1024 bytes, 16 x 16 exactly 256. Checking before
	// the surface is replaced leaves *icon as it was on failure.
	if (resource == nullptr || resource->data.size() != size_t(size * size))
		return false;
	std::vector<uint32_t> pixels = IconToArgb(resource->data);
	*icon = Surface(size, size);
	std::copy(pixels.begin(), pixels.end(), icon->Data());
	return true;
}

}  // namespace

bool ResourceIcon(const std::vector<Resource>& resources, Surface* icon)
{
	return IconOfSize(resources, kLargeIconType, kLargeIconId, kIconSize, icon);
}

bool ResourceSmallIcon(const std::vector<Resource>& resources, Surface* icon)
{
	return IconOfSize(resources, kSmallIconType, kSmallIconId, kSmallIconSize, icon);
}

}  // namespace kit
