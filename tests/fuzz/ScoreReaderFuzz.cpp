// Fuzzes the score-file reader: any bytes as "Scores.txt", read by a new view at start-up and
// again over other values, must give what a small reader of the reading rules gives. The view
// is made on the running game's window thread, beside the game's own.
#include <Rect.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

#include "HeadlessGame.h"
#include "MorvaxView.h"

namespace {

// The reading rules, written from scratch: white space skipped before each number, a number
// ends at the first non-digit, a sign or a value beyond 32 bits makes it unreadable, and
// reading stops at the first unreadable number.
struct Reading {
	std::optional<uint32_t> puzzle;
	std::optional<uint32_t> action;
};

bool IsBlank(uint8_t c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<uint32_t> ReadOne(const uint8_t* data, size_t size, size_t& at)
{
	while (at < size && IsBlank(data[at]))
		at++;
	if (at >= size || data[at] < '0' || data[at] > '9')
		return std::nullopt;
	uint64_t value = 0;
	bool tooLarge = false;
	for (; at < size && data[at] >= '0' && data[at] <= '9'; at++) {
		if (!tooLarge)
			value = value * 10 + uint64_t(data[at] - '0');
		if (value > UINT32_MAX)
			tooLarge = true;
	}
	if (tooLarge)
		return std::nullopt;
	return uint32_t(value);
}

Reading ReadByTheRules(const uint8_t* data, size_t size)
{
	Reading reading;
	size_t at = 0;
	reading.puzzle = ReadOne(data, size, at);
	if (reading.puzzle)
		reading.action = ReadOne(data, size, at);
	return reading;
}

HeadlessGame* sGame = nullptr;

void Mismatch(const char* what, uint32_t seen, uint32_t wanted)
{
	fprintf(stderr, "score reader: %s is %u, the reading rules give %u\n", what, seen, wanted);
	abort();
}

void CleanUp()
{
	delete sGame;
	sGame = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// The view finds "Scores.txt" beside the executable that app_info names, in a folder in
	// memory so that many writes cost no disk flushes.
	sGame = new HeadlessGame(GameSetup::InMemory());
	if (!sGame->IsShown()) {
		fprintf(stderr, "score reader: the game's window did not show\n");
		abort();
	}
	atexit(CleanUp);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string file = sGame->ScorePath();
	FILE* out = fopen(file.c_str(), "wb");
	if (out == nullptr || (size > 0 && fwrite(data, 1, size, out) != size) || fclose(out) != 0) {
		fprintf(stderr, "score reader: cannot write %s\n", file.c_str());
		abort();
	}
	Reading wanted = ReadByTheRules(data, size);

	sGame->OnWindow([&] {
		// At start-up a best score the file does not give stays 0.
		MorvaxView view(BRect(0, 0, 319, 299));
		if (view.fPuzzleHigh != wanted.puzzle.value_or(0))
			Mismatch("the puzzle best", view.fPuzzleHigh, wanted.puzzle.value_or(0));
		if (view.fActionHigh != wanted.action.value_or(0))
			Mismatch("the action best", view.fActionHigh, wanted.action.value_or(0));

		// Read over other values: exactly what was read is assigned, nothing else.
		const uint32_t kPuzzleBefore = 0x5A5A5A5A;
		const uint32_t kActionBefore = 0xA5A5A5A5;
		view.fPuzzleHigh = kPuzzleBefore;
		view.fActionHigh = kActionBefore;
		view.ReadScores();
		if (view.fPuzzleHigh != wanted.puzzle.value_or(kPuzzleBefore))
			Mismatch("the puzzle best read again", view.fPuzzleHigh,
				wanted.puzzle.value_or(kPuzzleBefore));
		if (view.fActionHigh != wanted.action.value_or(kActionBefore))
			Mismatch("the action best read again", view.fActionHigh,
				wanted.action.value_or(kActionBefore));
	});
	return 0;
}
