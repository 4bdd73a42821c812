// A bound on the input an X11 connection queues while SDL is behind.
//
// SDL reads every event the X server has sent before it hands any on, and for each key
// release it looks through the whole queue for a matching press (its test for a held key
// repeating). A flood of input therefore grows the queue, and the cost of each event with
// it, without end. Once the connection's queue holds kMaxQueuedX11Events events, further pointer
// motions and keys are dropped as they are read, before they are queued; modifier keys are
// always kept, so that no Shift or Control seems held, and keys pressed with Control or Alt
// (shortcuts, Ctrl+Q among them) are kept up to four times as far. SDL's own queue counts
// too: when it is full it drops what comes, the key that ends a flood as readily as the
// flood.
#ifndef KIT_SDL_SDL_X11_INPUT_H
#define KIT_SDL_SDL_X11_INPUT_H

struct SDL_Window;

namespace kit {

constexpr int kMaxQueuedX11Events = 256;

// Installs the bound on the X connection the window belongs to; does nothing for another
// video driver, or once installed on that connection.
void BoundX11InputQueue(SDL_Window* window);

}  // namespace kit

#endif
