// Reads our resource definitions into the resources that the container holds.
#include "RdefParser.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <utility>

namespace {

// Turns the text of a resource definition into typed, numbered and named byte arrays. The
// tokenizer first cuts the whole text into tokens that carry their line numbers, then a
// recursive-descent reader walks them through fPosition, looking one token ahead. A palette must
// stand before the icons that use it, because pixels are looked up in fPalette as each row is
// read. A step that fails leaves its message in fError and returns false, which its callers pass
// straight up, so the first problem ends the parse.
const std::map<std::string, uint64_t> kConstants = {
	{"B_SINGLE_LAUNCH", 0x0},
	{"B_MULTIPLE_LAUNCH", 0x1},
	{"B_EXCLUSIVE_LAUNCH", 0x2},
	{"B_BACKGROUND_APP", 0x4},
	{"B_ARGV_ONLY", 0x8},
	{"B_APPV_DEVELOPMENT", 0},
	{"B_APPV_ALPHA", 1},
	{"B_APPV_BETA", 2},
	{"B_APPV_GAMMA", 3},
	{"B_APPV_GOLDEN_MASTER", 4},
	{"B_APPV_FINAL", 5},
};

// Five 32-bit numbers take 20 bytes, the short text 64 and the long text 256, which makes 340.
constexpr size_t kVersionRecordSize = 340;
constexpr size_t kShortInfoSize = 64;
constexpr size_t kLongInfoSize = 256;
constexpr uint64_t kMaxIconSide = 256;

// Stores the low byte first whatever the host's byte order. The vector must already reach offset +
// 4, as nothing here grows it.
void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// Serves both hex numbers and \x escapes; -1 marks a character that is no hex digit.
int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

}  // namespace

// Clears all state first, so one parser can read several texts and no palette carries over. After
// a failure, out may still hold the resources finished before it.
bool RdefParser::Parse(const std::string& text, std::vector<kit::Resource>* out)
{
	fTokens.clear();
	fPosition = 0;
	fPalette.clear();
	fError.clear();
	out->clear();
	if (!_Tokenize(text))
		return false;
	while (_Peek().kind != kEnd) {
		Token word;
		if (!_Expect(kWord, "\"resource\" or \"palette\"", &word))
			return false;
		if (word.text == "palette") {
			if (!_Palette())
				return false;
		} else if (word.text == "resource") {
			if (!_Resource(out))
				return false;
		} else {
			return _Fail(word, "expected \"resource\" or \"palette\", found " + word.text);
		}
	}
	// Type and id together must be unique: two types may share an id. The check runs on finished
	// resources, so its message has no line.
	std::set<std::pair<uint32_t, int32_t>> seen;
	for (const kit::Resource& resource : *out)
		if (!seen.insert({resource.type, resource.id}).second)
			return _Fail("two resources share type and id " + std::to_string(resource.id));
	return true;
}

