// main: runs the game's application object until the player quits.
#include "MorvaxApp.h"

int
main()
{
	MorvaxApp app;
	app.Run();
	return 0;
}
