// GameFixture: runs the real game (MorvaxApp and its window) on the headless display, in a
// temporary folder of its own, and gives tests the view, its pixels and board pictures.
#ifndef MORVAX_TESTS_GAME_FIXTURE_H
#define MORVAX_TESTS_GAME_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <HeadlessDriver.h>
#include <SupportDefs.h>

#include "MorvaxApp.h"
#include "TempFolder.h"

class BWindow;
class MorvaxView;

namespace kit { class Surface; }

// A pixel's colour without its alpha, 0xRRGGBB.
constexpr uint32 Rgb(uint32 red, uint32 green, uint32 blue)
{
	return (red << 16) | (green << 8) | blue;
}

constexpr uint32 kWhite = Rgb(255, 255, 255);
constexpr uint32 kDark = Rgb(45, 45, 45);
constexpr uint32 kInk = Rgb(20, 20, 20);

// The view starts this far below the window's top, under the menu bar.
constexpr int kViewTop = 20;

class GameFixture : public ::testing::Test {
protected:
	// What the score file holds before the game starts; null for no file.
	virtual const char* InitialScores() const { return nullptr; }

	void SetUp() override;
	void TearDown() override;

	// The game's state as the window's thread sees it.
	struct State {
		int mode;
		int cursorX;
		int cursorY;
		int32 score;
		uint32 puzzleHigh;
		uint32 actionHigh;
		std::vector<int8> board;
	};
	State Now();

	// Runs fn on the window's thread, where the view's members may be touched.
	void OnWindow(const std::function<void()>& fn);

	// A puzzle round begun by the game itself, then given this board: rows of 16 characters,
	// the last one row 13; '.' empty, 'S' square, 'C' circle, 'X' cross, 'T' triangle.
	// The cursor and the score are set too, and the board is drawn with Redraw.
	void StartPuzzleWith(const std::vector<std::string>& picture, int cursorX = 0,
		int cursorY = 0);
	// The same board, cursor and score, without starting a round (the title screen).
	void SetBoard(const std::vector<std::string>& picture, int cursorX = 0, int cursorY = 0);

	// The view's pixel at view coordinates, as 0xRRGGBB, from the last frame on the screen.
	uint32 Pixel(int x, int y) const;
	kit::Surface Screen() const;
	bool SameScreen(const kit::Surface& a, const kit::Surface& b) const;

	// A fresh game in the same folder, its score file as at the start.
	void RestartApp();

	// The score file's whole content, or "<none>" when there is none.
	std::string ScoreFile() const;
	void WriteScoreFile(const std::string& content) const;

	std::string fDir;
	std::unique_ptr<kit::testing::HeadlessDriver> fDriver;
	std::unique_ptr<MorvaxApp> fApp;
	BWindow* fWindow = nullptr;
	MorvaxView* fView = nullptr;

private:
	void _Place(const std::vector<std::string>& picture, int cursorX, int cursorY);
	void _StartApp();

	std::unique_ptr<TempFolder> fFolder;
};

#endif
