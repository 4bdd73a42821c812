// MorvaxWindow: builds the window with its menus and the game view, and carries out the commands.
//
// The menu items follow the game's state: after every message the window handles (a command,
// a key, a click, a pulse that filled the board), and again whenever a menu opens or a
// shortcut is looked up, they are enabled exactly when they can do something; a greyed item,
// and its shortcut, does nothing.
#include "MorvaxWindow.h"

#include <Alert.h>
#include <Application.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>

#include <cstdio>
#include <cstring>

#include "MorvaxVersion.h"
#include "MorvaxView.h"

namespace {

// "%1.2f" of the version prints as "1.00", one character shorter than the directive itself,
// so the formatted text (with its NUL) is one byte shorter than this literal while the
// version stays below 10.
const char kAboutFormat[] = "Morvax v%1.2f: a tile-clearing game, rebuilt for Linux on a kit of "
							"its own.";
const int kAboutSize = 100;
static_assert(sizeof(kAboutFormat) - 1 <= kAboutSize, "the About text must fit its buffer");

// The reset alert's buttons, left to right; the last is the default, so Enter cancels.
const int32 kResetButton = 0;
const int32 kCancelButton = 1;

}  // namespace

MorvaxWindow::MorvaxWindow()
	: BWindow(BRect(100, 100, 420, 420), "Morvax", B_TITLED_WINDOW,
		B_NOT_ZOOMABLE | B_NOT_RESIZABLE, B_CURRENT_WORKSPACE),
	  fView(NULL),
	  fMenuBar(NULL),
	  fNewPuzzleItem(NULL),
	  fNewActionItem(NULL),
	  fPauseItem(NULL),
	  fEndItem(NULL)
{
	SetPulseRate(1000000);

	BRect bounds = Bounds();
	fMenuBar =
		new BMenuBar(bounds, "menu_bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	AddChild(fMenuBar);

	BMenu* game = new BMenu("Game", B_ITEMS_IN_COLUMN);
	fNewPuzzleItem = new BMenuItem("New puzzle game", new BMessage(MSG_NEW_PUZZLE), 'P', 0);
	game->AddItem(fNewPuzzleItem);
	fNewActionItem = new BMenuItem("New action game", new BMessage(MSG_NEW_ACTION), 'A', 0);
	game->AddItem(fNewActionItem);
	game->AddSeparatorItem();
	// No command-key shortcut: the Pause key and P pause (see MorvaxView::KeyDown), so P is
	// shown as its key.
	fPauseItem = new BMenuItem("Pause", new BMessage(MSG_PAUSE));
	fPauseItem->SetKeyLabel("P");
	game->AddItem(fPauseItem);
	fEndItem = new BMenuItem("End current game", new BMessage(MSG_END_GAME), 'E', 0);
	game->AddItem(fEndItem);
	game->AddItem(new BMenuItem("Reset high scores", new BMessage(MSG_RESET_SCORES), 'S', 0));
	game->AddSeparatorItem();
	game->AddItem(new BMenuItem("Quit", new BMessage(MSG_QUIT), 'Q', 0));
	fMenuBar->AddItem(game);

	BMenu* help = new BMenu("Help", B_ITEMS_IN_COLUMN);
	help->AddItem(new BMenuItem("About", new BMessage(MSG_ABOUT), 'H', 0));
	fMenuBar->AddItem(help);

	// The view starts at 20 whatever height the menu bar fits itself to.
	bounds.top = 20;
	fView = new MorvaxView(bounds);
	AddChild(fView);
	UpdateMenus();

	Show();
}

MorvaxWindow::~MorvaxWindow() {}

void MorvaxWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	BWindow::DispatchMessage(message, handler);
	UpdateMenus();
}

void MorvaxWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_NEW_PUZZLE: fView->PuzzleStart(); break;
		case MSG_NEW_ACTION: fView->ActionStart(); break;
		case MSG_PAUSE:
			// The view pauses action rounds only.
			if (fView->fPaused)
				fView->ResumeRound();
			else
				fView->PauseRound();
			break;
		case MSG_END_GAME:
			if (fView->fMode != MODE_NONE)
				fView->CompleteRound();
			break;
		case MSG_RESET_SCORES: {
			// Go() blocks this window until a button is pressed, as the About alert does.
			BAlert* alert =
				new BAlert("Reset high scores", "Set both best scores to 0? This cannot be undone.",
					"Reset", "Cancel", NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
			alert->SetShortcut(kCancelButton, B_ESCAPE);
			if (alert->Go() == kResetButton)
				ResetScores();
			break;
		}
		case MSG_QUIT: be_app->PostMessage(B_QUIT_REQUESTED); break;
		case MSG_ABOUT: {
			char text[kAboutSize];
			snprintf(text, sizeof(text), kAboutFormat, MORVAX_VERSION_NUMBER);
			// Go() blocks this window until the button is pressed; the alert deletes itself.
			BAlert* alert =
				new BAlert("About", text, "Cool", NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
			alert->Go();
			break;
		}
		default: BWindow::MessageReceived(message); break;
	}
}

bool MorvaxWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

// Losing the keyboard, being minimised or hidden: the player has looked away, so an action
// round pauses. Coming back does not go on with it; the player does that.
void MorvaxWindow::WindowActivated(bool active)
{
	BWindow::WindowActivated(active);
	if (!active)
		fView->PauseRound();
}

void MorvaxWindow::Minimize(bool minimize)
{
	BWindow::Minimize(minimize);
	if (minimize)
		fView->PauseRound();
}

void MorvaxWindow::MenusBeginning()
{
	UpdateMenus();
}

void MorvaxWindow::ResetScores()
{
	fView->fPuzzleHigh = 0;
	fView->fActionHigh = 0;
	fView->WriteScores(true);
	// During a round the board stays; only the title screen shows the best scores.
	if (fView->fMode == MODE_NONE)
		fView->Invalidate();
}

void MorvaxWindow::UpdateMenus()
{
	bool title = fView->fMode == MODE_NONE;
	fNewPuzzleItem->SetEnabled(title);
	fNewActionItem->SetEnabled(title);
	fEndItem->SetEnabled(!title);
	// Puzzle rounds have no clock to stop.
	fPauseItem->SetEnabled(fView->fMode == MODE_ACTION);
	const char* label = fView->fPaused ? "Resume" : "Pause";
	if (strcmp(fPauseItem->Label(), label) != 0)
		fPauseItem->SetLabel(label);
}
