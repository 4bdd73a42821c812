// Pausing in the real window: an action round pauses when the keyboard goes to another
// window, stays paused when it comes back, and goes on at a click with no blocks gained.
#include "GameTest.h"

#include <chrono>
#include <thread>

namespace {

// Two screenshots in a row that read as a board, for a round whose board moves on its own.
std::optional<GameFrame::Reading> ReadRunningBoard(GameSession& game, const std::string& what)
{
	std::optional<GameFrame::Reading> reading;
	std::optional<GameFrame> frame =
		game.WaitFor(what, [&](const GameFrame& shot, std::string* why) {
			GameFrame::Reading now;
			if (!shot.ReadBoard(&now, why))
				return false;
			reading = now;
			return true;
		});
	if (!frame)
		return std::nullopt;
	return reading;
}

TEST_F(GameTest, AnActionRoundPausesWhenTheFocusGoesAndStaysPausedWhenItComesBack)
{
	ASSERT_TRUE(Game().Launch());
	ASSERT_TRUE(Game().Keys({"ctrl+a"}));
	std::optional<GameFrame::Reading> dealt = Game().WaitForNewRound(false);
	ASSERT_TRUE(dealt);
	// The cursor on a block that a click would play, so that a click which played would show.
	int playX = -1;
	int playY = -1;
	for (int x = 0; x < 16 && playX < 0; x++) {
		for (int y = 8; y < 14 && playX < 0; y++) {
			if (dealt->board.CanPlay(x, y)) {
				playX = x;
				playY = y;
			}
		}
	}
	ASSERT_GE(playX, 0) << "a dealt board with no move";
	ASSERT_TRUE(Game().MovePointer(playX * 20 + 10, GameFrame::kViewTop + playY * 20 + 10));
	std::optional<GameFrame::Reading> running;
	for (int tries = 0;
		 tries < 20 && !(running && running->cursorX == playX && running->cursorY == playY);
		 tries++)
		running = ReadRunningBoard(Game(), "the running round");
	ASSERT_TRUE(running);
	ASSERT_EQ(running->cursorX, playX);
	ASSERT_EQ(running->cursorY, playY);
	int fedBefore = running->board.FedCount();
	ASSERT_GE(fedBefore, 0);

	// Another program's window takes the keyboard.
	unsigned long other = Game().Server().OpenOtherWindow(850, 650, 120, 80);
	ASSERT_NE(other, 0u);
	ASSERT_TRUE(Game().Focus(other));
	auto paused = [](const GameFrame& frame, std::string* why) {
		return frame.IsPausedScreen(why);
	};
	std::optional<GameFrame> cover = Game().WaitFor("the paused screen", paused);
	ASSERT_TRUE(cover);

	// Long enough for several pulses: nothing changes, neither while the other window has
	// the keyboard nor after the game has it back.
	std::this_thread::sleep_for(std::chrono::seconds(3));
	ASSERT_TRUE(Game().Focus(Game().Window()));
	std::this_thread::sleep_for(std::chrono::seconds(3));
	std::optional<GameFrame> still = Game().WaitFor("the round still paused", paused);
	ASSERT_TRUE(still);
	EXPECT_TRUE(*still == *cover) << "the paused screen changed";

	// A click goes on: the board is back with at most the one pulse that may have come
	// between the reading and the pause, where six seconds would have brought 18 blocks.
	ASSERT_TRUE(Game().ClickHere());
	std::optional<GameFrame::Reading> resumed = ReadRunningBoard(Game(), "the board back");
	ASSERT_TRUE(resumed);
	EXPECT_LE(resumed->board.FedCount(), fedBefore + 3) << "blocks arrived while paused";
	EXPECT_GE(resumed->board.FedCount(), fedBefore);
	for (int x = 0; x < 16; x++) {
		for (int y = 8; y < 14; y++)
			EXPECT_EQ(resumed->board.At(x, y), running->board.At(x, y)) << "the click played";
	}

	// And the round runs again.
	std::optional<GameFrame> fed =
		Game().WaitFor("blocks arriving again", [&](const GameFrame& frame, std::string* why) {
			GameFrame::Reading now;
			if (!frame.ReadBoard(&now, why))
				return false;
			if (now.board.FedCount() > resumed->board.FedCount())
				return true;
			*why = "no block came after the round went on";
			return false;
		});
	EXPECT_TRUE(fed);
}

}  // namespace
