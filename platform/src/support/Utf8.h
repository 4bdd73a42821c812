// UTF-8, read one character at a time: the one decoder the kit's text, keys and alerts share.
#ifndef KIT_SUPPORT_UTF8_H
#define KIT_SUPPORT_UTF8_H

namespace kit {

constexpr char32_t kReplacementCharacter = 0xfffd;

// Decodes the character at *p (before end), moving *p past it. A malformed sequence (a stray
// or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF) gives the
// replacement character and false, and skips its longest valid-looking start, at least one
// byte.
bool DecodeUtf8(const unsigned char** p, const unsigned char* end, char32_t* character);

}  // namespace kit

#endif
