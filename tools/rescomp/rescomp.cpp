// rescomp: compiles resource definitions into the platform's resource container, appends it
// to an executable, and draws its icons as PNG files.
//
//   rescomp DEFINITIONS [--output FILE] [--append-to EXECUTABLE] [--png TYPE:ID:SCALE:FILE]...
#include "RdefParser.h"

#include "render/PngWriter.h"
#include "render/Surface.h"
#include "storage/ColorMap.h"
#include "storage/ResourceFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage()
{
	fprintf(stderr,
		"usage: rescomp DEFINITIONS [--output FILE] [--append-to EXECUTABLE]"
		" [--png TYPE:ID:SCALE:FILE]...\n");
	// Status 2 marks a bad command line; main returns 1 when reading, parsing or writing fails.
	return 2;
}

struct PngRequest {
	uint32_t type = 0;
	int32_t id = 0;
	int scale = 1;
	std::string file;
};

// Splits at the colon after TYPE and at the next two, so FILE may hold colons itself. In
// "ICON:101:2:a.png" the colons at 4, 8 and 10 give id 101, scale 2 and file a.png.
bool ParsePngRequest(const std::string& text, PngRequest* request)
{
	// TYPE is four characters, so the first colon is at 4.
	if (text.size() < 10 || text[4] != ':')
		return false;
	// The first character ends up in the highest byte: ICON becomes 0x49434F4E. The unsigned cast
	// keeps a byte above 0x7F from sign-extending over the characters already packed.
	for (int i = 0; i < 4; i++)
		request->type = (request->type << 8) | static_cast<unsigned char>(text[size_t(i)]);
	size_t second = text.find(':', 5);
	// A missing second colon passes npos on to third, so the one test below covers both.
	size_t third = second == std::string::npos ? second : text.find(':', second + 1);
	if (third == std::string::npos)
		return false;
	request->id = std::atoi(text.substr(5, second - 5).c_str());
	// atoi gives 0 for text without a leading number, which the lower bound on the scale then
	// refuses.
	request->scale = std::atoi(text.substr(second + 1, third - second - 1).c_str());
	request->file = text.substr(third + 1);
	return request->scale >= 1 && request->scale <= 16 && !request->file.empty();
}

bool WriteIconPng(const std::vector<kit::Resource>& resources, const PngRequest& request)
{
	const kit::Resource* icon = kit::FindResource(resources, request.type, request.id);
	if (icon == nullptr) {
		fprintf(stderr, "rescomp: no icon for %s\n", request.file.c_str());
		return false;
	}
	// The data carries no dimensions, only one byte per pixel, so the side is worked out from the
	// count: 1024 bytes give 32. Multiplying back refuses other counts: 1000 also rounds to 32,
	// but 32 * 32 is not 1000.
	int side = int(std::lround(std::sqrt(double(icon->data.size()))));
	if (side == 0 || size_t(side) * size_t(side) != icon->data.size()) {
		fprintf(stderr, "rescomp: the icon for %s is not square\n", request.file.c_str());
		return false;
	}
	std::vector<uint32_t> pixels = kit::IconToArgb(icon->data);
	// Nearest neighbour, so the pixel picture stays sharp at every size.
	int scaled = side * request.scale;
	kit::Surface surface(scaled, scaled, 0);
	// Integer division maps each target pixel to its source: at scale 3, columns 0 to 2 read
	// source column 0.
	for (int y = 0; y < scaled; y++)
		for (int x = 0; x < scaled; x++)
			surface.SetPixel(
				x, y, pixels[size_t(y / request.scale) * size_t(side) + size_t(x / request.scale)]);
	if (!kit::WritePng(surface, request.file)) {
		fprintf(stderr, "rescomp: cannot write %s\n", request.file.c_str());
		return false;
	}
	return true;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2)
		return Usage();
	std::string input = argv[1];
	std::string output, appendTo;
	std::vector<PngRequest> pngs;
	for (int i = 2; i < argc; i++) {
		std::string option = argv[i];
		// Each option takes a value, so a last word standing alone is a usage error whatever it
		// says.
		if (i + 1 >= argc)
			return Usage();
		std::string value = argv[++i];
		if (option == "--output") {
			output = value;
		} else if (option == "--append-to") {
			appendTo = value;
		} else if (option == "--png") {
			PngRequest request;
			if (!ParsePngRequest(value, &request))
				return Usage();
			pngs.push_back(request);
		} else {
			return Usage();
		}
	}

	// The whole command line has been checked by now, so a usage error leaves no file touched.
	std::ifstream in(input, std::ios::binary);
	if (!in) {
		fprintf(stderr, "rescomp: cannot read %s\n", input.c_str());
		return 1;
	}
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	RdefParser parser;
	std::vector<kit::Resource> resources;
	if (!parser.Parse(text, &resources)) {
		fprintf(stderr, "%s: %s\n", input.c_str(), parser.Error().c_str());
		return 1;
	}

	if (!output.empty()) {
		std::vector<uint8_t> file = kit::WriteResourceFile(resources);
		std::ofstream out(output, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
		// Closing flushes the buffered bytes, so the test below also catches a write that fails
		// only at that point.
		out.close();
		if (!out) {
			fprintf(stderr, "rescomp: cannot write %s\n", output.c_str());
			return 1;
		}
	}
	if (!appendTo.empty()) {
		std::string error;
		if (!kit::AppendResourcesToElf(appendTo, resources, &error)) {
			fprintf(stderr, "rescomp: %s\n", error.c_str());
			return 1;
		}
	}
	// Icons come from the parsed resources in memory, so --png needs neither --output nor
	// --append-to. The first failure stops the run; files written before it stay.
	for (const PngRequest& request : pngs)
		if (!WriteIconPng(resources, request))
			return 1;
	return 0;
}
