// rescomp's definitions: the application's own file, the built executable, and bad input.
#include "RdefParser.h"
#include "ResourceBytes.h"

#include "storage/ColorMap.h"
#include "storage/ResourceFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The stream is not checked, so a file that cannot be opened reaches the parser as empty text. A
// failed parse is recorded with EXPECT and does not stop the caller, which still gets the vector;
// the tests therefore assert its size, or that a resource was found, before they use it.
std::vector<kit::Resource> ParseFile(const std::string& path)
{
	std::ifstream in(path);
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	RdefParser parser;
	std::vector<kit::Resource> resources;
	EXPECT_TRUE(parser.Parse(text, &resources)) << parser.Error();
	return resources;
}

// Reads a fixed-size text field of a record: the room bytes from offset, cut at the first NUL. A
// field with no NUL comes back whole, because find then gives npos. The caller must make sure that
// offset + room lies within data.
std::string Text(const std::vector<uint8_t>& data, size_t offset, size_t room)
{
	std::string text(reinterpret_cast<const char*>(data.data()) + offset, room);
	return text.substr(0, text.find('\0'));
}

TEST(ResourceCompiler, TheApplicationsResources)
{
	std::vector<kit::Resource> resources = ParseFile(MORVAX_RDEF);
	// The length is passed explicitly so that the NUL written in the literal stays in the string:
	// 28 characters and the NUL make 29 bytes. Without it the string would end before the NUL, and
	// the sizes and bytes compared below would be one short.
	const std::string signature("application/x-vnd.Vek-Morvax\0", 29);
	const struct {
		uint32_t type;
		int32_t id;
		const char* name;
		size_t size;
	} expected[] = {
		{Code("MIMS"), 1, "BEOS:APP_SIG", signature.size()},
		{Code("MIMS"), 2, "BEOS:TYPE", signature.size()},
		{Code("APPV"), 1, "BEOS:APP_VERSION", 680},
		{Code("ICON"), 101, "BEOS:L:STD_ICON", 1024},
		{Code("MICN"), 101, "BEOS:M:STD_ICON", 256},
		{Code("APPF"), 1, "BEOS:APP_FLAGS", 4},
	};
	// Stops here on a wrong count, since the loop indexes the table by resource and the checks
	// after it use fixed positions up to 5. The order of the definitions matters too.
	ASSERT_EQ(resources.size(), std::size(expected));
	for (size_t i = 0; i < resources.size(); i++) {
		EXPECT_EQ(resources[i].type, expected[i].type) << i;
		EXPECT_EQ(resources[i].id, expected[i].id) << i;
		EXPECT_EQ(resources[i].name, expected[i].name) << i;
		EXPECT_EQ(resources[i].data.size(), expected[i].size) << i;
	}
	EXPECT_EQ(std::string(resources[0].data.begin(), resources[0].data.end()), signature);
	EXPECT_EQ(resources[1].data, resources[0].data);
	EXPECT_EQ(resources[5].data, (std::vector<uint8_t>{0, 0, 0, 0}));

	// Version 1.0.0, internal 0, short description "Morvax"; the system record is zero.
	const std::vector<uint8_t>& version = resources[2].data;
	// Five little-endian words open the record, then come 64 bytes of short text at 20 and 256 of
	// long text at 84, which ends it at 340. Two such records make the 680 bytes expected above.
	EXPECT_EQ(Le32(version, 0), 1u);
	EXPECT_EQ(Le32(version, 4), 0u);
	EXPECT_EQ(Le32(version, 8), 0u);
	EXPECT_LE(Le32(version, 12), 5u);
	EXPECT_EQ(Le32(version, 16), 0u);
	EXPECT_EQ(Text(version, 20, 64), "Morvax");
	// The last byte of each text field must stay zero, so that even the longest text is
	// terminated.
	EXPECT_EQ(version[20 + 63], 0);
	EXPECT_EQ(version[84 + 255], 0);
	for (size_t i = 340; i < 680; i++)
		ASSERT_EQ(version[i], 0) << i;
}

