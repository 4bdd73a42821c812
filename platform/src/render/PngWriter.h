// Saves a surface as a PNG file, for tests that want to show what they saw.
#ifndef KIT_RENDER_PNG_WRITER_H
#define KIT_RENDER_PNG_WRITER_H

#include "render/Surface.h"

#include <string>

namespace kit {

bool WritePng(const Surface& surface, const std::string& path);

}  // namespace kit

#endif
