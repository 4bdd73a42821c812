// HeadlessGame: the real game (MorvaxApp, its window, menus and view) on the headless display,
// the one way every test folder, fuzz target and benchmark starts it. The view's state is read
// and changed on the window's thread only; what the screen shows is read from one copy a check.
#ifndef MORVAX_TESTS_HEADLESS_GAME_H
#define MORVAX_TESTS_HEADLESS_GAME_H

#include <SupportDefs.h>

#include <HeadlessDriver.h>
#include <render/Surface.h>

#include "Board.h"
#include "TempFolder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BWindow;
class MorvaxApp;
class MorvaxView;

// The game's state as the window's thread sees it, with the window's pulse rate.
struct GameState {
	int mode = 0;
	int cursorX = 0;
	int cursorY = 0;
	int32 score = 0;
	uint32 puzzleHigh = 0;
	uint32 actionHigh = 0;
	uint32 pulseInterval = 0;
	bigtime_t pulseRate = 0;
	bool paused = false;
	Board board;
};

// A pixel's colour without its alpha, 0xRRGGBB.
constexpr uint32 Rgb(uint32 red, uint32 green, uint32 blue)
{
	return (red << 16) | (green << 8) | blue;
}

// One copy of what the screen showed of the game's window, read in the view's coordinates:
// take one for each check and read from it as many pixels as the check needs.
class ViewShot {
public:
	// The view starts this far below the window's top, under the menu bar.
	static constexpr int kViewTop = 20;

	// The window's screen pixels, scale x scale of them for each of the view's.
	explicit ViewShot(kit::Surface window, int32 scale = 1)
		: fWindow(std::move(window)), fScale(scale < 1 ? 1 : scale)
	{}

	// The view's pixel (the top-left screen pixel of its block): 0xRRGGBB, or 0 outside the
	// window.
	uint32 Pixel(int x, int y) const { return Argb(x, y) & 0xffffff; }
	// 0xAARRGGBB, or 0 outside the window.
	uint32 Argb(int x, int y) const;
	// A screen pixel, counted from the view's top-left screen pixel: 0xRRGGBB, or 0 outside.
	uint32 DevicePixel(int x, int y) const;
	int32 Scale() const { return fScale; }
	const kit::Surface& Window() const { return fWindow; }
	// Every pixel of the window alike.
	bool operator==(const ViewShot& other) const;

private:
	kit::Surface fWindow;
	int32 fScale = 1;
};

// How a HeadlessGame starts.
struct GameSetup {
	// What app_info names as the program, so that its folder holds "Scores.txt". Empty: a
	// fresh temporary folder of the game's own, removed with it.
	std::string executable;
	// With a folder of its own, what "Scores.txt" holds before the game starts; none for no
	// file.
	std::optional<std::string> scores;
	// Where a folder of its own is made.
	TempFolder::Place place = TempFolder::kSystemTemp;
	// The program as it was started, in a process of its own: no name is put in its place.
	bool asStarted = false;
	// Screen pixels per window pixel.
	int32 scale = 1;

	// The usual ones.
	static GameSetup WithScores(std::optional<std::string> content);
	static GameSetup NamedAt(std::string executable);
	static GameSetup InMemory();
	static GameSetup AsStarted();
};

class HeadlessGame {
public:
	typedef GameSetup Setup;

	HeadlessGame() : HeadlessGame(Setup()) {}
	explicit HeadlessGame(const Setup& setup);
	~HeadlessGame();

	HeadlessGame(const HeadlessGame&) = delete;
	HeadlessGame& operator=(const HeadlessGame&) = delete;

	kit::testing::HeadlessDriver& Driver() const { return *fDriver; }
	BWindow* Window() const { return fWindow; }
	MorvaxView* View() const { return fView; }
	// The window is on the screen with the game's view in it.
	bool IsShown() const { return fWindow != nullptr && fView != nullptr; }

	// The folder that holds the score file, and the file's content (none when there is none).
	const std::string& Folder() const { return fFolderPath; }
	std::string ScorePath() const { return fFolderPath + "/Scores.txt"; }
	std::optional<std::string> ScoreFile() const;
	void WriteScoreFile(const std::string& content) const;

	// Runs fn on the window's thread, where the view's members may be touched.
	void OnWindow(const std::function<void()>& fn) const;
	GameState Now() const;
	// Puts a round as a test wants it: mode, board, cursor and score; nothing is drawn.
	void SetRound(
		int mode, const Board& board, int cursorX = 0, int cursorY = 0, int32 score = 0) const;
	// What the screen shows of the window now.
	ViewShot Shot() const;

	// Posts a menu command's message to the window, as its item does, and waits.
	void Command(uint32 what) const;
	// "Reset high scores", answered "Reset" in the alert it asks with; false if no alert came
	// or it did not close.
	bool ResetScores() const;
	// Puts the pointer on a block with an equal neighbour and clicks: false if there is none.
	bool PlayAnyMove() const;
	// The Quit command; true once the application's loop has returned.
	bool Quit() const;
	// Ends the game however it stands and starts a fresh one in the same folder; meanwhile
	// runs while no game runs.
	void Restart(const std::function<void()>& meanwhile = {});

private:
	void _Start();
	void _Stop();

	Setup fSetup;
	std::unique_ptr<TempFolder> fFolder;
	std::string fFolderPath;
	std::unique_ptr<kit::testing::HeadlessDriver> fDriver;
	std::unique_ptr<MorvaxApp> fApp;
	BWindow* fWindow = nullptr;
	MorvaxView* fView = nullptr;
};

#endif