// Which of the four shapes' colours a pixel has, or '.' for transparent.
char Hue(uint8_t index)
{
	uint32_t c = kit::SystemColor(index);
	// Alpha has to be tested first: the transparent entry is white with no alpha, so its equal
	// channels would otherwise make it part of the grey cross.
	if ((c >> 24) == 0)
		return '.';
	int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
	if (r == g && g == b)
		return 'x';  // grey cross
	// A hue needs one channel strictly above both others: (0, 0, 179) is 's' and (203, 0, 0) is
	// 'o'. A tie for the highest, as in (255, 255, 0), falls through to '?', which no quadrant
	// accepts.
	if (b > r && b > g)
		return 's';  // blue square
	if (r > g && r > b)
		return 'o';  // red circle
	if (g > r && g > b)
		return 't';  // green triangle
	return '?';
}

TEST(ResourceCompiler, IconsShowTheFourShapesTwoByTwo)
{
	std::vector<kit::Resource> resources = ParseFile(MORVAX_RDEF);
	for (uint32_t type : {Code("ICON"), Code("MICN")}) {
		const kit::Resource* icon = kit::FindResource(resources, type, 101);
		ASSERT_NE(icon, nullptr);
		const int side = type == Code("ICON") ? 32 : 16;
		const int half = side / 2;
		SCOPED_TRACE(side);
		// Pixels are stored row by row, one byte each, so at side 16 the corners are 0, 15, 240
		// and 255.
		for (int corner : {0, side - 1, side * (side - 1), side * side - 1})
			EXPECT_EQ(icon->data[size_t(corner)], 255);
		// Each quadrant holds one shape's colours on transparency, and a good share of them.
		const struct {
			int x0, y0;
			char hue;
		} quadrants[] = {{0, 0, 's'}, {half, 0, 'x'}, {0, half, 't'}, {half, half, 'o'}};
		for (const auto& q : quadrants) {
			int shape = 0;
			for (int y = q.y0; y < q.y0 + half; y++) {
				for (int x = q.x0; x < q.x0 + half; x++) {
					char hue = Hue(icon->data[size_t(y * side + x)]);
					if (hue == '.')
						continue;
					EXPECT_EQ(hue, q.hue) << "pixel " << x << "," << y;
					shape++;
				}
			}
			// More than a quarter of the quadrant must be coloured: over 64 of 256 pixels in the
			// large icon, over 16 of 64 in the mini one. This also fails an empty quadrant, for
			// which the hue check never runs.
			EXPECT_GT(shape, half * half / 4) << q.hue;
		}
	}
}

