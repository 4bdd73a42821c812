// GameFrame: one screenshot of the game's window, read the way a player reads it: the board
// by the shapes' colours, the cursor by its dark cell, the score band, the title screen.
#ifndef MORVAX_E2E_GAME_FRAME_H
#define MORVAX_E2E_GAME_FRAME_H

#include "Board.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue)
{
	return (red << 16) | (green << 8) | blue;
}

class GameFrame {
public:
	// The window's content: the menu bar over rows 0 to 19, the board's cell (x, y) at
	// 20 x, 20 + 20 y, the score band over rows 300 to 320.
	static constexpr int kViewTop = 20;
	static constexpr int kCell = 20;
	static constexpr int kBandTop = kViewTop + 280;
	static constexpr int kBandBottom = kViewTop + 300;  // included

	GameFrame() = default;
	// Screen pixels of the window; scale is how many screen pixels make one of the game's.
	GameFrame(int width, int height, int scale, std::vector<uint32_t> pixels);

	bool IsEmpty() const { return fPixels.empty(); }
	// In the game's own pixels.
	int Width() const { return fWidth / fScale; }
	int Height() const { return fHeight / fScale; }
	uint32_t Pixel(int x, int y) const;  // 0xRRGGBB; black outside

	struct Reading {
		Board board;
		int cursorX = -1;
		int cursorY = -1;
	};
	// False, with the first cell it could not make sense of, unless every cell shows a known
	// shape or nothing and exactly one cell carries the cursor.
	bool ReadBoard(Reading* reading, std::string* why) const;

	// The name and the three score lines in dark ink on white, and nothing of the board.
	bool IsTitleScreen(std::string* why) const;
	// A paused round: the whole board under a light grey cover with "Paused" across its
	// middle, the score band still showing the score.
	bool IsPausedScreen(std::string* why) const;

	// The pixels of rows top to bottom (included) across the whole width.
	std::vector<uint32_t> Rows(int top, int bottom) const;
	// Some pixel of those rows is ink (dark grey), not background.
	bool HasInk(int top, int bottom) const;

	bool operator==(const GameFrame& other) const = default;

	// Writes the screen pixels as PNG (through ImageMagick's convert).
	bool SavePng(const std::string& path) const;

private:
	int fWidth = 0;
	int fHeight = 0;
	int fScale = 1;
	std::vector<uint32_t> fPixels;
};

#endif
