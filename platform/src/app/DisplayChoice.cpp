// Which display the application opens: a test's installed one, else SDL.
#include "app/DisplayChoice.h"

#include "sdl/SdlDisplay.h"

#include <mutex>

namespace kit {

namespace {

std::mutex sInstalledLock;
std::shared_ptr<Display> sInstalled;

}  // namespace


std::shared_ptr<Display>
OpenDisplay(std::string* error)
{
	{
		std::lock_guard<std::mutex> lock(sInstalledLock);
		if (sInstalled)
			return sInstalled;
	}
	return CreateSdlDisplay(error);
}


void
InstallDisplay(std::shared_ptr<Display> display)
{
	std::lock_guard<std::mutex> lock(sInstalledLock);
	sInstalled = std::move(display);
}

}  // namespace kit
