// Text through the font engine: where the ink lands, how far the pen moves, odd input.
#include "render/FontEngine.h"
#include "render/Rasterizer.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace kit {
namespace {

// Draws short strings with a real font into small surfaces and judges the engine by the pixels and
// by the pen advance it returns. One engine is opened for the whole suite and shared by its tests.
// Drawn makes a picture, InkOf reduces it to the box of its changed pixels, and SamePixels
// compares two pictures, so the checks set one drawing against another or against loose bounds and
// need no stored images, whatever the default font is.
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kText = 0xff141414;

class RenderFont : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		std::string error;
		// release() passes ownership to the raw static pointer, which TearDownTestSuite deletes.
		sEngine = FontEngine::Open(&error).release();
		ASSERT_NE(sEngine, nullptr) << error;
	}
	static void TearDownTestSuite()
	{
		delete sEngine;
		sEngine = nullptr;
	}

	void SetUp() override
	{
		if (sEngine == nullptr)
			GTEST_SKIP() << "no font";
	}

	static FontEngine* sEngine;
};

FontEngine* RenderFont::sEngine = nullptr;

struct Ink {
	// Starts inside out, so the first ink pixel sets all four edges through min and max, and Any()
	// is false while none was found.
	int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
	bool Any() const { return right >= left; }
};

// The edges are inclusive, and the faintest smoothed pixel counts as ink: columns 5 to 8 make a
// width of 4.
Ink InkOf(const Surface& surface, uint32_t background = kWhite)
{
	Ink ink;
	for (int32_t y = 0; y < surface.Height(); y++)
		for (int32_t x = 0; x < surface.Width(); x++)
			if (surface.Pixel(x, y) != background) {
				ink.left = std::min(ink.left, x);
				ink.right = std::max(ink.right, x);
				ink.top = std::min(ink.top, y);
				ink.bottom = std::max(ink.bottom, y);
			}
	return ink;
}

// x and y are the pen position, y being the baseline and not the top of the text. The length comes
// from the string, so a NUL inside it is passed on.
Surface Drawn(FontEngine* engine, const std::string& text, float x, float y, float size,
	int32_t width = 120, int32_t height = 40)
{
	Surface surface(width, height, kWhite);
	const Canvas canvas{&surface, 0, 0, surface.Bounds()};
	engine->DrawString(canvas, x, y, text.data(), int32_t(text.size()), size, kText);
	return surface;
}

bool SamePixels(const Surface& a, const Surface& b)
{
	// The sizes are compared first, which keeps std::equal from reading past the end of b.
	return a.Width() == b.Width() && a.Height() == b.Height()
		&& std::equal(a.Data(), a.Data() + size_t(a.Width()) * size_t(a.Height()), b.Data());
}

TEST_F(RenderFont, OpensTheDefaultFaceAndNamedFiles)
{
	EXPECT_FALSE(sEngine->FilePath().empty());
	EXPECT_FALSE(sEngine->FamilyName().empty());
	std::string error;
	EXPECT_NE(FontEngine::OpenFile(sEngine->FilePath(), &error), nullptr) << error;

	TempFolder dir("render-font");
	const std::string notAFont = dir / "notes.ttf";
	// The temporary stream closes at the end of this statement, so the text is in the file before
	// OpenFile reads it.
	std::ofstream(notAFont) << "not a font";
	for (const std::string& path : {notAFont, dir / "missing.ttf"}) {
		error.clear();
		EXPECT_EQ(FontEngine::OpenFile(path, &error), nullptr) << path;
		EXPECT_NE(error.find(path), std::string::npos) << error;
	}
}

