// GameSession: the real game, copied into a folder of its own, run in a private X server and
// played through xdotool as a player would, its window read back from screenshots.
#ifndef MORVAX_E2E_GAME_SESSION_H
#define MORVAX_E2E_GAME_SESSION_H

#include "ChildProcess.h"
#include "GameFrame.h"
#include "TempFolder.h"
#include "XServer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameSession {
public:
	// Makes the folder and starts the X server; check Error() afterwards.
	GameSession();
	~GameSession();

	// Empty when the session is ready.
	const std::string& Error() const { return fError; }
	const std::string& DisplayName() const { return fServer->Name(); }
	const std::filesystem::path& Folder() const { return fFolder; }
	// The game's executable in the session's folder.
	std::filesystem::path Executable() const { return fFolder / "morvax"; }

	// The score file beside the executable; nothing when it does not exist.
	std::optional<std::string> ScoreFile() const;
	// The score file once it reads as expected, or as it reads after a few seconds: the game
	// writes it after its alert has gone, on its own thread.
	std::optional<std::string> WaitForScoreFile(const std::string& expected) const;
	void WriteScoreFile(const std::string& bytes) const;

	// Starts openbox, a small window manager that follows the desktop conventions (click to
	// focus), and waits until it runs; false, with the reason, when it cannot.
	bool StartWindowManager(std::string* why);
	// Starts the game and waits for its window to show the title screen.
	bool Launch();
	// Starts the game once more (with the given arguments) without waiting for anything; the
	// new process is not the session's game.
	std::unique_ptr<ChildProcess> LaunchAnother(
		const std::string& display, const std::vector<std::string>& arguments = {});
	// Sends a signal to the session's game (SIGSTOP, SIGCONT, ...).
	void SignalGame(int signal);
	bool IsRunning();
	// The game's exit status once it has ended by itself.
	std::optional<int> WaitForExit(int timeoutMs = 15000);
	std::string GameErrors() const;
	unsigned long Window() const { return fWindow; }
	XServer& Server() { return *fServer; }

	// Input, in the window's own pixels (the game's, whatever the screen's scale).
	bool MovePointer(int x, int y);
	bool MovePointerAway();
	bool Click(int x, int y);
	bool ClickHere();
	// xdotool key names, e.g. "ctrl+p", "Return", "Left".
	bool Keys(const std::vector<std::string>& keys);
	// Gives the keyboard to a window, as a window manager does for the window it raises, and
	// returns once the window can take keys.
	bool Focus(unsigned long window);
	// Chooses an item of the "Game" menu through the menu bar, by the item's place: 0 "New
	// puzzle game", 1 "New action game", 2 "Pause", 3 "End current game", 4 "Reset high
	// scores", 5 "Quit".
	bool ChooseGameItem(int item);
	// Clicks a greyed item of the "Game" menu: it does not light up under the pointer, the
	// menu stays open at the click, and Escape puts it away.
	bool ClickGreyedGameItem(int item);

	// The window that has come up since `before` was listed (an alert), once it shows its
	// first frame; 0, with a failure reported, if none did.
	unsigned long WaitForNewWindow(const std::vector<unsigned long>& before);
	bool WaitForWindowGone(unsigned long window);
	// Clicks a window at a point of its own, in screen pixels from its top left.
	bool ClickWindowAt(unsigned long window, int x, int y);
	int Scale() const { return fScale; }

	GameFrame Grab();
	using Check = std::function<bool(const GameFrame&, std::string*)>;
	// Polls the window until two screenshots in a row agree and pass the check; a failure is
	// reported to the running test with the last screenshot saved as PNG.
	std::optional<GameFrame> WaitFor(
		const std::string& what, const Check& check, int timeoutMs = 10000);
	bool WaitForTitle(const std::string& what);
	std::optional<GameFrame::Reading> WaitForBoard(
		const std::string& what, const Board& board, int cursorX, int cursorY);
	// A round just dealt: the cursor at (0, 0), all of the board full (puzzle) or its lower six
	// rows full and the rest empty (action), and a score in the band.
	std::optional<GameFrame::Reading> WaitForNewRound(bool puzzle);

	// Saves a screenshot for a failed check into the build tree, named after the test.
	void SaveFailure(const GameFrame& frame);

	enum class Trigger {
		kClick,
		kEnter,
		kSpace
	};
	// Puts the cursor on the cell with the pointer or with the arrow keys and checks that only
	// the cursor moved.
	std::optional<GameFrame::Reading> PointAt(const GameFrame::Reading& now, int x, int y);
	std::optional<GameFrame::Reading> StepTo(const GameFrame::Reading& now, int x, int y);
	// Plays the move at the cursor and checks the screen against the rules: the board the
	// move must leave with the cursor in place and the score band repainted, or the title
	// screen when the puzzle has no move left. Gives the move's points and the new reading.
	struct Outcome {
		int64_t points = 0;
		bool roundOver = false;
		GameFrame::Reading reading;
	};
	std::optional<Outcome> Play(const GameFrame::Reading& now, Trigger trigger, bool puzzle);

	// The cell of the board's largest group, and of one of exactly that size; nothing if none.
	static std::optional<std::pair<int, int>> LargestGroup(const Board& board);
	static std::optional<std::pair<int, int>> GroupOfSize(const Board& board, int size);

private:
	bool _Xdotool(const std::vector<std::string>& args, std::string* output = nullptr);
	bool _FindWindow();
	// Opens the "Game" menu and puts the pointer on the item; where it is and the menu's
	// sides, in the game's pixels.
	bool _OpenGameMenuAt(int item, int* itemX, int* itemY, int* menuLeft, int* menuRight);
	// The folder the game is started from: not its own.
	std::string _Elsewhere() const;

	TempFolder fTemp{"morvax-e2e"};
	std::filesystem::path fFolder = fTemp.Path();
	std::unique_ptr<XServer> fServer;
	std::unique_ptr<ChildProcess> fManager;
	std::unique_ptr<ChildProcess> fGame;
	unsigned long fWindow = 0;
	int fScale = 1;
	int fFailures = 0;
	std::string fError;
};

#endif
