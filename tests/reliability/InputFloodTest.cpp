// A flood of input, posted faster than any display delivers it: the window's queue of input
// stays bounded the whole time, the last input of the flood is the one that counts, and the
// Quit shortcut pressed right after it ends the game.
#include <gtest/gtest.h>

#include <InterfaceDefs.h>
#include <Window.h>

#include "app/LooperQueue.h"

#include "HeadlessGame.h"
#include "MorvaxView.h"
#include "MorvaxWindow.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// The view lies below the menu bar.
const float kTop = 20;

struct FloodCase {
	const char* name;
	// The i-th input of the flood.
	std::function<void(HeadlessGame& game, int i)> post;
	// Where the cursor must be once the flood is handled; -1: wherever the flood left it.
	int cursorX;
	int cursorY;
};

void PrintTo(const FloodCase& c, std::ostream* os)
{
	*os << c.name;
}

const int kInputs = 100000;

class InputFloodTest : public ::testing::TestWithParam<FloodCase> {};

TEST_P(InputFloodTest, QueueStaysBoundedAndQuitIsAnswered)
{
	const FloodCase& c = GetParam();
	HeadlessGame game(GameSetup::InMemory());
	ASSERT_TRUE(game.IsShown());
	game.Command(MSG_NEW_PUZZLE);

	std::atomic<bool> flooding{true};
	std::atomic<size_t> deepest{0};
	std::thread watcher([&] {
		while (flooding) {
			size_t queued = game.Driver().QueuedMessages(game.Window());
			if (queued > deepest)
				deepest = queued;
			std::this_thread::yield();
		}
	});
	for (int i = 0; i < kInputs; i++)
		c.post(game, i);
	flooding = false;
	watcher.join();
	// Nothing but the flood's input is posted meanwhile; a few messages of the game's own
	// may wait beside it.
	const size_t bound = kit::LooperQueue::kMaxInput + 8;
	EXPECT_LE(deepest.load(), bound);
	EXPECT_LE(game.Driver().QueuedMessages(game.Window()), bound);

	// Whatever was dropped on the way, the newest input was kept and handled.
	game.Driver().WaitIdle();
	GameState state = game.Now();
	if (c.cursorX >= 0 && state.mode != MODE_NONE) {
		EXPECT_EQ(state.cursorX, c.cursorX);
		EXPECT_EQ(state.cursorY, c.cursorY);
	}

	// Again a flood, and the shortcut at once after it: it is not the input lost.
	for (int i = 0; i < kInputs / 10; i++)
		c.post(game, i);
	game.Driver().PostKey(game.Window(), "q", B_COMMAND_KEY);
	EXPECT_TRUE(game.Driver().WaitForRunToReturn(60000000)) << "Ctrl+Q was not answered";
}

INSTANTIATE_TEST_SUITE_P(Floods, InputFloodTest,
	::testing::Values(FloodCase{"Keys",
						  [](HeadlessGame& game, int i) {
							  static const char* const kArrows[] = {"\x1c", "\x1f", "\x1d", "\x1e"};
							  game.Driver().PostKey(game.Window(), kArrows[i % 4]);
						  },
						  -1, -1},
		// Ends on cell (6, 4).
		FloodCase{"Motions",
			[](HeadlessGame& game, int i) {
				int step = kInputs - 1 - i;
				game.Driver().PostMotion(
					game.Window(), 130.0f + float(step % 150), kTop + 90.0f + float(step % 170));
			},
			6, 4},
		FloodCase{"KeysAndMotions",
			[](HeadlessGame& game, int i) {
				if (i % 2 == 0)
					game.Driver().PostKey(game.Window(), "\x1d");
				int step = kInputs - 1 - i;
				game.Driver().PostMotion(game.Window(), 130.0f + float(step % 150), kTop + 90.0f);
			},
			6, 4},
		FloodCase{"Clicks",
			[](HeadlessGame& game, int i) {
				game.Driver().PostClick(
					game.Window(), float((i * 13) % 320), kTop + float(i % 280));
			},
			-1, -1}),
	[](const ::testing::TestParamInfo<FloodCase>& item) { return item.param.name; });

}  // namespace
