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

#include "HeadlessGame.h"

class BWindow;
class MorvaxView;

constexpr uint32 kWhite = Rgb(255, 255, 255);
constexpr uint32 kDark = Rgb(45, 45, 45);
constexpr uint32 kInk = Rgb(20, 20, 20);

// The view starts this far below the window's top, under the menu bar.
constexpr int kViewTop = ViewShot::kViewTop;

class GameFixture : public ::testing::Test {
protected:
	// What the score file holds before the game starts; null for no file.
	virtual const char* InitialScores() const { return nullptr; }

	void SetUp() override;
	void TearDown() override;

	typedef GameState State;
	// The game's state as the window's thread sees it.
	State Now() { return fGame->Now(); }

	// Runs fn on the window's thread, where the view's members may be touched.
	void OnWindow(const std::function<void()>& fn) { fGame->OnWindow(fn); }

	// A puzzle round begun by the game itself, then given this board: rows of 16 characters,
	// the last one row 13; '.' empty, 'S' square, 'C' circle, 'X' cross, 'T' triangle.
	// The cursor and the score are set too, and the board is drawn with Redraw.
	void StartPuzzleWith(const std::vector<std::string>& picture, int cursorX = 0, int cursorY = 0);
	// The same board, cursor and score, without starting a round (the title screen).
	void SetBoard(const std::vector<std::string>& picture, int cursorX = 0, int cursorY = 0);

	// What the screen shows of the window now: one copy, read in view coordinates.
	ViewShot Screen() const { return fGame->Shot(); }

	// A fresh game in the same folder, its score file as at the start.
	void RestartApp();

	// The score file's whole content, or "<none>" when there is none.
	std::string ScoreFile() const;
	void WriteScoreFile(const std::string& content) const;

	std::unique_ptr<HeadlessGame> fGame;
	kit::testing::HeadlessDriver* fDriver = nullptr;
	BWindow* fWindow = nullptr;
	MorvaxView* fView = nullptr;

private:
	void _Shown();
	void _Place(const Board& board, int cursorX, int cursorY);
};

#endif
