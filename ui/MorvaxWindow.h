// MorvaxWindow: the game's window, its menu bar and the menu commands that drive the view.
#ifndef MORVAX_WINDOW_H
#define MORVAX_WINDOW_H

#include <SupportDefs.h>
#include <Window.h>

class BMenuBar;
class BMenuItem;
class BMessage;
class MorvaxView;

// Menu commands; each item's message carries only its code.
const uint32 MSG_NEW_PUZZLE = 'GMpz';
const uint32 MSG_NEW_ACTION = 'GMac';
const uint32 MSG_PAUSE = 'GMps';
const uint32 MSG_END_GAME = 'GMed';
const uint32 MSG_RESET_SCORES = 'GMrs';
const uint32 MSG_QUIT = 'GMqt';
const uint32 MSG_ABOUT = 'HLab';

class MorvaxWindow : public BWindow {
public:
	MorvaxWindow();
	virtual ~MorvaxWindow();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void WindowActivated(bool active);
	virtual void Minimize(bool minimize);
	virtual void MenusBeginning();

private:
	void ResetScores();
	void UpdateMenus();

	MorvaxView* fView;
	BMenuBar* fMenuBar;
	// The items whose use depends on the game's state.
	BMenuItem* fNewPuzzleItem;
	BMenuItem* fNewActionItem;
	BMenuItem* fPauseItem;
	BMenuItem* fEndItem;
};

#endif
