// XServer: a private Xvfb for one test or benchmark, and the few things a window manager would
// otherwise do or tell (where a window is, what it shows, asking it to close).
#ifndef MORVAX_TESTS_X_SERVER_H
#define MORVAX_TESTS_X_SERVER_H

#include "ChildProcess.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

class XServer {
public:
	// Starts Xvfb on a free display number of its own choosing, its screen as in Xvfb's
	// -screen option, with further options of Xvfb's if given; see IsReady(). What the server
	// says goes to logPath (empty: nowhere).
	explicit XServer(const std::string& logPath, const std::string& screen = "1024x768x24",
		const std::vector<std::string>& options = {});
	~XServer();

	XServer(const XServer&) = delete;
	XServer& operator=(const XServer&) = delete;

	bool IsReady() const { return fDisplay != nullptr; }
	const std::string& Error() const { return fError; }
	// As in DISPLAY, e.g. ":3".
	const std::string& Name() const { return fName; }
	// The screen's size in pixels.
	int Width() const;
	int Height() const;

	struct Geometry {
		int x = 0;  // of the inside, on the screen
		int y = 0;
		int width = 0;
		int height = 0;
	};
	// Nothing once the window is gone or unmapped.
	std::optional<Geometry> ViewableGeometry(unsigned long window);
	// The top-level windows that are on the screen now.
	std::vector<unsigned long> ViewableWindows();

	// What the screen shows in that rectangle, 0xRRGGBB row by row, open menus and anything
	// else in front included.
	bool Capture(int x, int y, int width, int height, std::vector<uint32_t>* pixels);

	// The close box: WM_DELETE_WINDOW as a window manager sends it, which the client may
	// answer by closing; destroying the window would not ask the program at all.
	bool RequestClose(unsigned long window);

	// What the window tells a window manager it is: the name of its _NET_WM_WINDOW_TYPE
	// ("" with none), and the window it is transient for (0 with none).
	std::string WindowType(unsigned long window);
	unsigned long TransientFor(unsigned long window);
	// The program's own window in a top-level one (under a window manager, a frame around
	// it): the first that carries WM_STATE, 0 if none.
	unsigned long ClientWindow(unsigned long window);
	// The window that has the keyboard now.
	unsigned long KeyboardFocus();
	// Whether a window manager has said it runs (_NET_SUPPORTING_WM_CHECK on the root).
	bool HasWindowManager();
	// The width and height of each icon in the window's _NET_WM_ICON, in its order.
	std::vector<std::pair<int, int>> IconSizes(unsigned long window);

	// Maps a plain window of the test's own at (x, y) for the keyboard to be given to, as
	// another program's window would be; 0 if it could not.
	unsigned long OpenOtherWindow(int x, int y, int width, int height);

private:
	std::unique_ptr<ChildProcess> fServer;
	_XDisplay* fDisplay = nullptr;
	std::string fName;
	std::string fError;
};

#endif
