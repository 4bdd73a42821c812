// MorvaxWindow: the game's window, its menu bar and the menu commands that drive the view.
#ifndef MORVAX_WINDOW_H
#define MORVAX_WINDOW_H

#include <SupportDefs.h>
#include <Window.h>

class BMenuBar;
class BMessage;
class MorvaxView;

// Menu commands; each item's message carries only its code.
const uint32 MSG_NEW_PUZZLE = 'GMpz';
const uint32 MSG_NEW_ACTION = 'GMac';
const uint32 MSG_END_GAME = 'GMed';
const uint32 MSG_RESET_SCORES = 'GMrs';
const uint32 MSG_QUIT = 'GMqt';
const uint32 MSG_ABOUT = 'HLab';

class MorvaxWindow : public BWindow {
public:
	MorvaxWindow();
	virtual ~MorvaxWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	MorvaxView* fView;
	BMenuBar* fMenuBar;
};

#endif
