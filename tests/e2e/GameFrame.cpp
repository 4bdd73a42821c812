// GameFrame: one screenshot of the game's window, read the way a player reads it: the board
// by the shapes' colours, the cursor by its dark cell, the score band, the title screen.
#include "GameFrame.h"

#include "ChildProcess.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

constexpr uint32_t kWhite = Rgb(255, 255, 255);
constexpr uint32_t kCursor = Rgb(45, 45, 45);

// What each shape alone paints at the middle of its cell (10, 10): the square's fill, the
// circle's innermost disc, the cross's bar between the outlines, the triangle's tenth line.
struct Mark {
	uint32_t colour;
	int code;
};
constexpr Mark kMarks[] = {
	{Rgb(20, 20, 160), Board::kSquare},
	{Rgb(220, 20, 20), Board::kCircle},
	{Rgb(100, 100, 100), Board::kCross},
	{Rgb(85, 175, 52), Board::kTriangle},
};

bool IsGrey(uint32_t pixel)
{
	uint32_t red = pixel >> 16;
	uint32_t green = (pixel >> 8) & 0xff;
	uint32_t blue = pixel & 0xff;
	return red == green && green == blue;
}

std::string Hex(uint32_t pixel)
{
	char text[16];
	std::snprintf(text, sizeof text, "#%06x", unsigned(pixel));
	return text;
}

}  // namespace

GameFrame::GameFrame(int width, int height, int scale, std::vector<uint32_t> pixels)
	: fWidth(width), fHeight(height), fScale(scale < 1 ? 1 : scale), fPixels(std::move(pixels))
{}

uint32_t GameFrame::Pixel(int x, int y) const
{
	int sx = x * fScale;
	int sy = y * fScale;
	if (x < 0 || y < 0 || sx >= fWidth || sy >= fHeight)
		return 0;
	return fPixels[size_t(sy) * size_t(fWidth) + size_t(sx)];
}

bool GameFrame::ReadBoard(Reading* reading, std::string* why) const
{
	int cursors = 0;
	for (int x = 0; x < Board::kColumns; x++) {
		for (int y = 0; y < Board::kRows; y++) {
			int left = x * kCell;
			int top = kViewTop + y * kCell;
			uint32_t corner = Pixel(left, top);
			uint32_t middle = Pixel(left + 10, top + 10);
			std::string where = "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
			if (corner != kWhite && corner != kCursor) {
				*why = where + " has background " + Hex(corner);
				return false;
			}
			bool cursor = corner == kCursor;
			int code = -1;
			if (middle == corner)
				code = Board::kEmpty;
			for (const Mark& mark : kMarks) {
				if (middle == mark.colour)
					code = mark.code;
			}
			if (code < 0) {
				*why = where + " shows " + Hex(middle) + " at its middle on " + Hex(corner);
				return false;
			}
			reading->board.Set(x, y, code);
			if (cursor) {
				cursors++;
				reading->cursorX = x;
				reading->cursorY = y;
			}
		}
	}
	if (cursors != 1) {
		*why = std::to_string(cursors) + " cells carry the cursor";
		return false;
	}
	return true;
}

bool GameFrame::IsTitleScreen(std::string* why) const
{
	// Baselines of the name (view y 140, 72 points) and of the three lines (200, 230, 260 at
	// 18 points), in window rows: each band must hold ink, and nothing may be in colour.
	const struct {
		int top;
		int bottom;
		const char* what;
	} lines[] = {
		{kViewTop + 90, kViewTop + 140, "the name"},
		{kViewTop + 186, kViewTop + 200, "the last round's score"},
		{kViewTop + 216, kViewTop + 230, "the puzzle best score"},
		{kViewTop + 246, kViewTop + 260, "the action best score"},
	};
	for (int y = kViewTop; y <= kBandBottom && y < Height(); y++) {
		for (int x = 0; x < Width(); x++) {
			if (!IsGrey(Pixel(x, y))) {
				*why = "a coloured pixel " + Hex(Pixel(x, y)) + " at (" + std::to_string(x) + ", "
					+ std::to_string(y) + ")";
				return false;
			}
		}
	}
	for (const auto& line : lines) {
		if (!HasInk(line.top, line.bottom)) {
			*why = std::string("no ink where ") + line.what + " belongs";
			return false;
		}
	}
	// Above the name and where the score band would be, a title screen is blank.
	if (HasInk(kViewTop, kViewTop + 50) || HasInk(kBandTop + 2, kBandBottom)) {
		*why = "ink above the name or in the score band";
		return false;
	}
	return true;
}

bool GameFrame::IsPausedScreen(std::string* why) const
{
	const uint32_t cover = Rgb(222, 222, 222);
	int covered = 0;
	for (int y = kViewTop; y < kBandTop && y < Height(); y++) {
		for (int x = 0; x < 320 && x < Width(); x++) {
			uint32_t pixel = Pixel(x, y);
			// Text edges blend the ink into the cover: grey, never lighter than the cover.
			if (!IsGrey(pixel) || (pixel & 0xff) > 222) {
				*why = "the board shows through at (" + std::to_string(x) + ", " + std::to_string(y)
					+ "): " + Hex(pixel);
				return false;
			}
			covered += pixel == cover;
		}
	}
	if (covered < 320 * 280 * 9 / 10) {
		*why = "too little of the cover's grey";
		return false;
	}
	if (!HasInk(kViewTop + 90, kViewTop + 130)) {
		*why = "no \"Paused\" on the cover";
		return false;
	}
	if (!HasInk(kBandTop + 2, kBandBottom)) {
		*why = "no score in the band";
		return false;
	}
	return true;
}

std::vector<uint32_t> GameFrame::Rows(int top, int bottom) const
{
	std::vector<uint32_t> result;
	for (int y = top; y <= bottom; y++) {
		for (int x = 0; x < Width(); x++)
			result.push_back(Pixel(x, y));
	}
	return result;
}

bool GameFrame::HasInk(int top, int bottom) const
{
	for (int y = top; y <= bottom; y++) {
		for (int x = 0; x < Width(); x++) {
			uint32_t pixel = Pixel(x, y);
			if (IsGrey(pixel) && (pixel & 0xff) < 128)
				return true;
		}
	}
	return false;
}

bool GameFrame::SavePng(const std::string& path) const
{
	if (fPixels.empty())
		return false;
	std::filesystem::path target(path);
	std::error_code ignored;
	std::filesystem::create_directories(target.parent_path(), ignored);
	std::string raw = path + ".rgb";
	FILE* file = std::fopen(raw.c_str(), "wb");
	if (file == nullptr)
		return false;
	for (uint32_t pixel : fPixels) {
		unsigned char rgb[3] = {
			(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8), (unsigned char)pixel};
		std::fwrite(rgb, 1, 3, file);
	}
	std::fclose(file);
	std::string size = std::to_string(fWidth) + "x" + std::to_string(fHeight);
	ChildProcess::Options convert;
	convert.argv = {"convert", "-size", size, "-depth", "8", "rgb:" + raw, path};
	convert.display = "";
	std::optional<int> status = ChildProcess::Run(convert, 20000).status;
	std::filesystem::remove(raw, ignored);
	return status == 0;
}
