// The end of a program whose X server went away (killed, or the session ended): one line of
// its own on standard error, as its other fatal errors have, instead of Xlib's.
#ifndef KIT_SDL_X11_CONNECTION_LOSS_H
#define KIT_SDL_X11_CONNECTION_LOSS_H

namespace kit {

// Puts the kit's handler in Xlib's place for a lost connection: it says which display was
// lost and ends the process with status 1, as Xlib's own handler would.
void ReportLostX11Connection();

}  // namespace kit

#endif
