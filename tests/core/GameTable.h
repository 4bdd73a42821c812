// GameTable: the game view in a window of a headless application, in a folder of its own.
//
// The application's executable is named inside a fresh temporary folder, so the view's
// ReadScores makes that folder the working directory and "Scores.txt" is the test's own.
// The window is shown and the application runs; game state is touched on the window's
// thread only, through OnWindow.
#ifndef TESTS_CORE_GAME_TABLE_H
#define TESTS_CORE_GAME_TABLE_H

#include <SupportDefs.h>

#include "TempFolder.h"
#include "WholeFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BApplication;
class BWindow;
class MorvaxView;

namespace kit { namespace testing { class HeadlessDriver; } }

// A copy of the view's state and the window's pulse rate, taken on the window's thread.
struct GameState {
	int mode;
	uint32 puzzleHigh;
	uint32 actionHigh;
	int8 board[16 * 14];
	int cursorX;
	int cursorY;
	int32 score;
	uint32 pulseInterval;
	bigtime_t pulseRate;

	std::string Picture() const;
	int Filled() const;
};

class GameTable {
public:
	// scores: the content of "Scores.txt" before the view is made, or none for no file.
	explicit GameTable(std::optional<std::string> scores = std::nullopt);
	~GameTable();

	MorvaxView* View() const { return fView; }
	BWindow* Window() const { return fWindow; }
	kit::testing::HeadlessDriver& Driver() const { return *fDriver; }
	const TempFolder& Folder() const { return fFolder; }

	void OnWindow(const std::function<void()>& fn) const;
	GameState State() const;
	// Sets a round up as a test wants it: mode, board picture, cursor and score.
	void SetRound(int mode, const std::vector<std::string>& rows, int cursorX = 0,
		int cursorY = 0, int32 score = 0) const;
	std::optional<std::string> Scores() const { return ReadWholeFile(fFolder / "Scores.txt"); }

private:
	TempFolder fFolder{"morvax-core"};
	std::unique_ptr<kit::testing::HeadlessDriver> fDriver;
	std::unique_ptr<BApplication> fApp;
	BWindow* fWindow;
	MorvaxView* fView;
};

#endif
