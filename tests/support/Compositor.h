// Compositor: a private headless sway for one test or benchmark (no Xwayland, its one output
// at scale 2), run as the user nobody when the test runs as root, since sway refuses root;
// screenshots through grim, keys through wtype (or, quicker, a virtual keyboard of the
// harness's own), and a pointer through wayvnc's virtual one, driven over its socket with RFB.
#ifndef MORVAX_TESTS_COMPOSITOR_H
#define MORVAX_TESTS_COMPOSITOR_H

#include "ChildProcess.h"
#include "TempFolder.h"
#include "VirtualKeyboard.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Compositor {
public:
	// The output: 960 x 540 in the compositor's units, twice that in pixels.
	static constexpr int kScale = 2;
	static constexpr int kWidth = 960;
	static constexpr int kHeight = 540;

	// Starts sway and waits for its socket; check Error() afterwards.
	Compositor();
	~Compositor();

	const std::string& Error() const { return fError; }
	// The folder the compositor's user may write to (its XDG_RUNTIME_DIR's parent).
	const std::string& Folder() const { return fFolder.Path(); }
	const std::string& SocketName() const { return fSocket; }
	const std::string& RuntimeDir() const { return fRuntime; }

	// A program in the session, as the compositor's user, with WAYLAND_DISPLAY and
	// XDG_RUNTIME_DIR set and no way to an X server.
	ChildProcess::Options Session(const std::vector<std::string>& argv) const;
	ChildProcess::Result Run(const std::vector<std::string>& argv, int timeoutMs = 10000) const;
	// Gives the folder (and what is in it) to the compositor's user.
	bool GiveAway(const std::string& path) const;

	// A toplevel as sway lays it out: its window geometry (the content, and decorations the
	// client draws itself) in the compositor's units.
	struct Window {
		std::string type;  // "floating_con" or "con"
		std::string border;  // "normal" (the compositor's title bar), "csd" (the client's), ...
		int x = 0;
		int y = 0;
		int width = 0;
		int height = 0;
		int pid = 0;
		bool focused = false;  // it has the keyboard, on the workspace shown
	};
	// The toplevel with that app id, if one is mapped.
	std::optional<Window> Find(const std::string& appId) const;

	// The output's pixels of an area given in the compositor's units: 0xRRGGBB rows. At the
	// output's scale, which a test may have changed.
	bool Capture(int x, int y, int width, int height, std::vector<uint32_t>* pixels,
		int scale = kScale) const;

	// wtype's arguments, e.g. {"-M", "ctrl", "p", "-m", "ctrl"} or {"-k", "Left"}.
	bool Type(const std::vector<std::string>& args) const;

	// The virtual pointer, in the compositor's units.
	bool MovePointer(int x, int y);
	bool Click(int x, int y);
	// A key of the harness's own virtual keyboard, by its X key symbol, sent straight to the
	// compositor: quicker than a run of wtype, for benchmarks.
	bool Key(uint32_t keysym, bool down);

	// Ends the compositor at once, as a crash would.
	void Kill();

private:
	bool _StartVnc();
	bool _ConnectPointer();
	bool _SendPointer(int mask, int x, int y);

	TempFolder fFolder{"morvax-sway"};
	std::string fRuntime;
	std::string fSocket;
	std::string fIpc;
	bool fAsNobody = false;
	std::unique_ptr<ChildProcess> fSway;
	std::unique_ptr<ChildProcess> fVnc;
	std::unique_ptr<VirtualKeyboard> fKeyboard;
	std::string fVncSocket;
	int fVncFd = -1;
	std::string fError;
};

#endif
