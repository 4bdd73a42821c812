// GameTest: the fixture of the end-to-end tests, one private X server and game folder a test.
#ifndef MORVAX_E2E_GAME_TEST_H
#define MORVAX_E2E_GAME_TEST_H

#include "GameSession.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

class GameTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fSession = std::make_unique<GameSession>();
		ASSERT_EQ(fSession->Error(), "");
	}

	void TearDown() override
	{
		if (HasFailure() && fSession->Window() != 0) {
			GameFrame frame = fSession->Grab();
			if (!frame.IsEmpty())
				fSession->SaveFailure(frame);
			std::cerr << "the game's standard error:\n" << fSession->GameErrors() << "\n";
		}
	}

	GameSession& Game() { return *fSession; }

	// A puzzle round started by its shortcut, as dealt.
	std::optional<GameFrame::Reading> StartPuzzle()
	{
		if (!Game().Keys({"ctrl+p"}))
			return std::nullopt;
		return Game().WaitForNewRound(true);
	}

private:
	std::unique_ptr<GameSession> fSession;
};

#endif