// The ink of "H" sits on the baseline row and rises about a cap height above it; a
// descender goes below.
TEST_F(RenderFont, BaselineIsThePenRow)
{
	for (float size : {12.0f, 18.0f, 22.0f, 30.0f}) {
		SCOPED_TRACE(testing::Message() << "size " << size);
		const Ink h = InkOf(Drawn(sEngine, "H", 5, 36, size, 60, 50));
		ASSERT_TRUE(h.Any());
		EXPECT_EQ(h.bottom, 36);
		const int32_t height = h.bottom - h.top + 1;
		// Loose bounds, to suit different fonts. At size 12 the height may be 7 (from 7.2) to 10
		// (9.6 cut to 9, plus 1), and the left edge 5 to 7.
		EXPECT_GE(height, int32_t(size * 0.6f));
		EXPECT_LE(height, int32_t(size * 0.8f) + 1);
		EXPECT_LE(h.left, 5 + int32_t(size * 0.2f));
		EXPECT_GE(h.left, 5);
		const Ink g = InkOf(Drawn(sEngine, "g", 5, 36, size, 60, 50));
		EXPECT_GT(g.bottom, 36);
	}
	// A fractional baseline rounds to the nearest row.
	EXPECT_EQ(InkOf(Drawn(sEngine, "H", 5, 20.4f, 18)).bottom, 20);
	EXPECT_EQ(InkOf(Drawn(sEngine, "H", 5, 20.5f, 18)).bottom, 21);
}

TEST_F(RenderFont, WidthIsThePenAdvance)
{
	// Ordered from narrow to wide, as the check against previous needs; a new string must go in
	// its place. Starting previous at -1 lets the empty string's width of 0 pass.
	const std::vector<std::string> texts = {"", "i", "Morvax", "Current score: 0",
		"Current score: 1234567", "Puzzle mode high score: 4294967295"};
	float previous = -1;
	for (const std::string& text : texts) {
		const float width = sEngine->StringWidth(text.data(), int32_t(text.size()), 22);
		Surface surface(400, 40, kWhite);
		const Canvas canvas{&surface, 0, 0, surface.Bounds()};
		// DrawString returns the distance moved, not the end position, so the start at 3.5 must
		// not show in the result.
		EXPECT_EQ(
			sEngine->DrawString(canvas, 3.5f, 30, text.data(), int32_t(text.size()), 22, kText),
			width)
			<< text;
		EXPECT_GT(width, previous) << text;
		previous = width;
		// The NUL-terminated form agrees with the counted one.
		EXPECT_EQ(sEngine->StringWidth(text.c_str(), -1, 22), width);
		if (!text.empty()) {
			const Ink ink = InkOf(surface);
			EXPECT_LE(ink.right, 3.5f + width + 2) << text;
			EXPECT_GT(sEngine->StringWidth(text.data(), int32_t(text.size()), 72), width);
		}
	}
	// No kerning: a string is as wide as its pieces.
	const float whole = sEngine->StringWidth("AVAWAY", 6, 18);
	// The cut falls between A and W, a pair that kerning would usually tighten; the whole would
	// then be narrower than the sum.
	EXPECT_EQ(whole, sEngine->StringWidth("AVA", 3, 18) + sEngine->StringWidth("WAY", 3, 18));
	EXPECT_EQ(sEngine->StringWidth(nullptr, 5, 18), 0);
}

// "tog" then "ether" from where the pen stopped gives the picture of "together", from any
// fractional start; a start is rounded to the nearest pixel.
TEST_F(RenderFont, PenContinuesAcrossCallsAndRoundsConsistently)
{
	for (float x : {10.0f, 10.25f, 10.5f, 10.75f}) {
		Surface pieces(120, 40, kWhite);
		const Canvas canvas{&pieces, 0, 0, pieces.Bounds()};
		// The advance is added to x unrounded. Rounding it here could put "ether" a pixel away
		// from its place in "together".
		const float advance = sEngine->DrawString(canvas, x, 30, "tog", 3, 18, kText);
		sEngine->DrawString(canvas, x + advance, 30, "ether", 5, 18, kText);
		EXPECT_TRUE(SamePixels(pieces, Drawn(sEngine, "together", x, 30, 18))) << x;
	}
	EXPECT_TRUE(
		SamePixels(Drawn(sEngine, "Morvax", 10.4f, 30, 18), Drawn(sEngine, "Morvax", 10, 30, 18)));
	EXPECT_TRUE(
		SamePixels(Drawn(sEngine, "Morvax", 10.6f, 30, 18), Drawn(sEngine, "Morvax", 11, 30, 18)));
}

