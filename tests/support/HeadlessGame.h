// HeadlessGame: the real game (MorvaxApp, its window and view) on the headless display, played
// through real pointer, key and menu input, for the fault tests and their child processes.
#ifndef MORVAX_RELIABILITY_HEADLESS_GAME_H
#define MORVAX_RELIABILITY_HEADLESS_GAME_H

#include <SupportDefs.h>

#include <HeadlessDriver.h>

#include <array>
#include <memory>
#include <string>

class BWindow;
class MorvaxApp;
class MorvaxView;

class HeadlessGame {
public:
	// executable: what app_info names as the program, so its folder holds "Scores.txt";
	// empty for the running program itself.
	explicit HeadlessGame(const std::string& executable = "");
	~HeadlessGame();

	kit::testing::HeadlessDriver& Driver() { return *fDriver; }
	BWindow* Window() const { return fWindow; }
	bool IsShown() const { return fWindow != nullptr && fView != nullptr; }

	struct State {
		int mode;
		int32 score;
		uint32 puzzleHigh;
		uint32 actionHigh;
		std::array<int8, 16 * 14> board;
		int Blocks() const;
	};
	State Now();

	// Posts a menu command's message to the window, as its item does, and waits.
	void Command(uint32 what);
	// Puts the pointer on a block with an equal neighbour and clicks: false if there is none.
	bool PlayAnyMove();
	// The Quit command; true once the application's loop has returned.
	bool Quit();

private:
	std::unique_ptr<kit::testing::HeadlessDriver> fDriver;
	std::unique_ptr<MorvaxApp> fApp;
	BWindow* fWindow = nullptr;
	MorvaxView* fView = nullptr;
};

#endif
