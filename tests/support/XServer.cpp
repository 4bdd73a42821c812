// XServer: a private Xvfb for one test or benchmark, and the few things a window manager would
// otherwise do or tell (where a window is, what it shows, asking it to close).
#include "XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

namespace {

// The game's windows come and go under the tests' feet; a request about a window that has
// just gone must not end the test process, as Xlib's default handler would.
int IgnoreXError(Display*, XErrorEvent*)
{
	return 0;
}

}  // namespace

// Xvfb gets the write end of a pipe as its -displayfd and writes its number there once it accepts
// clients, so one connection attempt is enough. A failure sets fError and leaves fDisplay null,
// which is what IsReady() tests; fServer may hold a child even then, and the destructor ends it.
XServer::XServer(
	const std::string& logPath, const std::string& screen, const std::vector<std::string>& extra)
{
	int fds[2];
	// Close-on-exec keeps both ends out of other programs this process starts; keepFd names the
	// one end Xvfb is to have.
	if (pipe2(fds, O_CLOEXEC) != 0) {
		fError = "pipe failed";
		return;
	}
	ChildProcess::Options options;
	// -displayfd lets the server take the first free number itself, which is what makes
	// several servers side by side (ctest -j) safe.
	options.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
		"-nolisten", "tcp", "-noreset"};
	options.argv.insert(options.argv.end(), extra.begin(), extra.end());
	options.keepFd = fds[1];
	options.stderrPath = logPath;
	fServer = std::make_unique<ChildProcess>(options);
	// While this copy of the write end stayed open, the pipe could not reach its end if Xvfb died
	// without writing.
	close(fds[1]);
	if (!fServer->IsStarted()) {
		close(fds[0]);
		fError = "Xvfb could not be started";
		return;
	}

	std::string number;
	// The newline marks the number as complete: a lone "1" might be the start of "12".
	ChildProcess::ReadPipe(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(20),
		&number, [](const std::string& text) { return text.find('\n') != std::string::npos; });
	close(fds[0]);
	if (number.find('\n') == std::string::npos) {
		fError = "Xvfb gave no display number (see " + logPath + ")";
		return;
	}
	// "12\n" becomes ":12".
	fName = ":" + number.substr(0, number.find('\n'));

	// Xlib keeps one error handler for the whole process, not one per display. With errors
	// ignored, the methods below learn of a vanished window from the calls' return values.
	XSetErrorHandler(IgnoreXError);
	fDisplay = XOpenDisplay(fName.c_str());
	if (fDisplay == nullptr)
		fError = "cannot connect to Xvfb at " + fName;
}

XServer::~XServer()
{
	// The connection is closed while the server still runs, because Xlib ends the process by
	// default when a server disappears under it.
	if (fDisplay != nullptr)
		XCloseDisplay(fDisplay);
	if (fServer != nullptr) {
		// SIGTERM gives Xvfb the chance to remove its lock file and socket; SIGKILL follows only
		// if it has not ended in the time allowed.
		fServer->Kill(SIGTERM);
		if (!fServer->Wait(5000))
			fServer->Kill(SIGKILL);
	}
}

int XServer::Width() const
{
	return fDisplay != nullptr ? DisplayWidth(fDisplay, DefaultScreen(fDisplay)) : 0;
}

int XServer::Height() const
{
	return fDisplay != nullptr ? DisplayHeight(fDisplay, DefaultScreen(fDisplay)) : 0;
}

// This and the methods below use fDisplay untested, so they need IsReady() to be true.
std::optional<XServer::Geometry> XServer::ViewableGeometry(unsigned long window)
{
	XWindowAttributes attributes;
	// IsViewable also demands that every ancestor is mapped, so a mapped window in an unmapped
	// frame does not count.
	if (XGetWindowAttributes(fDisplay, window, &attributes) == 0
		|| attributes.map_state != IsViewable)
		return std::nullopt;
	int x = 0;
	int y = 0;
	Window child;
	// The attributes give a position relative to the parent, hence the translation: a borderless
	// client at (4, 20) in a borderless frame at (100, 50) gives (104, 70).
	if (!XTranslateCoordinates(fDisplay, window, DefaultRootWindow(fDisplay), 0, 0, &x, &y, &child))
		return std::nullopt;
	return Geometry{x, y, attributes.width, attributes.height};
}

std::vector<unsigned long> XServer::ViewableWindows()
{
	std::vector<unsigned long> result;
	Window root;
	Window parent;
	Window* children = nullptr;
	unsigned int count = 0;
	// The children come in stacking order, bottom first, so the last one in the result is the
	// frontmost.
	if (XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &count) == 0)
		return result;
	for (unsigned int i = 0; i < count; i++) {
		XWindowAttributes attributes;
		// A child may have gone since the query, and InputOnly windows are left out because they
		// show nothing.
		if (XGetWindowAttributes(fDisplay, children[i], &attributes) != 0
			&& attributes.map_state == IsViewable && attributes.c_class == InputOutput)
			result.push_back(children[i]);
	}
	if (children != nullptr)
		XFree(children);
	return result;
}

bool XServer::Capture(int x, int y, int width, int height, std::vector<uint32_t>* pixels)
{
	// The rectangle must lie wholly on the screen; otherwise the server refuses it, the image is
	// null and pixels keeps its old content.
	XImage* image = XGetImage(fDisplay, DefaultRootWindow(fDisplay), x, y, unsigned(width),
		unsigned(height), AllPlanes, ZPixmap);
	if (image == nullptr)
		return false;
	pixels->resize(size_t(width) * size_t(height));
	for (int row = 0; row < height; row++) {
		for (int column = 0; column < width; column++) {
			unsigned long value = XGetPixel(image, column, row);
			// The shifts fit a screen with eight bits a channel and red on top, as at depth 24:
			// 0x336699 splits into 0x33, 0x66 and 0x99.
			uint32_t red = uint32_t((value & image->red_mask) >> 16) & 0xff;
			uint32_t green = uint32_t((value & image->green_mask) >> 8) & 0xff;
			uint32_t blue = uint32_t(value & image->blue_mask) & 0xff;
			(*pixels)[size_t(row) * size_t(width) + size_t(column)] =
				(red << 16) | (green << 8) | blue;
		}
	}
	XDestroyImage(image);
	return true;
}

