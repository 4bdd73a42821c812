// Text through FreeType: the face fontconfig picks for "sans-serif", glyphs cached per size.
//
// Supported: UTF-8 (invalid bytes draw the replacement character), hinted antialiased
// glyphs blended in one colour, integer pixel sizes, control characters as the face's
// missing-glyph box. Not yet: kerning, bidirectional text, fallback faces for characters
// the face lacks (they draw the missing-glyph box), colour or bitmap-only fonts.
#include "render/FontEngine.h"

#include "render/Damage.h"

#include "render/Rasterizer.h"
#include "support/Utf8.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kit {

namespace {

// The cache is dropped whole when it grows past this; a few sizes of a few hundred glyphs
// stay far below it.
constexpr size_t kCacheLimit = 8192;

struct Glyph {
	std::vector<uint8_t> coverage;
	int32_t width = 0;
	int32_t rows = 0;
	int32_t left = 0;  // from the pen to the first column
	int32_t top = 0;  // from the baseline up to the top of the first row
	float advance = 0;
};

std::string FreeTypeReason(FT_Error error)
{
	const char* text = FT_Error_String(error);
	return text != nullptr ? std::string(text) : "FreeType error " + std::to_string(error);
}

int32_t PixelSize(float size)
{
	if (!(size >= 1))
		return 1;
	if (size > 4096)
		return 4096;
	return int32_t(std::lround(size));
}

}  // namespace

struct FontEngine::Impl {
	FT_Library library = nullptr;
	FT_Face face = nullptr;
	std::string path;
	std::string family;

	// FreeType faces are not safe to share between threads, and every window thread draws
	// text: one lock guards the face and both caches.
	std::mutex lock;
	int32_t currentSize = 0;
	std::unordered_map<char32_t, FT_UInt> glyphIndex;
	std::unordered_map<uint64_t, Glyph> glyphs;

	~Impl()
	{
		if (face != nullptr)
			FT_Done_Face(face);
		if (library != nullptr)
			FT_Done_FreeType(library);
	}

	bool Load(const std::string& file, int32_t index, std::string* error)
	{
		FT_Error status = FT_Init_FreeType(&library);
		if (status != 0) {
			library = nullptr;
			*error = "cannot start FreeType: " + FreeTypeReason(status);
			return false;
		}
		status = FT_New_Face(library, file.c_str(), index, &face);
		if (status != 0) {
			face = nullptr;
			*error = "cannot load font file '" + file + "': " + FreeTypeReason(status);
			return false;
		}
		if (!FT_IS_SCALABLE(face)) {
			*error = "font file '" + file + "' has no scalable outlines";
			return false;
		}
		FT_Select_Charmap(face, FT_ENCODING_UNICODE);
		path = file;
		family = face->family_name != nullptr ? face->family_name : "";
		return true;
	}

