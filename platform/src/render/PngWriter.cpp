// Writes a surface as an 8-bit RGBA PNG: IHDR, one zlib-compressed IDAT, IEND.
//
// Supported: any non-empty surface, unfiltered rows, best compression. Not yet: interlacing,
// palettes, text chunks.
#include "render/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace kit {

namespace {

void PutBigEndian(std::vector<uint8_t>* out, uint32_t value)
{
	out->push_back(uint8_t(value >> 24));
	out->push_back(uint8_t(value >> 16));
	out->push_back(uint8_t(value >> 8));
	out->push_back(uint8_t(value));
}

// A chunk is its length, its type, its data and a CRC over type and data.
void PutChunk(std::vector<uint8_t>* out, const char type[4], const uint8_t* data, size_t size)
{
	PutBigEndian(out, uint32_t(size));
	const size_t typeAt = out->size();
	out->insert(out->end(), type, type + 4);
	out->insert(out->end(), data, data + size);
	const uLong crc = crc32(0L, out->data() + typeAt, uInt(4 + size));
	PutBigEndian(out, uint32_t(crc));
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path)
{
	const int32_t width = surface.Width();
	const int32_t height = surface.Height();
	if (width <= 0 || height <= 0)
		return false;

	// Each row: filter type 0 (none), then R, G, B, A per pixel.
	const size_t rowSize = 1 + size_t(width) * 4;
	std::vector<uint8_t> raw(rowSize * size_t(height));
	for (int32_t y = 0; y < height; y++) {
		uint8_t* out = raw.data() + size_t(y) * rowSize;
		*out++ = 0;
		const uint32_t* row = surface.Row(y);
		for (int32_t x = 0; x < width; x++) {
			const uint32_t p = row[x];
			*out++ = uint8_t(p >> 16);
			*out++ = uint8_t(p >> 8);
			*out++ = uint8_t(p);
			*out++ = uint8_t(p >> 24);
		}
	}
	uLongf packedSize = compressBound(uLong(raw.size()));
	std::vector<uint8_t> packed(packedSize);
	if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION)
		!= Z_OK)
		return false;

	std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	std::vector<uint8_t> header;
	PutBigEndian(&header, uint32_t(width));
	PutBigEndian(&header, uint32_t(height));
	// Bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
	header.insert(header.end(), {8, 6, 0, 0, 0});
	PutChunk(&file, "IHDR", header.data(), header.size());
	PutChunk(&file, "IDAT", packed.data(), packedSize);
	PutChunk(&file, "IEND", nullptr, 0);

	std::unique_ptr<FILE, int (*)(FILE*)> stream(std::fopen(path.c_str(), "wb"), &std::fclose);
	if (!stream)
		return false;
	if (std::fwrite(file.data(), 1, file.size(), stream.get()) != file.size())
		return false;
	// A full disk may show only when the buffer is flushed.
	return std::fclose(stream.release()) == 0;
}

}  // namespace kit
