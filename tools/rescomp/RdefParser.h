// Reads our resource definitions: a small text form of the resources an executable carries.
#ifndef RESCOMP_RDEF_PARSER_H
#define RESCOMP_RDEF_PARSER_H

#include "storage/ResourceFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The form, statement by statement ("//" and "/* */" are comments):
//   resource 'TYPE' id "name" string "text";          the text and its NUL
//   resource 'TYPE' id "name" uint32 value;           four bytes, little-endian
//   resource 'TYPE' id "name" version { major 1 middle 0 minor 0 variety B_APPV_FINAL
//       internal 0 short "text" long "text" };        two 340-byte records, the second zero
//   palette { "c" index ... }                         characters for icon pixels
//   resource 'TYPE' id "name" icon width height { "row" ... };   one byte per pixel
// Values are numbers (decimal, -decimal or 0x hex), known constants, or several joined by '|'.
class RdefParser {
public:
	bool Parse(const std::string& text, std::vector<kit::Resource>* out);
	const std::string& Error() const { return fError; }

private:
	enum TokenKind {
		kEnd,
		kWord,
		kNumber,
		kCode,
		kString,
		kPunct
	};
	struct Token {
		TokenKind kind = kEnd;
		std::string text;
		uint64_t number = 0;
		int line = 0;
	};

	bool _Tokenize(const std::string& text);
	bool _Fail(const std::string& message);
	bool _Fail(const Token& at, const std::string& message);
	const Token& _Peek() const { return fTokens[fPosition]; }
	Token _Next();
	bool _Expect(TokenKind kind, const char* what, Token* token = nullptr);
	bool _ExpectPunct(char punct);
	bool _IsPunct(char punct) const;
	bool _Value(uint64_t* value);
	bool _Palette();
	bool _Resource(std::vector<kit::Resource>* out);
	bool _Version(std::vector<uint8_t>* data);
	bool _Icon(std::vector<uint8_t>* data);

	std::vector<Token> fTokens;
	size_t fPosition = 0;
	std::map<char, uint8_t> fPalette;
	std::string fError;
};

#endif
