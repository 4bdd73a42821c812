// The kit's UTF-8 decoder and encoder.
#include "support/Utf8.h"

#include <cstdint>

namespace kit {

// Converts between UTF-8 bytes and code points, holding no state between calls. The decoder takes
// the sequence length from the lead byte, gathers six bits per continuation byte and checks the
// range last. It reads the lead byte unchecked, so callers must ensure *p is before end.
bool DecodeUtf8(const unsigned char** p, const unsigned char* end, char32_t* character)
{
	*character = kReplacementCharacter;
	const unsigned char lead = *(*p)++;
	if (lead < 0x80) {
		*character = lead;
		return true;
	}
	int32_t extra;
	char32_t value;
	char32_t lowest;
	if (lead >= 0xc2 && lead <= 0xdf) {
		extra = 1;
		value = lead & 0x1f;
		lowest = 0x80;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		extra = 2;
		value = lead & 0x0f;
		lowest = 0x800;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		extra = 3;
		value = lead & 0x07;
		lowest = 0x10000;
	} else {
		return false;
	}
	for (int32_t i = 0; i < extra; i++) {
		// The offending byte is not consumed, so the next call starts on it: c3 41 fails after c3,
		// then gives 'A'.
		if (*p == end || (**p & 0xc0) != 0x80)
			return false;
		value = (value << 6) | (*(*p)++ & 0x3f);
	}
	// Catches what the lead byte cannot: e0 80 80 gathers to 0, below 0x800, so it is overlong.
	if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
		return false;
	*character = value;
	return true;
}

int EncodeUtf8(char32_t c, char* out)
{
	if (c < 0x80) {
		out[0] = char(c);
		return 1;
	}
	if (c < 0x800) {
		out[0] = char(0xc0 | (c >> 6));
		out[1] = char(0x80 | (c & 0x3f));
		return 2;
	}
	if (c >= 0xd800 && c <= 0xdfff)
		return 0;
	if (c < 0x10000) {
		out[0] = char(0xe0 | (c >> 12));
		out[1] = char(0x80 | ((c >> 6) & 0x3f));
		out[2] = char(0x80 | (c & 0x3f));
		return 3;
	}
	if (c < 0x110000) {
		out[0] = char(0xf0 | (c >> 18));
		out[1] = char(0x80 | ((c >> 12) & 0x3f));
		out[2] = char(0x80 | ((c >> 6) & 0x3f));
		out[3] = char(0x80 | (c & 0x3f));
		return 4;
	}
	return 0;
}

}  // namespace kit
