// The platform's 8-bit colour map, and icons converted through it.
#ifndef KIT_STORAGE_COLOR_MAP_H
#define KIT_STORAGE_COLOR_MAP_H

#include <cstdint>
#include <vector>

namespace kit {

// Of its 256 entries 255 are opaque; they hold 36 greys and 196 of the 216 colours whose
// channels lie on the six levels 0, 51, 102, 152, 203 and 255. Index 255 is transparent.
uint32_t SystemColor(uint8_t index);  // 0xAARRGGBB
std::vector<uint32_t> IconToArgb(const std::vector<uint8_t>& indices);

}  // namespace kit

#endif