// The RGBA pixels of one of the icon PNGs the build draws (unfiltered rows, as they are
// written); empty when it cannot be read.
std::vector<uint32_t> ReadIconPng(int size)
{
	std::ifstream in(std::string(MORVAX_ICON_DIR) + "/" + std::to_string(size) + "x"
			+ std::to_string(size) + "/morvax.png",
		std::ios::binary);
	std::vector<uint8_t> file(
		(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// PNG stores its words with the high byte first, unlike the little-endian resource data that
	// Le32 reads.
	auto word = [&](size_t at) {
		return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8
			| uint32_t(file[at + 3]);
	};
	std::vector<uint8_t> packed;
	uint32_t width = 0, height = 0;
	// Chunks start after the 8-byte signature. Each has a length, a type, its data and a checksum,
	// so it takes 12 bytes more than its data. The condition keeps the reads of length and type
	// within the file, and an unreadable file skips the loop and fails the size check after it.
	for (size_t at = 8; at + 12 <= file.size();) {
		const uint32_t length = word(at);
		const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
		if (at + 12 + length > file.size())
			return {};
		if (type == "IHDR") {
			width = word(at + 8);
			height = word(at + 12);
		} else if (type == "IDAT") {
			// The image data may be split over several IDAT chunks that form one zlib stream, so
			// they are joined before unpacking.
			packed.insert(
				packed.end(), file.begin() + long(at + 8), file.begin() + long(at + 8 + length));
		}
		at += 12 + length;
	}
	if (width != uint32_t(size) || height != uint32_t(size))
		return {};
	// Each row is a filter byte followed by four bytes per pixel, so size 16 unpacks to 16 * 65 =
	// 1040 bytes.
	std::vector<uint8_t> raw(size_t(size) * (size_t(size) * 4 + 1));
	uLongf rawSize = uLongf(raw.size());
	// rawSize goes in as the room available and comes out as the bytes written; a shorter result
	// is rejected as well.
	if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK
		|| rawSize != raw.size())
		return {};
	std::vector<uint32_t> pixels;
	for (int y = 0; y < size; y++) {
		const uint8_t* row = raw.data() + size_t(y) * (size_t(size) * 4 + 1) + 1;
		for (int x = 0; x < size; x++)
			pixels.push_back((uint32_t(row[4 * x]) << 24 | uint32_t(row[4 * x + 1]) << 16
				| uint32_t(row[4 * x + 2]) << 8 | row[4 * x + 3]));
	}
	return pixels;
}

// Every size of the desktop's icon set shows the same pixels: the mini icon's at 16 and 48, the
// large icon's at 32, 64, 128 and 256, each pixel a square block.
TEST(ResourceCompiler, DesktopIconsAtEverySizeFromTheSameData)
{
	const std::vector<uint32_t> mini = ReadIconPng(16);
	const std::vector<uint32_t> large = ReadIconPng(32);
	ASSERT_EQ(mini.size(), 16u * 16u);
	ASSERT_EQ(large.size(), 32u * 32u);
	for (int size : {48, 64, 128, 256}) {
		SCOPED_TRACE(size);
		const std::vector<uint32_t> icon = ReadIconPng(size);
		ASSERT_EQ(icon.size(), size_t(size) * size_t(size));
		// 48 is not a multiple of 32, so it is drawn from the mini icon with blocks of 3.
		const std::vector<uint32_t>& base = size == 48 ? mini : large;
		const int side = size == 48 ? 16 : 32;
		const int factor = size / side;
		for (int y = 0; y < size; y++) {
			for (int x = 0; x < size; x++) {
				// At size 48, pixel (47, 5) comes from column 15 of row 1, which is index 31 of
				// the mini icon. ASSERT ends the test at the first mismatch instead of reporting
				// each pixel.
				ASSERT_EQ(
					icon[size_t(y * size + x)], base[size_t((y / factor) * side + x / factor)])
					<< x << "," << y;
			}
		}
	}
}

TEST(ResourceCompiler, TheBuiltExecutableCarriesThem)
{
	std::vector<kit::Resource> expected = ParseFile(MORVAX_RDEF);
	std::vector<kit::Resource> stored;
	std::string error;
	ASSERT_TRUE(kit::ReadExecutableResources(MORVAX_EXECUTABLE, &stored, &error)) << error;
	ASSERT_EQ(stored.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(stored[i].type, expected[i].type);
		EXPECT_EQ(stored[i].id, expected[i].id);
		EXPECT_EQ(stored[i].name, expected[i].name);
		EXPECT_EQ(stored[i].data, expected[i].data);
	}
}

TEST(ResourceCompiler, EveryKindOfValue)
{
	// In a raw string the backslashes reach the parser untouched, so it is the parser that decodes
	// the escapes.
	const char* text = R"(
		/* block comment */ palette { "." 255 "a" 0x20 "b" 7 }
		resource 'CSTR' 5 "text" string "a\tb\x41\0z";   // escapes, an inner NUL
		resource 'LONG' -1 "" uint32 B_EXCLUSIVE_LAUNCH | B_ARGV_ONLY | 0x100;
		resource 'APPV' 1 "v" version { minor 3 major 2 variety B_APPV_BETA internal 9
			long "L" short "S" };
		resource 'RAWT' 2 "pic" icon 3 2 { "a.b" "ba." };
	)";
	RdefParser parser;
	std::vector<kit::Resource> resources;
	ASSERT_TRUE(parser.Parse(text, &resources)) << parser.Error();
	ASSERT_EQ(resources.size(), 4u);
	EXPECT_EQ(resources[0].type, Code("CSTR"));
	EXPECT_EQ(resources[0].id, 5);
	// The inner NUL does not end the value, and a closing NUL is added after the 'z'.
	EXPECT_EQ(resources[0].data, (std::vector<uint8_t>{'a', '\t', 'b', 'A', 0, 'z', 0}));
	EXPECT_EQ(resources[1].id, -1);
	EXPECT_EQ(resources[1].name, "");
	// The two named flags together give 0x0A and the number adds 0x100; 0x10A is stored low byte
	// first.
	EXPECT_EQ(resources[1].data, (std::vector<uint8_t>{0x0A, 0x01, 0, 0}));
	const std::vector<uint8_t>& v = resources[2].data;
	// The definition gives minor before major and long before short, yet each value lands at its
	// fixed offset.
	EXPECT_EQ(Le32(v, 0), 2u);
	EXPECT_EQ(Le32(v, 8), 3u);
	EXPECT_EQ(Le32(v, 12), 2u);
	EXPECT_EQ(Le32(v, 16), 9u);
	EXPECT_EQ(Text(v, 20, 64), "S");
	EXPECT_EQ(Text(v, 84, 256), "L");
	// Rows follow one another without padding, each character replaced by its palette index: "a.b"
	// gives 0x20, 255, 7.
	EXPECT_EQ(resources[3].data, (std::vector<uint8_t>{0x20, 255, 7, 7, 0x20, 255}));
}

