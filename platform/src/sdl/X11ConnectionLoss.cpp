// The kit's handler for a lost X connection.
#include "sdl/X11ConnectionLoss.h"

#include "support/EchoText.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace kit {

namespace {

// Xlib calls this once it can no longer talk to the server; it must not return. Other
// threads may be drawing, so the process ends at once, without running exit handlers.
int OnLostConnection(Display* display)
{
	const char* name = display != nullptr ? XDisplayString(display) : nullptr;
	std::string shown = name != nullptr ? EchoText(name) + " " : std::string();
	fprintf(stderr, "%s: the connection to the display %swas lost\n", program_invocation_short_name,
		shown.c_str());
	_exit(1);
}

}  // namespace

void ReportLostX11Connection()
{
	XSetIOErrorHandler(OnLostConnection);
}

}  // namespace kit