// Each branch consumes its whole token and leaves i just after it. On success the list ends with a
// kEnd token, which the reader relies on to stop.
bool RdefParser::_Tokenize(const std::string& text)
{
	int line = 1;
	size_t i = 0;
	auto fail = [&](const std::string& message) {
		fError = "line " + std::to_string(line) + ": " + message;
		return false;
	};
	while (i < text.size()) {
		char c = text[i];
		if (c == '\n') {
			line++;
			i++;
		} else if (isspace(static_cast<unsigned char>(c))) {
			i++;
		} else if (text.compare(i, 2, "//") == 0) {
			// Stops before the newline, so that the branch above counts it.
			while (i < text.size() && text[i] != '\n')
				i++;
		} else if (text.compare(i, 2, "/*") == 0) {
			size_t end = text.find("*/", i + 2);
			if (end == std::string::npos)
				return fail("unterminated comment");
			// Newlines inside the comment are counted so that later tokens keep their right lines.
			for (size_t j = i; j < end; j++)
				line += text[j] == '\n';
			i = end + 2;
		} else if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
			Token token{kWord, "", 0, line};
			while (
				i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
				token.text += text[i++];
			fTokens.push_back(token);
		} else if (isdigit(static_cast<unsigned char>(c))
			|| (c == '-' && i + 1 < text.size()
				&& isdigit(static_cast<unsigned char>(text[i + 1])))) {
			Token token{kNumber, "", 0, line};
			bool negative = c == '-';
			if (negative)
				i++;
			bool hex = text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0;
			if (hex)
				i += 2;
			size_t digits = 0;
			// Letters are taken in too, so "12ab" fails as a bad digit instead of splitting into a
			// number and a word.
			while (i < text.size() && isalnum(static_cast<unsigned char>(text[i]))) {
				int digit = hex
					? HexDigit(text[i])
					: (isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : -1);
				if (digit < 0)
					return fail("bad digit in number");
				token.number = token.number * (hex ? 16 : 10) + uint64_t(digit);
				// Tested after each digit: the number is at most 32 bits before the next
				// multiplication, so the 64-bit sum cannot wrap.
				if (token.number > 0xFFFFFFFFu)
					return fail("number out of range");
				i++;
				digits++;
			}
			// Reached by a bare "0x".
			if (digits == 0)
				return fail("number without digits");
			// A negative number is kept as its 32-bit two's complement, as IDs are stored.
			if (negative) {
				// The lowest value allowed is -0x80000000; -1 becomes 0xFFFFFFFF.
				if (token.number > 0x80000000u)
					return fail("number out of range");
				token.number = uint32_t(-int64_t(token.number));
			}
			fTokens.push_back(token);
		} else if (c == '\'') {
			if (i + 5 >= text.size() || text[i + 5] != '\'')
				return fail("a type code is four characters in single quotes");
			// The first character ends up in the top byte: 'MIMS' gives 0x4D494D53.
			Token token{kCode, text.substr(i + 1, 4), 0, line};
			// Computed by hand: the value of a multi-character literal is the compiler's choice.
			for (char ch : token.text)
				token.number = (token.number << 8) | static_cast<unsigned char>(ch);
			fTokens.push_back(token);
			i += 6;
		} else if (c == '"') {
			Token token{kString, "", 0, line};
			i++;
			for (;;) {
				if (i >= text.size() || text[i] == '\n')
					return fail("unterminated string");
				char ch = text[i++];
				if (ch == '"')
					break;
				if (ch != '\\') {
					token.text += ch;
					continue;
				}
				if (i >= text.size())
					return fail("unterminated string");
				char escape = text[i++];
				switch (escape) {
					case 'n': token.text += '\n'; break;
					case 't': token.text += '\t'; break;
					// Takes a single digit, not an octal run: "\012" is a NUL followed by "12".
					case '0': token.text += '\0'; break;
					case '\\': token.text += '\\'; break;
					case '"': token.text += '"'; break;
					case 'x': {
						// Exactly two digits are read, so "\x41B" is "AB".
						int high = i < text.size() ? HexDigit(text[i]) : -1;
						int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
						if (high < 0 || low < 0)
							return fail("\\x needs two hex digits");
						token.text += char(high * 16 + low);
						i += 2;
						break;
					}
					default: return fail(std::string("unknown escape \\") + escape);
				}
			}
			fTokens.push_back(token);
		} else if (strchr("{};|", c) != nullptr) {
			fTokens.push_back(Token{kPunct, std::string(1, c), 0, line});
			i++;
		} else {
			return fail(std::string("unexpected character '") + c + "'");
		}
	}
	// Carries the last line, so an error about a text that ends too soon still names a place.
	fTokens.push_back(Token{kEnd, "", 0, line});
	return true;
}

bool RdefParser::_Fail(const std::string& message)
{
	fError = message;
	return false;
}

bool RdefParser::_Fail(const Token& at, const std::string& message)
{
	fError = "line " + std::to_string(at.line) + ": " + message;
	return false;
}

// Never steps past kEnd, so peeking stays within the list however often this is called at the end.
RdefParser::Token RdefParser::_Next()
{
	Token token = fTokens[fPosition];
	if (token.kind != kEnd)
		fPosition++;
	return token;
}

// On a mismatch the token stays unread and the error names its line. Pass a null token when only
// its presence matters.
bool RdefParser::_Expect(TokenKind kind, const char* what, Token* token)
{
	if (_Peek().kind != kind)
		return _Fail(_Peek(), std::string("expected ") + what);
	Token next = _Next();
	if (token != nullptr)
		*token = std::move(next);
	return true;
}

bool RdefParser::_IsPunct(char punct) const
{
	return _Peek().kind == kPunct && _Peek().text[0] == punct;
}

bool RdefParser::_ExpectPunct(char punct)
{
	if (!_IsPunct(punct))
		return _Fail(_Peek(), std::string("expected '") + punct + "'");
	_Next();
	return true;
}

// Reads one or more terms joined by '|' and ORs them: B_ARGV_ONLY | B_MULTIPLE_LAUNCH gives 0x9.
// Every term fits 32 bits, so the result does too.
bool RdefParser::_Value(uint64_t* value)
{
	*value = 0;
	for (;;) {
		Token token = _Next();
		if (token.kind == kNumber) {
			*value |= token.number;
		} else if (token.kind == kWord) {
			auto known = kConstants.find(token.text);
			if (known == kConstants.end())
				return _Fail(token, "unknown constant " + token.text);
			*value |= known->second;
		} else {
			return _Fail(token, "expected a number or a constant");
		}
		if (!_IsPunct('|'))
			return true;
		_Next();
	}
}

// Adds to the entries of earlier palettes; a character given again takes its new index.
bool RdefParser::_Palette()
{
	if (!_ExpectPunct('{'))
		return false;
	while (!_IsPunct('}')) {
		Token pixel;
		if (!_Expect(kString, "a one-character string", &pixel))
			return false;
		if (pixel.text.size() != 1)
			return _Fail(pixel, "a palette entry is one character");
		uint64_t index;
		if (!_Value(&index))
			return false;
		if (index > 255)
			return _Fail(pixel, "a colour index is 0 to 255");
		fPalette[pixel.text[0]] = uint8_t(index);
	}
	_Next();
	return true;
}

