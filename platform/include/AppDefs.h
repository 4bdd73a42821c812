// Message codes that the kit itself sends and understands.
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include <SupportDefs.h>

enum {
	B_QUIT_REQUESTED = '_QRQ',
	B_PULSE = '_PUL',
	B_READY_TO_RUN = '_RTR',
	B_ARGV_RECEIVED = '_ARG',
	B_REFS_RECEIVED = '_RRC',
	B_ABOUT_REQUESTED = '_ABR',
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_MOVED = '_MMV',
	B_WINDOW_ACTIVATED = '_ACT',
	B_MINIMIZE = '_WMZ',
	B_SILENT_RELAUNCH = 'AREL'
};

#endif
