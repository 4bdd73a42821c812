// Which display the application opens: a test's installed one, else the kit's own Wayland
// display where WAYLAND_DISPLAY names one that opens, else SDL's X11, each given a bounded time
// to answer.
#include "app/DisplayChoice.h"

#include "sdl/SdlDisplay.h"
#include "support/EchoText.h"
#include "wayland/WaylandDisplay.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace kit {

namespace {

std::mutex sInstalledLock;
std::shared_ptr<Display> sInstalled;

// A display that accepts the connection and never answers would hold the start forever.
constexpr int kDisplayOpenSeconds = 10;

// Ends the process with one line on stderr unless the display opened in time. Opening can
// only be given up by ending the process: the connection blocks inside the windowing library.
class OpenWatch {
public:
	OpenWatch() : fThread([this] { _Watch(); }) {}

	~OpenWatch()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fDone = true;
		}
		fChanged.notify_all();
		fThread.join();
	}

private:
	void _Watch()
	{
		std::unique_lock<std::mutex> lock(fLock);
		if (fChanged.wait_for(
				lock, std::chrono::seconds(kDisplayOpenSeconds), [this] { return fDone; }))
			return;
		const char* name = getenv("DISPLAY");
		if (name == NULL)
			name = getenv("WAYLAND_DISPLAY");
		std::string shown = name != NULL ? EchoText(name) + " " : std::string();
		fprintf(stderr,
			"%s: cannot open a window: the display %sdid not answer within %d seconds\n",
			program_invocation_short_name, shown.c_str(), kDisplayOpenSeconds);
		_exit(1);
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	bool fDone = false;
	std::thread fThread;
};

}  // namespace

std::shared_ptr<Display> OpenDisplay(std::string* error)
{
	{
		std::lock_guard<std::mutex> lock(sInstalledLock);
		if (sInstalled)
			return sInstalled;
	}
	OpenWatch watch;
	std::string wayland;
	if (WantsWayland(
			getenv("SDL_VIDEODRIVER"), getenv("WAYLAND_DISPLAY"), getenv("WAYLAND_SOCKET"))) {
		if (std::shared_ptr<Display> display = CreateWaylandDisplay(&wayland))
			return display;
		// Forced: SDL's own Wayland window would fail the same way, or take GL with it.
		if (getenv("SDL_VIDEODRIVER") != NULL
			&& strcmp(getenv("SDL_VIDEODRIVER"), "wayland") == 0) {
			if (error != NULL)
				*error = wayland;
			return nullptr;
		}
	}
	std::string x11;
	std::shared_ptr<Display> display = CreateSdlDisplay(&x11);
	if (!display && error != NULL)
		*error = wayland.empty() ? x11 : wayland + "; " + x11;
	return display;
}

bool WantsWayland(const char* videoDriver, const char* waylandDisplay, const char* waylandSocket)
{
	if (videoDriver != NULL && videoDriver[0] != '\0') {
		// "wayland" or a list that starts with it; "x11" and the rest go to SDL.
		return strncmp(videoDriver, "wayland", 7) == 0
			&& (videoDriver[7] == '\0' || videoDriver[7] == ',');
	}
	return (waylandDisplay != NULL && waylandDisplay[0] != '\0')
		|| (waylandSocket != NULL && waylandSocket[0] != '\0');
}

void InstallDisplay(std::shared_ptr<Display> display)
{
	std::lock_guard<std::mutex> lock(sInstalledLock);
	sInstalled = std::move(display);
}

}  // namespace kit
