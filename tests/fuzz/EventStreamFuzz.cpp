// Fuzzes the game through its window: pointer moves anywhere, clicks, keys of any length,
// shortcuts, menu commands, pulses at any pace, the focus coming and going and the window
// minimised and restored, each checked against the game's invariants.
//
// An input is a 4-byte random seed, then one event per opcode byte with its operands. The
// About alert and Quit are left out: the one blocks the window, the other ends the game. The
// reset's alert is answered at once, either way.
#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <HeadlessDriver.h>
#include <MenuDriver.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "HeadlessGame.h"
#include "MorvaxView.h"
#include "MorvaxWindow.h"

namespace {

// The menu bar band at the top of the window; a click there opens a menu, from which a
// later click could reach Quit or About.
const float kViewTop = ViewShot::kViewTop;

HeadlessGame* sGame = nullptr;

class Operands {
public:
	Operands(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

	bool AtEnd() const { return fAt >= fSize; }
	uint8_t Byte() { return fAt < fSize ? fData[fAt++] : 0; }
	uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
	// A coordinate from -4096 to 4095.875: the board, the window around it and far beyond.
	float Coordinate() { return float(int16_t(Word())) / 8.0f; }

private:
	const uint8_t* fData;
	size_t fSize;
	size_t fAt = 0;
};

GameState Take()
{
	return sGame->Now();
}

[[noreturn]] void Broken(
	const char* what, const GameState& before, const GameState& after, int opcode)
{
	fprintf(stderr,
		"event stream: %s after opcode %d: mode %d -> %d, score %d -> %d, "
		"cursor (%d, %d)\n",
		what, opcode, before.mode, after.mode, before.score, after.score, after.cursorX,
		after.cursorY);
	abort();
}

void Check(const GameState& before, const GameState& after, int opcode)
{
	for (int8 cell : after.board.AllCells()) {
		if (cell < CELL_EMPTY || cell > CELL_TRIANGLE)
			Broken("a cell holds no block code", before, after, opcode);
	}
	if (after.mode != MODE_NONE && after.mode != MODE_PUZZLE && after.mode != MODE_ACTION)
		Broken("no such mode", before, after, opcode);
	bool step = before.mode == after.mode || (before.mode == MODE_NONE && after.mode != MODE_NONE)
		|| (before.mode != MODE_NONE && after.mode == MODE_NONE);
	if (!step)
		Broken("the mode skipped the title screen", before, after, opcode);
	if (after.mode != MODE_NONE) {
		if (after.cursorX < 0 || after.cursorX >= BOARD_COLUMNS || after.cursorY < 0
			|| after.cursorY >= BOARD_ROWS)
			Broken("the cursor left the board", before, after, opcode);
		if (before.mode == after.mode && after.score < before.score)
			Broken("the score dropped", before, after, opcode);
	}
	if (after.paused && after.mode != MODE_ACTION)
		Broken("paused outside an action round", before, after, opcode);
	// Whatever ends the pause, it brings no block and plays no move on the way.
	if (before.paused && (after.score != before.score || after.board != before.board))
		Broken("the board changed while paused", before, after, opcode);
}

void Key(const std::string& bytes, uint32 modifiers, int32 repeat)
{
	sGame->Driver().KeyDown(sGame->Window(), bytes, modifiers, 0, repeat);
	sGame->Driver().KeyUp(sGame->Window(), bytes, modifiers);
}

// Command with Q or H would quit or open the About alert.
uint32 SafeModifiers(const std::string& bytes, uint32 modifiers)
{
	if ((modifiers & B_COMMAND_KEY) != 0 && bytes.size() == 1) {
		char c = bytes[0];
		if (c == 'q' || c == 'Q' || c == 'h' || c == 'H')
			return modifiers & ~uint32(B_COMMAND_KEY);
	}
	return modifiers;
}

// The reset's alert, asked for by its command or its shortcut, is answered at once: Enter,
// Escape, Space or a click on Cancel keep the best scores, a click on Reset sets both to 0.
void AnswerAnyAlert(Operands& in)
{
	kit::testing::HeadlessDriver& driver = sGame->Driver();
	kit::testing::MenuDriver menus(driver);
	BAlert* alert = menus.FindAlert(0);
	if (alert == nullptr)
		return;
	GameState before = sGame->Now();
	static const char* const kAnswers[] = {"\n", "\x1b", " "};
	uint8_t answer = in.Byte();
	bool reset = answer % 4 == 3 && (answer & 4) != 0;
	if (answer % 4 == 3)
		menus.ClickButton(alert, reset ? 0 : 1);
	else
		menus.PressAlertKey(alert, kAnswers[answer % 4]);
	if (!menus.WaitForAlertToClose()) {
		fprintf(stderr, "event stream: the reset's alert stayed open\n");
		abort();
	}
	driver.WaitIdle();
	GameState after = sGame->Now();
	bool kept = after.puzzleHigh == before.puzzleHigh && after.actionHigh == before.actionHigh;
	bool zeroed = after.puzzleHigh == 0 && after.actionHigh == 0;
	if (reset ? !zeroed : !kept) {
		fprintf(stderr, "event stream: the reset's answer (%s) was not kept to\n",
			reset ? "Reset" : "Cancel");
		abort();
	}
}

void Play(int opcode, Operands& in)
{
	kit::testing::HeadlessDriver& driver = sGame->Driver();
	BWindow* window = sGame->Window();
	switch (opcode) {
		case 0: {
			float x = in.Coordinate();
			float y = in.Coordinate();
			driver.MoveMouse(window, x, y);
			break;
		}
		case 1: {
			float x = in.Coordinate();
			float y = kViewTop + float(in.Word()) / 8.0f;
			uint8_t how = in.Byte();
			driver.Click(window, x, y, uint32(1) << (how % 3), 1 + (how / 3) % 3);
			break;
		}
		case 2: {
			std::string bytes;
			int count = in.Byte() % 5;
			for (int i = 0; i < count && !in.AtEnd(); i++)
				bytes += char(in.Byte());
			uint32 modifiers = in.Byte();
			Key(bytes, SafeModifiers(bytes, modifiers), in.Byte() % 4);
			break;
		}
		case 3: {
			static const char* const kKeys[] = {"\n", " ", "\x1b", "\x1c", "\x1d", "\x1e", "\x1f",
				"a", "\t", "\x08", "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\x10"};
			uint8_t pick = in.Byte();
			Key(kKeys[pick % (sizeof(kKeys) / sizeof(kKeys[0]))], 0, (pick >> 4) % 3);
			break;
		}
		case 4: {
			static const uint32 kCommands[] = {MSG_NEW_PUZZLE, MSG_NEW_ACTION, MSG_END_GAME,
				MSG_RESET_SCORES, MSG_PAUSE, 'GMxx', 0};
			uint8_t pick = in.Byte();
			uint32 command = kCommands[pick % (sizeof(kCommands) / sizeof(kCommands[0]))];
			window->PostMessage(command);
			driver.WaitIdle();
			break;
		}
		case 5: driver.AdvanceClock(bigtime_t(in.Word()) * 100); break;
		case 6: driver.JumpClock(bigtime_t(in.Word()) * 100); break;
		case 7: {
			std::string bytes(1, char(in.Byte()));
			Key(bytes, SafeModifiers(bytes, B_COMMAND_KEY | uint32(in.Byte())), 0);
			break;
		}
		case 8: driver.SetActive(window, (in.Byte() & 1) != 0); break;
		case 9: driver.SetMinimized(window, (in.Byte() & 1) != 0); break;
	}
	AnswerAnyAlert(in);
}

void CleanUp()
{
	delete sGame;
	sGame = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// A folder in memory, so that many score writes cost no disk flushes.
	sGame = new HeadlessGame(GameSetup::InMemory());
	if (!sGame->IsShown()) {
		fprintf(stderr, "event stream: the game's window or view did not show\n");
		abort();
	}
	atexit(CleanUp);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Operands in(data, size);
	uint32 seed = uint32(in.Byte()) | uint32(in.Byte()) << 8 | uint32(in.Byte()) << 16
		| uint32(in.Byte()) << 24;

	// Every input starts alike: the title screen, no best scores, a seeded deal and a pulse
	// a whole second away.
	sGame->OnWindow([seed] {
		MorvaxView* view = sGame->View();
		if (view->fMode != MODE_NONE)
			view->CompleteRound();
		view->fPuzzleHigh = 0;
		view->fActionHigh = 0;
		srand(seed);
		sGame->Window()->SetPulseRate(500000);
		sGame->Window()->SetPulseRate(1000000);
	});

	GameState before = Take();
	while (!in.AtEnd()) {
		int opcode = in.Byte() % 10;
		Play(opcode, in);
		GameState after = Take();
		Check(before, after, opcode);
		before = after;
	}
	return 0;
}
