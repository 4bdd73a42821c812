// MorvaxApp: sets up the application under the game's signature and creates its window.
#include "MorvaxApp.h"

#include "MorvaxWindow.h"

MorvaxApp::MorvaxApp() : BApplication("application/x-vnd.Vek-Morvax")
{
	// The window shows itself and is owned by the platform from then on; no pointer is kept.
	new MorvaxWindow();
}

MorvaxApp::~MorvaxApp() {}
