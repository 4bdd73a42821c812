// MorvaxView pause: an action round's clock stopped and its board covered, then going on.
//
// Only an action round has a clock, so only it pauses. While paused the window's pulse is
// off; going on sets it back to the period the round had reached, which restarts the period:
// the next blocks come a whole period after the player goes on, never at once.
#include "MorvaxView.h"

#include <Window.h>

void MorvaxView::PauseRound()
{
	if (fMode != MODE_ACTION || fPaused)
		return;

	fPaused = true;
	Window()->SetPulseRate(0);
	// A paused round cannot be studied: the board goes under the cover, the score stays.
	DrawPaused();
	Sync();
}

void MorvaxView::ResumeRound()
{
	if (!fPaused)
		return;

	fPaused = false;
	Window()->SetPulseRate((bigtime_t)fPulseInterval);
	Redraw();
}
