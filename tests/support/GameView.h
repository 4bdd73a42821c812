// GameViewIn: the game's view among the children of its window, for tests that start the
// real game; called on the window's thread.
#ifndef MORVAX_TESTS_GAME_VIEW_H
#define MORVAX_TESTS_GAME_VIEW_H

#include <Window.h>

#include "MorvaxView.h"

inline MorvaxView*
GameViewIn(BWindow* window)
{
	MorvaxView* found = nullptr;
	for (int32 i = 0; i < window->CountChildren(); i++) {
		if (MorvaxView* view = dynamic_cast<MorvaxView*>(window->ChildAt(i)))
			found = view;
	}
	return found;
}

#endif