TEST(ResourceCompiler, BadInputIsReportedWithItsLine)
{
	// Several cases sit just past a limit: 0x100000000 needs 33 bits, palette index 256 does not
	// fit a byte, and the 64-character short text leaves no room for its NUL. The last case
	// repeats a type and id under another name and is recognised by a word of its message, not by
	// a line.
	const struct {
		const char* text;
		const char* where;
	} cases[] = {
		{"resource 'MIMS' 1 \"n\" blob 3;", "line 1"},
		{"resource 'MIM' 1 \"n\" string \"x\";", "line 1"},
		{"\nresource 'MIMS' 1 \"n\" string \"x\"", "line 2"},
		{"resource 'MIMS' 1 \"n\" string \"x;", "line 1"},
		{"resource 'APPF' 1 \"n\" uint32 B_NO_SUCH_FLAG;", "line 1"},
		{"resource 'APPF' 1 \"n\" uint32 0x100000000;", "line 1"},
		{"palette { \".\" 255 }\nresource 'ICON' 1 \"n\" icon 2 1 { \"...\" };", "line 2"},
		{"palette { \".\" 255 }\nresource 'ICON' 1 \"n\" icon 2 2 { \"..\" };", "line 2"},
		{"palette { \".\" 255 }\n\nresource 'ICON' 1 \"n\" icon 1 1 { \"x\" };", "line 3"},
		{"palette { \".\" 256 }", "line 1"},
		{"resource 'APPV' 1 \"n\" version { variety 6 };", "line 1"},
		{"resource 'APPV' 1 \"n\" version { colour 1 };", "line 1"},
		{"resource 'APPV' 1 \"n\" version {\n short \"1234567890123456789012345678901234567890"
		 "123456789012345678901234\" };",
			"line 2"},
		{"/* never closed", "line 1"},
		{"resource 'A' 1", "line 1"},
		{"something", "line 1"},
		{"resource 'MIMS' 1 \"a\" string \"x\";\nresource 'MIMS' 1 \"b\" string \"y\";", "share"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		// A new parser for each case keeps palettes and errors from carrying over.
		RdefParser parser;
		std::vector<kit::Resource> resources;
		EXPECT_FALSE(parser.Parse(c.text, &resources));
		EXPECT_NE(parser.Error().find(c.where), std::string::npos) << parser.Error();
	}
}

}  // namespace