TEST_F(RenderFont, GlyphsBlendOverTheBackground)
{
	const uint32_t background = PackColor(45, 45, 45);
	const uint32_t red = PackColor(220, 20, 20);
	Surface surface(80, 40, background);
	const Canvas canvas{&surface, 0, 0, surface.Bounds()};
	sEngine->DrawString(canvas, 4, 30, "Mo", 2, 24, red);
	int32_t full = 0, partial = 0;
	for (int32_t y = 0; y < 40; y++)
		for (int32_t x = 0; x < 80; x++) {
			const uint32_t p = surface.Pixel(x, y);
			// Red rises from 45 to 220 while green and blue fall from 45 to 20, hence the opposite
			// ranges below. Half coverage gives about 132, 32, 32.
			const int32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
			ASSERT_EQ(p >> 24, 0xffu);
			// Every pixel lies between the background and the text colour, channel by channel.
			ASSERT_TRUE(r >= 45 && r <= 220 && g >= 20 && g <= 45 && b >= 20 && b <= 45)
				<< std::hex << p;
			full += p == red;
			partial += p != red && p != background;
		}
	EXPECT_GT(full, 20);
	EXPECT_GT(partial, 10);
}

// Bytes that are no character draw the replacement character; control characters draw the
// missing-glyph box; none of it crashes or reads past the given length.
TEST_F(RenderFont, OddInputDrawsReplacementsAndBoxes)
{
	struct Case {
		const char* name;
		std::string input;
		std::string sameAs;
	};
	const std::string replacement = "\xEF\xBF\xBD";
	// The number of replacements matters: the cut-off E2 82 gives one for both bytes, the overlong
	// C0 AF gives two. The letter after an escape must not be a hex digit: "\x80z" ends at z, but
	// "\x80b" would be read as one longer number. The NUL case passes its length of 3, as the
	// constructor would otherwise stop at the NUL.
	const std::vector<Case> cases = {
		{"stray continuation", "a\x80z", "a" + replacement + "z"},
		{"invalid lead", "a\xFFz", "a" + replacement + "z"},
		{"truncated at the end", "a\xE2\x82", "a" + replacement},
		{"broken in the middle", "a\xE2\x82z", "a" + replacement + "z"},
		{"overlong slash", "a\xC0\xAFz", "a" + replacement + replacement + "z"},
		{"surrogate", "a\xED\xA0\x80z", "a" + replacement + "z"},
		{"above U+10FFFF", "a\xF4\x90\x80\x80z", "a" + replacement + "z"},
		{"two-byte character", "caf\xC3\xA9", "caf\xC3\xA9"},
		{"control characters share one box", std::string("a\x01z"), std::string("a\x1Fz")},
		{"NUL inside the length", std::string("a\0z", 3), std::string("a\x02z")},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const float width = sEngine->StringWidth(c.input.data(), int32_t(c.input.size()), 18);
		// A wrong advance after the last glyph leaves no trace in the pixels, so the widths are
		// compared too.
		EXPECT_EQ(width, sEngine->StringWidth(c.sameAs.data(), int32_t(c.sameAs.size()), 18));
		EXPECT_TRUE(
			SamePixels(Drawn(sEngine, c.input, 5, 30, 18), Drawn(sEngine, c.sameAs, 5, 30, 18)));
	}
	// The box has ink and width of its own.
	EXPECT_GT(sEngine->StringWidth("\x01", 1, 18), 0);
	EXPECT_TRUE(InkOf(Drawn(sEngine, "\x01", 5, 30, 18)).Any());
	EXPECT_FALSE(InkOf(Drawn(sEngine, " ", 5, 30, 18)).Any());
	// The length is honoured: what follows it is not read.
	EXPECT_TRUE(SamePixels(Drawn(sEngine, std::string("Mo"), 5, 30, 18), [] {
		// The same size as Drawn's default, since SamePixels rejects surfaces of different sizes.
		Surface s(120, 40, kWhite);
		const Canvas canvas{&s, 0, 0, s.Bounds()};
		RenderFont::sEngine->DrawString(canvas, 5, 30, "Morvax", 2, 18, kText);
		return s;
	}()));
}