	// The caller holds the lock.
	void SetSize(int32_t pixels)
	{
		if (pixels != currentSize && FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) == 0)
			currentSize = pixels;
	}

	FT_UInt IndexOf(char32_t c)
	{
		auto found = glyphIndex.find(c);
		if (found != glyphIndex.end())
			return found->second;
		// Below 0x20 nothing is printable: draw the face's missing-glyph box, glyph 0.
		const FT_UInt index = c < 0x20 ? 0 : FT_Get_Char_Index(face, FT_ULong(c));
		glyphIndex.emplace(c, index);
		return index;
	}

	// The caller holds the lock. A glyph that fails to load is kept as an empty one with
	// no advance, so that a broken glyph costs one attempt and never stops the line.
	const Glyph& GlyphOf(char32_t c, int32_t pixels)
	{
		const FT_UInt index = IndexOf(c);
		const uint64_t key = (uint64_t(uint32_t(pixels)) << 32) | index;
		auto found = glyphs.find(key);
		if (found != glyphs.end())
			return found->second;
		if (glyphs.size() >= kCacheLimit)
			glyphs.clear();
		SetSize(pixels);
		Glyph glyph;
		if (currentSize == pixels && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0
			&& FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
			_Copy(face->glyph, &glyph);
		return glyphs.emplace(key, std::move(glyph)).first->second;
	}

	static void _Copy(FT_GlyphSlot slot, Glyph* glyph)
	{
		const FT_Bitmap& bitmap = slot->bitmap;
		glyph->advance = float(slot->advance.x) / 64.0f;
		glyph->left = slot->bitmap_left;
		glyph->top = slot->bitmap_top;
		if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
			return;
		glyph->width = int32_t(bitmap.width);
		glyph->rows = int32_t(bitmap.rows);
		glyph->coverage.resize(size_t(glyph->width) * size_t(glyph->rows));
		const int32_t grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 1;
		for (int32_t y = 0; y < glyph->rows; y++) {
			// The pitch is negative for bitmaps stored bottom row first.
			const unsigned char* row = bitmap.pitch >= 0
				? bitmap.buffer + size_t(y) * size_t(bitmap.pitch)
				: bitmap.buffer + size_t(glyph->rows - 1 - y) * size_t(-bitmap.pitch);
			uint8_t* out = glyph->coverage.data() + size_t(y) * size_t(glyph->width);
			for (int32_t x = 0; x < glyph->width; x++) {
				if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
					out[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
				else
					out[x] = uint8_t(int32_t(row[x]) * 255 / grays);
			}
		}
	}

	// Walks the string's glyphs at the size, calling visit(glyph, penOffset, character) for each, and
	// returns the total advance. The caller holds the lock.
	template <typename Visit>
	float Walk(const char* utf8, int32_t length, int32_t pixels, Visit visit)
	{
		if (utf8 == nullptr)
			return 0;
		if (length < 0)
			length = int32_t(std::strlen(utf8));
		const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
		const unsigned char* end = p + length;
		float pen = 0;
		while (p < end) {
			char32_t character;
			DecodeUtf8(&p, end, &character);
			const Glyph& glyph = GlyphOf(character, pixels);
			// Read first: a visit that loads other glyphs may empty the cache under it.
			const float advance = glyph.advance;
			visit(glyph, pen, character);
			pen += advance;
		}
		return pen;
	}
};

FontEngine::FontEngine(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}

FontEngine::~FontEngine() = default;

#ifdef __EMSCRIPTEN__
// Where the web build embeds the face (see scripts/web.sh).
constexpr char kEmbeddedFontPath[] = "/fonts/DejaVuSans.ttf";
#endif

std::unique_ptr<FontEngine> FontEngine::Open(std::string* error)
{
	std::string ignored;
	if (error == nullptr)
		error = &ignored;
#ifdef __EMSCRIPTEN__
	// A page has no fonts of its own to pick from: the build puts the face in the program.
	auto embedded = std::make_unique<Impl>();
	if (!embedded->Load(kEmbeddedFontPath, 0, error))
		return nullptr;
	return std::unique_ptr<FontEngine>(new FontEngine(std::move(embedded)));
#else
	FcConfig* config = FcInitLoadConfigAndFonts();
	if (config == nullptr) {
		*error = "fontconfig could not load its configuration";
		return nullptr;
	}
	std::string file;
	int index = 0;
	FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
	if (pattern != nullptr) {
		FcConfigSubstitute(config, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result = FcResultNoMatch;
		FcPattern* match = FcFontMatch(config, pattern, &result);
		FcChar8* name = nullptr;
		if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch
			&& name != nullptr) {
			file = reinterpret_cast<const char*>(name);
			if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
				index = 0;
		}
		if (match != nullptr)
			FcPatternDestroy(match);
		FcPatternDestroy(pattern);
	}
	FcConfigDestroy(config);
	if (file.empty()) {
		*error = "fontconfig found no sans-serif font (is a font such as DejaVu Sans installed?)";
		return nullptr;
	}
	auto impl = std::make_unique<Impl>();
	if (!impl->Load(file, index, error))
		return nullptr;
	return std::unique_ptr<FontEngine>(new FontEngine(std::move(impl)));
#endif
}

std::unique_ptr<FontEngine> FontEngine::OpenFile(const std::string& path, std::string* error)
{
	std::string ignored;
	if (error == nullptr)
		error = &ignored;
	auto impl = std::make_unique<Impl>();
	if (!impl->Load(path, 0, error))
		return nullptr;
	return std::unique_ptr<FontEngine>(new FontEngine(std::move(impl)));
}

const std::string& FontEngine::FilePath() const
{
	return fImpl->path;
}

const std::string& FontEngine::FamilyName() const
{
	return fImpl->family;
}

float FontEngine::StringWidth(const char* utf8, int32_t length, float size)
{
	std::lock_guard<std::mutex> guard(fImpl->lock);
	return fImpl->Walk(utf8, length, PixelSize(size), [](const Glyph&, float, char32_t) {});
}

float FontEngine::DrawString(const Canvas& canvas, float x, float y, const char* utf8,
	int32_t length, float size, uint32_t color, IntRect* touched)
{
	if (std::isnan(x) || std::isnan(y) || std::fabs(x) > 1e8f || std::fabs(y) > 1e8f)
		return StringWidth(utf8, length, size);
	// The baseline is the pixel row of the pen: a glyph's lowest row above the baseline
	// lands on that row, descenders below it.
	const int32_t baseline = int32_t(std::floor(y + 0.5f));
	std::lock_guard<std::mutex> guard(fImpl->lock);
	if (canvas.scale > 1)
		return _DrawScaled(canvas, x, baseline, utf8, length, size, color, touched);
	return fImpl->Walk(utf8, length, PixelSize(size), [&](const Glyph& glyph, float pen, char32_t) {
		if (glyph.coverage.empty())
			return;
		// Each glyph's origin is rounded on its own, from the unrounded pen, so the text
		// keeps its width wherever a fractional start puts it.
		const int32_t originX = int32_t(std::floor(x + pen + 0.5f));
		const IntRect drawn = BlendMask(canvas, originX + glyph.left, baseline - glyph.top + 1,
			glyph.coverage.data(), glyph.width, glyph.rows, glyph.width, color);
		if (touched != nullptr)
			*touched = Union(*touched, drawn);
	});
}

// The text is laid out as at scale 1, every glyph's pen where it would be there, so that
// it measures the same at every scale; each glyph is drawn from the face at size x scale.
// The caller holds the lock.
float FontEngine::_DrawScaled(const Canvas& canvas, float x, int32_t baseline, const char* utf8,
	int32_t length, float size, uint32_t color, IntRect* touched)
{
	const int32_t scale = canvas.scale;
	const int32_t devicePixels = PixelSize(size * float(scale));
	// The glyphs sit on the bottom row of the pen's block.
	const int32_t deviceBaseline = baseline * scale + scale - 1;
	return fImpl->Walk(utf8, length, PixelSize(size), [&](const Glyph&, float pen, char32_t c) {
		const Glyph& glyph = fImpl->GlyphOf(c, devicePixels);
		if (glyph.coverage.empty())
			return;
		const int32_t originX = int32_t(std::floor((x + pen) * float(scale) + 0.5f));
		const IntRect drawn =
			BlendMask(canvas, originX + glyph.left, deviceBaseline - glyph.top + 1,
				glyph.coverage.data(), glyph.width, glyph.rows, glyph.width, color);
		if (touched != nullptr)
			*touched = Union(*touched, drawn);
	});
}

void FontEngine::GetHeight(float size, float* ascent, float* descent, float* leading)
{
	std::lock_guard<std::mutex> guard(fImpl->lock);
	fImpl->SetSize(PixelSize(size));
	const FT_Size_Metrics& metrics = fImpl->face->size->metrics;
	const float up = float(metrics.ascender) / 64.0f;
	const float down = -float(metrics.descender) / 64.0f;
	const float gap = std::max(0.0f, float(metrics.height) / 64.0f - up - down);
	if (ascent != nullptr)
		*ascent = up;
	if (descent != nullptr)
		*descent = down;
	if (leading != nullptr)
		*leading = gap;
}

}  // namespace kit
