// MorvaxApp: the application object; it opens the game's one window and keeps nothing of its own.
#ifndef MORVAX_APP_H
#define MORVAX_APP_H

#include <Application.h>

class MorvaxApp : public BApplication {
public:
	MorvaxApp();
	virtual ~MorvaxApp();
};

#endif
