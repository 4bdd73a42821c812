// Which display the application opens: a test's installed one, else SDL, given a bounded time
// to answer.
#include "app/DisplayChoice.h"

#include "sdl/SdlDisplay.h"
#include "support/EchoText.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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
	return CreateSdlDisplay(error);
}

void InstallDisplay(std::shared_ptr<Display> display)
{
	std::lock_guard<std::mutex> lock(sInstalledLock);
	sInstalled = std::move(display);
}

}  // namespace kit
