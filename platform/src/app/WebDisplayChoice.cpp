// Which display the application opens on the web: a test's installed one, else the page's.
#include "app/DisplayChoice.h"

#include "web/WebDisplay.h"

#include <mutex>

namespace kit {

namespace {

std::mutex sInstalledLock;
std::shared_ptr<Display> sInstalled;

}  // namespace

std::shared_ptr<Display> OpenDisplay(std::string*)
{
	std::lock_guard<std::mutex> lock(sInstalledLock);
	if (sInstalled)
		return sInstalled;
	// The page's canvas; the page made it before starting the program.
	return std::make_shared<WebDisplay>("morvax");
}

void InstallDisplay(std::shared_ptr<Display> display)
{
	std::lock_guard<std::mutex> lock(sInstalledLock);
	sInstalled = std::move(display);
}

}  // namespace kit
