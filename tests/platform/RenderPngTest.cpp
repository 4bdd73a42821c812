// The PNG writer: a file any decoder reads, checked chunk by chunk and decoded back here.
#include "render/PngWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace kit {
namespace {

// Saves surfaces through WritePng and judges the writer by the bytes it leaves in the file. Chunks
// splits a saved file into its chunks, checking lengths and CRCs on the way; the round trip then
// checks the header, inflates the pixel data with zlib and compares it with the surface pixel by
// pixel. The other tests hand a file to an outside program and check that failed writes return
// false.
uint32_t BigEndian(const uint8_t* p)
{
	return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct Chunk {
	std::string type;
	std::vector<uint8_t> data;
};

class RenderPng : public testing::Test {
protected:
	std::string File(const std::string& name) const { return fFolder / name; }

	// Reads the file's chunks, failing the test on a bad signature, length or CRC.
	static std::vector<Chunk> Chunks(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		const std::vector<uint8_t> bytes(
			(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		std::vector<Chunk> chunks;
		const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
		if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin())) {
			ADD_FAILURE() << "no PNG signature";
			return chunks;
		}
		size_t at = 8;
		// A chunk takes at least 12 bytes: length, type and CRC of four each. Fewer bytes left
		// over end the loop and fail the size check after it.
		while (at + 12 <= bytes.size()) {
			const uint32_t length = BigEndian(&bytes[at]);
			// The length comes from the file, so it is checked before the CRC and the data are
			// read by it.
			if (at + 12 + length > bytes.size()) {
				ADD_FAILURE() << "chunk runs past the end";
				return chunks;
			}
			const uint8_t* type = &bytes[at + 4];
			// The CRC covers type and data but not the length field, hence 4 + length bytes from
			// type on.
			const uint32_t crc = uint32_t(crc32(0L, type, 4 + length));
			EXPECT_EQ(crc, BigEndian(type + 4 + length))
				<< "CRC of " << std::string(type, type + 4);
			chunks.push_back(
				{std::string(type, type + 4), std::vector<uint8_t>(type + 4, type + 4 + length)});
			at += 12 + length;
		}
		EXPECT_EQ(at, bytes.size());
		return chunks;
	}

	TempFolder fFolder{"render-png"};
};

TEST_F(RenderPng, RoundTripsArgbAsRgba)
{
	struct Case {
		int32_t width, height;
	};
	for (const Case& c : {Case{3, 2}, Case{1, 1}, Case{321, 301}}) {
		Surface surface(c.width, c.height);
		// Alpha varies between 249 and 255, so that a writer that drops or misplaces it shows.
		for (int32_t y = 0; y < c.height; y++)
			for (int32_t x = 0; x < c.width; x++)
				surface.SetPixel(x, y,
					PackColor(uint8_t(x * 37), uint8_t(y * 11), uint8_t(x ^ y),
						uint8_t(255 - (x + y) % 7)));
		const std::string path = File("surface.png");
		ASSERT_TRUE(WritePng(surface, path));
		const std::vector<Chunk> chunks = Chunks(path);
		ASSERT_EQ(chunks.size(), size_t(3));
		EXPECT_EQ(chunks[0].type, "IHDR");
		EXPECT_EQ(chunks[1].type, "IDAT");
		EXPECT_EQ(chunks[2].type, "IEND");
		EXPECT_TRUE(chunks[2].data.empty());
		const std::vector<uint8_t>& header = chunks[0].data;
		ASSERT_EQ(header.size(), size_t(13));
		EXPECT_EQ(BigEndian(&header[0]), uint32_t(c.width));
		EXPECT_EQ(BigEndian(&header[4]), uint32_t(c.height));
		EXPECT_EQ(std::vector<uint8_t>(header.begin() + 8, header.end()),
			(std::vector<uint8_t>{8, 6, 0, 0, 0}));

		// A row is one filter byte and four bytes a pixel: 13 bytes at width 3, 26 for the two
		// rows.
		const size_t rowSize = 1 + size_t(c.width) * 4;
		std::vector<uint8_t> raw(rowSize * size_t(c.height));
		uLongf rawSize = uLongf(raw.size());
		// Sets rawSize to the bytes really produced: too many fail here, too few in the next
		// check.
		ASSERT_EQ(
			uncompress(raw.data(), &rawSize, chunks[1].data.data(), uLong(chunks[1].data.size())),
			Z_OK);
		ASSERT_EQ(rawSize, raw.size());
		for (int32_t y = 0; y < c.height; y++) {
			const uint8_t* row = raw.data() + size_t(y) * rowSize;
			// Filter 0 leaves the bytes as they are, so they compare with the pixels directly.
			ASSERT_EQ(row[0], 0);
			for (int32_t x = 0; x < c.width; x++) {
				const uint8_t* p = row + 1 + 4 * x;
				ASSERT_EQ(PackColor(p[0], p[1], p[2], p[3]), surface.Pixel(x, y)) << x << "," << y;
			}
		}
		unlink(path.c_str());
	}
}

// An independent decoder, when the machine has one, reads the same pixels.
TEST_F(RenderPng, ConvertReadsIt)
{
	if (system("command -v convert >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "ImageMagick's convert is not installed";
	Surface surface(2, 1);
	surface.SetPixel(0, 0, PackColor(255, 0, 0));
	surface.SetPixel(1, 0, PackColor(0, 128, 255));
	const std::string path = File("two.png");
	const std::string rgba = File("two.rgba");
	ASSERT_TRUE(WritePng(surface, path));
	ASSERT_EQ(system(("convert '" + path + "' -depth 8 'rgba:" + rgba + "'").c_str()), 0);
	std::ifstream in(rgba, std::ios::binary);
	const std::vector<uint8_t> bytes(
		(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 0, 0, 255, 0, 128, 255, 255}));
}

TEST_F(RenderPng, FailuresAreReported)
{
	EXPECT_FALSE(WritePng(Surface(4, 4), fFolder / "no/such/folder/x.png"));
	EXPECT_FALSE(WritePng(Surface(), File("empty.png")));
	// This device opens but refuses writes for lack of space, so the error comes only after the
	// open succeeded.
	EXPECT_FALSE(WritePng(Surface(4, 4), "/dev/full"));
}

}  // namespace
}  // namespace kit