std::string XServer::WindowType(unsigned long window)
{
	Atom type = XInternAtom(fDisplay, "_NET_WM_WINDOW_TYPE", False);
	Atom actual = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long left = 0;
	unsigned char* data = nullptr;
	std::string name;
	// The length of 1 fetches just the first atom, so a window that lists several types is
	// reported by the first.
	if (XGetWindowProperty(
			fDisplay, window, type, 0, 1, False, XA_ATOM, &actual, &format, &count, &left, &data)
			== Success
		&& data != nullptr) {
		if (actual == XA_ATOM && format == 32 && count == 1) {
			// Format 32 items arrive as longs, the size of an Atom, which is why the data can be
			// read as one.
			char* atomName = XGetAtomName(fDisplay, *reinterpret_cast<Atom*>(data));
			if (atomName != nullptr) {
				name = atomName;
				XFree(atomName);
			}
		}
		XFree(data);
	}
	return name;
}

// Searches depth first, the window itself before its children, and stops at the first match.
unsigned long XServer::ClientWindow(unsigned long window)
{
	Atom state = XInternAtom(fDisplay, "WM_STATE", False);
	Atom actual = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long left = 0;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(fDisplay, window, state, 0, 0, False, AnyPropertyType, &actual, &format,
			&count, &left, &data)
			== Success
		&& data != nullptr)
		XFree(data);
	// The read asks for zero bytes because only the type matters: it is None exactly when the
	// window has no such property or the request failed.
	if (actual != None)
		return window;
	Window root = 0;
	Window parent = 0;
	Window* children = nullptr;
	unsigned int number = 0;
	unsigned long found = 0;
	if (XQueryTree(fDisplay, window, &root, &parent, &children, &number) == 0)
		return 0;
	for (unsigned int i = 0; i < number && found == 0; i++)
		found = ClientWindow(children[i]);
	if (children != nullptr)
		XFree(children);
	return found;
}

unsigned long XServer::KeyboardFocus()
{
	Window focus = 0;
	int revert = 0;
	// Besides a window, the server may answer None (0) or PointerRoot (1).
	XGetInputFocus(fDisplay, &focus, &revert);
	return focus;
}

bool XServer::HasWindowManager()
{
	Atom check = XInternAtom(fDisplay, "_NET_SUPPORTING_WM_CHECK", False);
	Atom actual = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long left = 0;
	unsigned char* data = nullptr;
	// A property of another type than XA_WINDOW comes back with no items, so the count rejects it.
	bool found = XGetWindowProperty(fDisplay, DefaultRootWindow(fDisplay), check, 0, 1, False,
					 XA_WINDOW, &actual, &format, &count, &left, &data)
			== Success
		&& data != nullptr && count == 1;
	if (data != nullptr)
		XFree(data);
	return found;
}

std::vector<std::pair<int, int>> XServer::IconSizes(unsigned long window)
{
	Atom icon = XInternAtom(fDisplay, "_NET_WM_ICON", False);
	Atom actual = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long left = 0;
	unsigned char* data = nullptr;
	std::vector<std::pair<int, int>> sizes;
	// The limit is in 32-bit units, so up to 4 MiB of icons are read.
	if (XGetWindowProperty(fDisplay, window, icon, 0, 1L << 20, False, XA_CARDINAL, &actual,
			&format, &count, &left, &data)
			!= Success
		|| data == nullptr)
		return sizes;
	// Xlib hands 32-bit items over as longs: each icon's width, height, then its pixels.
	const long* items = reinterpret_cast<const long*>(data);
	unsigned long at = 0;
	while (format == 32 && at + 2 <= count) {
		long width = items[at];
		long height = items[at + 1];
		// An icon cut short by the limit ends the list. A 16x16 icon takes 2 + 256 items, so the
		// next one starts at 258.
		if (width <= 0 || height <= 0 || at + 2 + size_t(width * height) > count)
			break;
		sizes.emplace_back(int(width), int(height));
		at += 2 + size_t(width * height);
	}
	XFree(data);
	return sizes;
}

unsigned long XServer::TransientFor(unsigned long window)
{
	Window owner = 0;
	if (XGetTransientForHint(fDisplay, window, &owner) == 0)
		return 0;
	return owner;
}

unsigned long XServer::OpenOtherWindow(int x, int y, int width, int height)
{
	Window window = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), x, y,
		unsigned(width), unsigned(height), 0, 0, 0x336699);
	if (window == 0)
		return 0;
	XMapWindow(fDisplay, window);
	XSync(fDisplay, False);
	// A window manager may take over the mapping and do it later, so XSync alone is not enough;
	// this polls for up to about two seconds.
	for (int tries = 0; tries < 200 && !ViewableGeometry(window); tries++)
		usleep(10000);
	return ViewableGeometry(window) ? window : 0;
}

bool XServer::RequestClose(unsigned long window)
{
	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(fDisplay, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	// With an empty event mask the event goes to the client that created the window, whatever
	// events it selected.
	Status sent = XSendEvent(fDisplay, window, False, NoEventMask, &event);
	XSync(fDisplay, False);
	// True means that the message was sent, not that the program has closed anything.
	return sent != 0;
}
