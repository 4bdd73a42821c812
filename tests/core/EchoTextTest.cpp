// The quoting every message that repeats a value from outside uses: the game's own and the
// kit's give the same text for the same value.
#include <gtest/gtest.h>

#include "EchoText.h"
#include "support/EchoText.h"

#include <string>

namespace {

struct EchoCase {
	const char* name;
	std::string value;
	std::string shown;
};

void PrintTo(const EchoCase& c, std::ostream* os)
{
	*os << c.name;
}

class EchoTextTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoTextTest, QuotesOnOneLineWithNothingATerminalActsOn)
{
	EXPECT_EQ(GetParam().shown, EchoText(GetParam().value));
	EXPECT_EQ(GetParam().shown, kit::EchoText(GetParam().value));
}

const std::string k64(64, 'a');

INSTANTIATE_TEST_SUITE_P(Values, EchoTextTest,
	::testing::Values(EchoCase{"Plain", "surface", "'surface'"}, EchoCase{"Empty", "", "''"},
		EchoCase{"NewlineAndColour", "x\n\x1b[31mred\t\r", "'x\\n\\e[31mred\\t\\r'"},
		EchoCase{"QuoteAndBackslash", "it's a\\b", "'it\\'s a\\\\b'"},
		EchoCase{"OtherControls", std::string("\x01\x7f\x00z", 4), "'\\x01\\x7f\\x00z'"},
		// A C1 control (CSI) in UTF-8, and bytes that are no UTF-8 at all.
		EchoCase{"C1Control",
			"\xc2\x9b"
			"31m",
			"'\\xc2\\x9b31m'"},
		EchoCase{"NotUtf8", "\xff\xc3(", "'\\xff\\xc3('"},
		EchoCase{"Utf8Kept", "/home/jos\xc3\xa9", "'/home/jos\xc3\xa9'"},
		EchoCase{"AtTheLimit", k64, "'" + k64 + "'"},
		EchoCase{"Long", std::string(5000, 'v'), "'" + std::string(64, 'v') + "...' (5000 bytes)"},
		// The cut falls inside a character: it is left out whole.
		EchoCase{"CutInsideACharacter", std::string(63, 'a') + "\xc3\xa9z",
			"'" + std::string(63, 'a') + "...' (66 bytes)"}),
	[](const ::testing::TestParamInfo<EchoCase>& item) { return item.param.name; });

}  // namespace
