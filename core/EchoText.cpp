// EchoText: quoting with every byte a terminal could act on written as an escape.
#include "EchoText.h"

#include <cstdint>
#include <cstdio>

// The length of the well-formed UTF-8 character at p (before end) and its code point, or 0.
static size_t Utf8Length(const unsigned char* p, const unsigned char* end, uint32_t* code)
{
	const unsigned char lead = *p;
	size_t length;
	uint32_t lowest;
	if (lead < 0x80) {
		*code = lead;
		return 1;
	} else if (lead >= 0xc2 && lead <= 0xdf) {
		length = 2;
		lowest = 0x80;
		*code = lead & 0x1fu;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		length = 3;
		lowest = 0x800;
		*code = lead & 0x0fu;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		length = 4;
		lowest = 0x10000;
		*code = lead & 0x07u;
	} else {
		return 0;
	}
	if (size_t(end - p) < length)
		return 0;
	for (size_t i = 1; i < length; i++) {
		if ((p[i] & 0xc0) != 0x80)
			return 0;
		*code = (*code << 6) | (p[i] & 0x3fu);
	}
	if (*code < lowest || *code > 0x10ffff || (*code >= 0xd800 && *code <= 0xdfff))
		return 0;
	return length;
}

static void AppendEscape(std::string* out, unsigned char byte)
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

std::string EchoText(const std::string& text)
{
	std::string out = "'";
	const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
	const unsigned char* end = p + text.size();
	const unsigned char* stop = p + (text.size() > kEchoLimit ? kEchoLimit : text.size());
	while (p < stop) {
		uint32_t code = 0;
		size_t length = Utf8Length(p, end, &code);
		if (length == 0) {
			AppendEscape(&out, *p++);
			continue;
		}
		if (p + length > stop)
			break;  // a character that would run past the cut is left out whole
		if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0) || code == '\''
			|| code == '\\') {
			for (size_t i = 0; i < length; i++)
				AppendEscape(&out, p[i]);
		} else {
			out.append(reinterpret_cast<const char*>(p), length);
		}
		p += length;
	}
	out += "'";
	if (text.size() > kEchoLimit)
		out.insert(out.size() - 1, "...").append(" (" + std::to_string(text.size()) + " bytes)");
	return out;
}
