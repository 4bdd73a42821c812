// A bound on the input an X11 connection queues: Xlib's converters from the wire, wrapped.
#include "sdl/SdlX11Input.h"

#include <bitset>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
// The converters' interface; it defines min and max as macros, so it comes last.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace kit {

namespace {

// Xlib calls its converters with no argument of ours, so what they need lives here. SDL opens
// one X connection at a time; a new one replaces the old.
struct X11Bound {
	Display* display = nullptr;
	std::bitset<256> modifiers;  // keycodes of Shift, Control, Alt and the like
	Bool (*wireToEvent[LASTEvent])(Display*, XEvent*, xEvent*) = {};
	int inputExtension = -1;  // the X input extension: raw and extended pointer events
	Bool (*wireToCookie)(Display*, XGenericEventCookie*, xEvent*) = nullptr;
};

X11Bound sBound;

// What waits for SDL: the connection's queue and SDL's own, which drops whatever arrives
// when it is full, the key that ends a flood (Ctrl+Q) as readily as the flood.
int Queued(Display* display)
{
	int waiting = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
	return QLength(display) + (waiting > 0 ? waiting : 0);
}

bool Droppable(const XEvent& event, int queued)
{
	switch (event.type) {
		case MotionNotify: return queued >= kMaxQueuedX11Events;
		case KeyPress:
		case KeyRelease:
			if (sBound.modifiers.test(event.xkey.keycode & 0xff))
				return false;
			if ((event.xkey.state & (ControlMask | Mod1Mask)) != 0)
				return queued >= 4 * kMaxQueuedX11Events;
			return queued >= kMaxQueuedX11Events;
		default: return false;
	}
}

// Runs inside Xlib with the connection locked, for each event read from the server: false
// leaves the event out of the queue.
Bool BoundedWireToEvent(Display* display, XEvent* event, xEvent* wire)
{
	int type = wire->u.u.type & 0x7f;
	if (type >= LASTEvent || sBound.wireToEvent[type] == nullptr)
		return False;
	if (!sBound.wireToEvent[type](display, event, wire))
		return False;
	if (display == sBound.display && Droppable(*event, Queued(display)))
		return False;
	return True;
}

// Xlib queues every event of the input extension whatever its converter says (SDL asks for
// raw pointer motion on the whole screen, and looks each one's data up in a list of them
// all), so one beyond the bound is converted, its data freed, and queued as an empty event
// of no window.
Bool BoundedWireToCookie(Display* display, XGenericEventCookie* cookie, xEvent* wire)
{
	if (sBound.wireToCookie == nullptr || !sBound.wireToCookie(display, cookie, wire))
		return False;
	if (display != sBound.display || Queued(display) < kMaxQueuedX11Events)
		return True;
	unsigned long serial = cookie->serial;
	free(cookie->data);
	XEvent* event = reinterpret_cast<XEvent*>(cookie);
	std::memset(event, 0, sizeof(*event));
	event->xnoexpose.type = NoExpose;
	event->xnoexpose.serial = serial;
	event->xnoexpose.display = display;
	event->xnoexpose.drawable = None;
	return True;
}

}  // namespace

void BoundX11InputQueue(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	Display* display = info.info.x11.display;
	if (display == nullptr || display == sBound.display)
		return;

	X11Bound bound;
	bound.display = display;
	if (XModifierKeymap* map = XGetModifierMapping(display)) {
		for (int i = 0; i < 8 * map->max_keypermod; i++) {
			if (map->modifiermap[i] != 0)
				bound.modifiers.set(map->modifiermap[i]);
		}
		XFreeModifiermap(map);
	}
	// Each converter is asked for the one it replaces, which it then calls first.
	std::memcpy(bound.wireToEvent, sBound.wireToEvent, sizeof(bound.wireToEvent));
	sBound = bound;
	for (int type : {KeyPress, KeyRelease, MotionNotify})
		sBound.wireToEvent[type] = XESetWireToEvent(display, type, BoundedWireToEvent);
	int event = 0;
	int error = 0;
	if (XQueryExtension(display, "XInputExtension", &sBound.inputExtension, &event, &error)) {
		sBound.wireToCookie =
			XESetWireToEventCookie(display, sBound.inputExtension, BoundedWireToCookie);
	}
}

}  // namespace kit
