// The running executable's own resources, as the kit uses them when an application starts.
#ifndef KIT_APP_LAUNCH_RESOURCES_H
#define KIT_APP_LAUNCH_RESOURCES_H

#include "render/Surface.h"
#include "storage/ResourceFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class SingleLaunch;

// What the executable's resources say about this start, read once when it starts.
struct LaunchInfo {
	uint32_t flags = 0;  // app_info.flags: B_MULTIPLE_LAUNCH when none are stored
	std::string signature;  // the stored signature, else the constructor's
	Surface icon;  // the large icon, 0 x 0 when there is none
	Surface smallIcon;  // the small one, likewise
};

// The resources stored with the running executable: at kit::ExecutablePath(), else at
// /proc/self/exe. False when it has none. Reads the file each time. A program that carries
// a copy of its resources as built (resources/EmbeddedResources.cpp) gets that copy when the
// file's own cannot be read or differ from it, and *damaged is set then.
bool ReadOwnResources(std::vector<Resource>* out, bool* damaged = nullptr);
// The copy of its resources the program was built with; false when it carries none.
bool ReadBuiltInResources(std::vector<Resource>* out);
// The stored signature without its NUL; empty when there is none or it is malformed.
std::string ResourceSignature(const std::vector<Resource>& resources);
// The stored launch flags ('APPF' 1, exactly four bytes), else B_MULTIPLE_LAUNCH.
uint32_t ResourceLaunchFlags(const std::vector<Resource>& resources);

// Called by the application's constructor: reads the resources once (damaged ones are said
// on one line on stderr, and those built in count instead), compares the stored
// signature with the given one (a mismatch is reported on stderr; the stored one counts),
// and when the flags ask for single or exclusive launch claims the executable on this
// display into *claim (destroying it gives the claim up and stops its thread). False means
// another instance runs and has brought its window forward: the caller exits with status 0,
// writing nothing. onRelaunch runs on a kit thread each time a later start asks this one to
// come forward, and returns whether a window came forward.
bool ApplyLaunchResources(const char* signature, std::function<bool()> onRelaunch, LaunchInfo* info,
	std::unique_ptr<SingleLaunch>* claim);

// The large icon ('ICON' 101) as a 32 x 32 ARGB surface, index 255 transparent.
bool LoadAppIcon(Surface* icon);
bool ResourceIcon(const std::vector<Resource>& resources, Surface* icon);
// The small icon ('MICN' 101) as a 16 x 16 ARGB surface, likewise.
bool ResourceSmallIcon(const std::vector<Resource>& resources, Surface* icon);

}  // namespace kit

#endif
