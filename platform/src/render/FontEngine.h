// Text: the default sans-serif face found through fontconfig, rendered with FreeType.
//
// A size of N points is drawn as N pixels. Glyphs are cached per size, so measuring and
// drawing a line costs a few lookups. One engine serves the whole application.
#ifndef KIT_RENDER_FONT_ENGINE_H
#define KIT_RENDER_FONT_ENGINE_H

#include "render/Surface.h"

#include <memory>
#include <string>

namespace kit {

class FontEngine {
public:
	// Finds and loads the face; on failure returns null and says why in *error.
	static std::unique_ptr<FontEngine> Open(std::string* error);
	// Loads a given font file (tests, benchmarks).
	static std::unique_ptr<FontEngine> OpenFile(const std::string& path, std::string* error);
	~FontEngine();

	const std::string& FilePath() const;
	const std::string& FamilyName() const;

	// How far the UTF-8 string advances at the size, in pixels: the sum of its glyphs'
	// advances, which DrawString moves by too. A negative length reads up to the NUL.
	float StringWidth(const char* utf8, int32_t length, float size);
	// Draws the string with its baseline starting at (x, y) in view coordinates; returns the
	// advance, so the pen can move past the text. On a canvas of scale s the glyphs come from
	// the face at size x s and sit where they would at scale 1, so that measures and advances
	// stay the view's whatever the scale. The surface pixels it may have changed are
	// added to *touched when given.
	float DrawString(const Canvas& canvas, float x, float y, const char* utf8, int32_t length,
		float size, uint32_t color, IntRect* touched = nullptr);
	// Ascent and descent at the size, in pixels, positive.
	void GetHeight(float size, float* ascent, float* descent, float* leading);

private:
	float _DrawScaled(const Canvas& canvas, float x, int32_t baseline, const char* utf8,
		int32_t length, float size, uint32_t color, IntRect* touched);

	struct Impl;
	explicit FontEngine(std::unique_ptr<Impl> impl);
	std::unique_ptr<Impl> fImpl;
};

}  // namespace kit

#endif