TEST_F(RenderFont, TextStaysInsideTheClip)
{
	const IntRect clip{10, 12, 40, 25};
	for (float x : {-30.0f, 0.0f, 20.0f, 39.0f, 200.0f}) {
		Surface surface(60, 40, kWhite);
		const Canvas canvas{&surface, 0, 0, clip};
		sEngine->DrawString(canvas, x, 28, "Morvax gj", 9, 30, kText);
		const Ink ink = InkOf(surface);
		// A start at 200 lies beyond the 60-pixel surface, so a picture without ink is no failure.
		// Where there is ink, two opposite corners of its box stand for the whole.
		if (ink.Any()) {
			EXPECT_TRUE(clip.Contains(ink.left, ink.top) && clip.Contains(ink.right, ink.bottom))
				<< x;
		}
	}
	// The view origin moves the text with the view.
	Surface moved(120, 60, kWhite);
	const Canvas canvas{&moved, 0, 20, moved.Bounds()};
	sEngine->DrawString(canvas, 5, 30, "H", 1, 18, kText);
	EXPECT_EQ(InkOf(moved).bottom, 50);
}

TEST_F(RenderFont, HeightsScaleWithTheSize)
{
	float previous = 0;
	for (float size : {10.0f, 12.0f, 18.0f, 22.0f, 72.0f}) {
		// Leading starts at -1 so that the check for at least 0 fails if GetHeight does not write
		// it.
		float ascent = 0, descent = 0, leading = -1;
		sEngine->GetHeight(size, &ascent, &descent, &leading);
		EXPECT_GT(ascent, size * 0.6f);
		EXPECT_LT(ascent, size * 1.3f);
		EXPECT_GT(descent, 0);
		EXPECT_LT(descent, size * 0.5f);
		EXPECT_GE(leading, 0);
		EXPECT_GT(ascent, previous);
		previous = ascent;
	}
}

// Window threads share the engine: concurrent drawing at several sizes gives the pictures a
// single thread gives.
TEST_F(RenderFont, SharedBetweenThreads)
{
	const std::vector<float> sizes = {11, 14, 18, 22, 27, 33};
	std::vector<Surface> expected;
	for (float size : sizes)
		expected.push_back(Drawn(sEngine, "Last round score: 42", 2, 35, size, 400, 45));
	std::string error;
	// A second engine on the same file, not yet drawn with, so that its first drawings also happen
	// on several threads at once.
	std::unique_ptr<FontEngine> fresh = FontEngine::OpenFile(sEngine->FilePath(), &error);
	ASSERT_NE(fresh, nullptr) << error;
	// One slot per thread, sized beforehand, so the threads need no lock; the slots are read after
	// the joins.
	std::vector<int32_t> mismatches(sizes.size(), 0);
	std::vector<std::thread> threads;
	// t is captured by value because the loop goes on changing it. Thread 2 starts at size 18,
	// then takes 22, 27, 33, 11 and so on, so the threads begin at different sizes and 20 rounds
	// bring each size up at least three times.
	for (size_t t = 0; t < sizes.size(); t++)
		threads.emplace_back([&, t] {
			for (int i = 0; i < 20; i++) {
				const size_t k = (t + size_t(i)) % sizes.size();
				if (!SamePixels(
						Drawn(fresh.get(), "Last round score: 42", 2, 35, sizes[k], 400, 45),
						expected[k]))
					mismatches[t]++;
			}
		});
	for (std::thread& thread : threads)
		thread.join();
	for (int32_t m : mismatches)
		EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace kit