// Reads a type code, id, name and data kind, then the data in the form that kind asks for, up to
// the semicolon.
bool RdefParser::_Resource(std::vector<kit::Resource>* out)
{
	kit::Resource resource;
	Token code, name, kind;
	uint64_t id;
	if (!_Expect(kCode, "a type code such as 'MIMS'", &code) || !_Value(&id)
		|| !_Expect(kString, "the resource's name", &name)
		|| !_Expect(kWord, "a data kind (string, uint32, version, icon)", &kind))
		return false;
	resource.type = uint32_t(code.number);
	// Undoes the tokenizer's two's complement: 0xFFFFFFFF becomes -1 again.
	resource.id = int32_t(uint32_t(id));
	resource.name = name.text;
	if (resource.name.find('\0') != std::string::npos || resource.name.size() > 0xFFFE)
		return _Fail(name, "a resource name holds no NUL and fits 65534 bytes");

	if (kind.text == "string") {
		Token text;
		if (!_Expect(kString, "a string", &text))
			return false;
		resource.data.assign(text.text.begin(), text.text.end());
		// The closing NUL is part of the data, so an empty string takes one byte.
		resource.data.push_back(0);
	} else if (kind.text == "uint32") {
		uint64_t value;
		if (!_Value(&value))
			return false;
		resource.data.resize(4);
		PutLe32(resource.data, 0, uint32_t(value));
	} else if (kind.text == "version") {
		if (!_Version(&resource.data))
			return false;
	} else if (kind.text == "icon") {
		if (!_Icon(&resource.data))
			return false;
	} else {
		return _Fail(kind, "unknown data kind " + kind.text);
	}
	if (!_ExpectPunct(';'))
		return false;
	// Added only after the semicolon, so a half-read resource never reaches the list.
	out->push_back(std::move(resource));
	return true;
}

// Fields may come in any order, and those left out stay zero. The data is 680 bytes whatever is
// given.
bool RdefParser::_Version(std::vector<uint8_t>* data)
{
	// The application's record, then the system's, left zero.
	data->assign(2 * kVersionRecordSize, 0);
	const std::map<std::string, size_t> numbers = {
		{"major", 0}, {"middle", 4}, {"minor", 8}, {"variety", 12}, {"internal", 16}};
	if (!_ExpectPunct('{'))
		return false;
	while (!_IsPunct('}')) {
		Token field;
		if (!_Expect(kWord, "a version field", &field))
			return false;
		auto number = numbers.find(field.text);
		if (number != numbers.end()) {
			uint64_t value;
			if (!_Value(&value))
				return false;
			if (field.text == "variety" && value > 5)
				return _Fail(field, "variety is 0 to 5");
			PutLe32(*data, number->second, uint32_t(value));
		} else if (field.text == "short" || field.text == "long") {
			Token text;
			if (!_Expect(kString, "a string", &text))
				return false;
			// The short text fills bytes 20 to 83 and the long text bytes 84 to 339.
			size_t offset = field.text == "short" ? 20 : 20 + kShortInfoSize;
			size_t room = field.text == "short" ? kShortInfoSize : kLongInfoSize;
			// The record keeps a NUL at the end of each text.
			if (text.text.size() >= room || text.text.find('\0') != std::string::npos)
				return _Fail(text,
					field.text + " info holds at most " + std::to_string(room - 1)
						+ " bytes and no NUL");
			// Clears the room first, so that a field given twice keeps no tail of a longer earlier
			// text.
			std::fill(data->begin() + long(offset), data->begin() + long(offset + room), 0);
			std::copy(text.text.begin(), text.text.end(), data->begin() + long(offset));
		} else {
			return _Fail(field, "unknown version field " + field.text);
		}
	}
	_Next();
	return true;
}

// Stores one palette index per pixel, row after row without padding, so the data is width times
// height bytes.
bool RdefParser::_Icon(std::vector<uint8_t>* data)
{
	uint64_t width, height;
	// Kept so that errors about the size or the number of rows point to where the size is given.
	Token at = _Peek();
	if (!_Value(&width) || !_Value(&height))
		return false;
	if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide)
		return _Fail(at, "an icon is 1 to 256 pixels on a side");
	if (!_ExpectPunct('{'))
		return false;
	data->clear();
	uint64_t rows = 0;
	while (!_IsPunct('}')) {
		Token row;
		if (!_Expect(kString, "a row of pixels", &row))
			return false;
		if (row.text.size() != width)
			return _Fail(row,
				"row of " + std::to_string(row.text.size()) + " pixels, expected "
					+ std::to_string(width));
		for (char pixel : row.text) {
			auto entry = fPalette.find(pixel);
			if (entry == fPalette.end())
				return _Fail(row, std::string("pixel '") + pixel + "' is not in the palette");
			data->push_back(entry->second);
		}
		rows++;
	}
	_Next();
	if (rows != height)
		return _Fail(at, std::to_string(rows) + " rows, expected " + std::to_string(height));
	return true;
}
