// An action round: blocks arriving at the pulses into the lowest free cells, the round ending
// on a full board, and a move scored by the action round's own rule.
#include "GameTest.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// With nothing played, the whole round of about forty seconds: each screen shows the dealt
// rows untouched and a run of new blocks in feed order, three a pulse, until the title screen.
TEST_F(GameTest, ActionRoundFillsFromTheBottomLeftUntilTheBoardIsFull)
{
	Game().WriteScoreFile("3\n0\n");
	ASSERT_TRUE(Game().Launch());
	ASSERT_TRUE(Game().Keys({"ctrl+a"}));
	std::optional<GameFrame::Reading> dealt = Game().WaitForNewRound(false);
	ASSERT_TRUE(dealt);

	const std::vector<std::pair<int, int>> order = Board::FeedOrder();
	int filled = 0;
	std::vector<int> seen;
	GameFrame previous;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
	bool title = false;
	while (!title) {
		ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the round did not end";
		std::this_thread::sleep_for(std::chrono::milliseconds(25));
		GameFrame frame = Game().Grab();
		bool stable = frame == previous;
		previous = frame;
		if (!stable)
			continue;
		std::string why;
		if (frame.IsTitleScreen(&why)) {
			title = true;
			break;
		}
		GameFrame::Reading now;
		if (!frame.ReadBoard(&now, &why)) {
			Game().SaveFailure(frame);
			FAIL() << why;
		}
		for (int x = 0; x < Board::kColumns; x++) {
			for (int y = 8; y < Board::kRows; y++)
				ASSERT_EQ(now.board.At(x, y), dealt->board.At(x, y)) << x << ", " << y;
		}
		ASSERT_EQ(now.cursorX, 0);
		ASSERT_EQ(now.cursorY, 0);
		int count = now.board.FedCount();
		if (count < 0) {
			Game().SaveFailure(frame);
			FAIL() << "a block out of feed order:\n" << now.board.Picture();
		}
		ASSERT_GE(count, filled) << "blocks went away";
		// Only the last pulse stops short, at the full board.
		ASSERT_TRUE(count % 3 == 0 || count == int(order.size()))
			<< "a pulse added other than three blocks:\n"
			<< now.board.Picture();
		if (count > filled || seen.empty())
			seen.push_back(count);
		filled = count;
	}
	// Pulses were seen one at a time, three blocks from one screen to the next, and the board
	// was close to full before the title screen came. A slow start (a sanitized build on a
	// busy machine) may show the first pulses' blocks already on the first screen read.
	ASSERT_GE(seen.size(), 2u);
	bool onePulse = false;
	for (size_t i = 1; i < seen.size(); i++)
		onePulse = onePulse || seen[i] - seen[i - 1] == 3;
	EXPECT_TRUE(onePulse) << "no single pulse seen on its own";
	EXPECT_GE(filled, 120);
	// A score of 0 beats no best score.
	EXPECT_EQ(Game().ScoreFile(), "3\n0\n");
}

// A group lying wholly below the top dealt row cannot grow or shrink by the blocks that
// arrive meanwhile, so the move's points are known: the group's size to the power 2.2.
TEST_F(GameTest, ActionMoveScoresTheGroupSizeToThePowerTwoPointTwo)
{
	Game().WriteScoreFile("5\n0\n");
	ASSERT_TRUE(Game().Launch());
	std::optional<GameFrame::Reading> dealt;
	std::optional<std::pair<int, int>> target;
	int size = 0;
	for (int round = 0; round < 5 && !target; round++) {
		if (round > 0) {
			ASSERT_TRUE(Game().Keys({"Escape"}));
			ASSERT_TRUE(Game().WaitForTitle("the title screen"));
		}
		// The menu the first time, the shortcut after.
		if (round == 0)
			ASSERT_TRUE(Game().ChooseGameItem(1));
		else
			ASSERT_TRUE(Game().Keys({"ctrl+a"}));
		dealt = Game().WaitForNewRound(false);
		ASSERT_TRUE(dealt);
		for (int x = 0; x < Board::kColumns && !target; x++) {
			for (int y = 9; y < Board::kRows && !target; y++) {
				std::vector<std::pair<int, int>> group = dealt->board.GroupCells(x, y);
				bool low = group.size() >= 2
					&& std::all_of(group.begin(), group.end(),
						[](const std::pair<int, int>& cell) { return cell.second >= 9; });
				if (low) {
					target = std::pair{x, y};
					size = int(group.size());
				}
			}
		}
	}
	ASSERT_TRUE(target);

	ASSERT_TRUE(Game().MovePointer(target->first * GameFrame::kCell + 10,
		GameFrame::kViewTop + target->second * GameFrame::kCell + 10));
	std::optional<GameFrame> pointed =
		Game().WaitFor("the cursor on the group", [&](const GameFrame& frame, std::string* why) {
			GameFrame::Reading now;
			if (!frame.ReadBoard(&now, why))
				return false;
			if (now.cursorX == target->first && now.cursorY == target->second)
				return true;
			*why = "the cursor is elsewhere";
			return false;
		});
	ASSERT_TRUE(pointed);
	std::vector<uint32_t> band = pointed->Rows(GameFrame::kBandTop, GameFrame::kBandBottom);

	ASSERT_TRUE(Game().ClickHere());
	ASSERT_TRUE(
		Game().WaitFor("the score band repainted", [&](const GameFrame& frame, std::string* why) {
			GameFrame::Reading now;
			if (!frame.ReadBoard(&now, why))
				return false;
			if (frame.Rows(GameFrame::kBandTop, GameFrame::kBandBottom) != band
				&& frame.HasInk(GameFrame::kBandTop, GameFrame::kBandBottom))
				return true;
			*why = "the score band still shows the old score";
			return false;
		}));
	ASSERT_TRUE(Game().Keys({"Escape"}));
	ASSERT_TRUE(Game().WaitForTitle("the title screen after Escape"));
	EXPECT_EQ(Game().ScoreFile(), "5 " + std::to_string(Board::ActionPoints(size)));
}

}  // namespace
