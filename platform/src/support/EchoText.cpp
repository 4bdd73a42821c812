// EchoText: quoting with every byte a terminal could act on written as an escape.
#include "support/EchoText.h"

#include "support/Utf8.h"

#include <cstdio>

namespace kit {

namespace {

// Quotes text for display, decoding it one UTF-8 character at a time. Printable characters are
// copied through unchanged, while malformed bytes, control characters, quotes and backslashes go
// byte by byte to AppendEscape. Input beyond kEchoLimit bytes is cut, and the result then carries
// an ellipsis and the full size.
void AppendEscape(std::string* out, unsigned char byte)
{
	switch (byte) {
		case '\n': *out += "\\n"; return;
		case '\t': *out += "\\t"; return;
		case '\r': *out += "\\r"; return;
		case 0x1b: *out += "\\e"; return;
		case '\'': *out += "\\'"; return;
		case '\\': *out += "\\\\"; return;
	}
	char hex[5];
	snprintf(hex, sizeof(hex), "\\x%02x", byte);
	*out += hex;
}

}  // namespace

std::string EchoText(const std::string& text)
{
	std::string out = "'";
	const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
	const unsigned char* end = p + text.size();
	// Decoding is bounded by end, not stop, so a character straddling the cut decodes normally and
	// shows itself by moving p past stop.
	const unsigned char* stop = p + (text.size() > kEchoLimit ? kEchoLimit : text.size());
	while (p < stop) {
		const unsigned char* start = p;
		char32_t character;
		bool valid = DecodeUtf8(&p, end, &character);
		if (p > stop)
			break;  // a character that would run past the cut is left out whole
		if (!valid) {
			for (const unsigned char* byte = start; byte < p; byte++)
				AppendEscape(&out, *byte);
		} else if (character < 0x20 || character == 0x7f || (character >= 0x80 && character < 0xa0)
			|| character == '\'' || character == '\\') {
			// U+0085 is stored as c2 85, so it comes out as \xc2\x85, the bytes really present.
			if (character < 0x80)
				AppendEscape(&out, (unsigned char)character);
			else
				for (const unsigned char* byte = start; byte < p; byte++)
					AppendEscape(&out, *byte);
		} else {
			out.append(reinterpret_cast<const char*>(start), size_t(p - start));
		}
	}
	out += "'";
	if (text.size() > kEchoLimit)
		out.insert(out.size() - 1, "...").append(" (" + std::to_string(text.size()) + " bytes)");
	return out;
}

}  // namespace kit
