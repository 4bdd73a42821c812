// UTF-8, one character at a time: the one decoder the kit's text, keys and alerts share, and
// the encoder both displays' keys use.
#ifndef KIT_SUPPORT_UTF8_H
#define KIT_SUPPORT_UTF8_H

namespace kit {

constexpr char32_t kReplacementCharacter = 0xfffd;

// Decodes the character at *p (before end), moving *p past it. A malformed sequence (a stray
// or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF) gives the
// replacement character and false, and skips its longest valid-looking start, at least one
// byte.
bool DecodeUtf8(const unsigned char** p, const unsigned char* end, char32_t* character);

// Writes a code point's UTF-8 bytes (at most four) to out; returns their count, 0 for a
// surrogate or a value beyond U+10FFFF.
int EncodeUtf8(char32_t c, char* out);

}  // namespace kit

#endif
