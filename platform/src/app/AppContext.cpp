// The application's context: opened by BApplication's constructor, closed by its destructor.
#include "app/AppContext.h"

#include "app/DisplayChoice.h"
#include "app/LooperQueue.h"
#include "app/SingleLaunch.h"
#include "display/Display.h"
#include "render/FontEngine.h"

#include <Application.h>
#include <Message.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace kit {

AppContext::AppContext(
	BApplication* app, LooperQueue& queue, LaunchInfo launch, std::unique_ptr<SingleLaunch> claim)
	: fApp(app), fQueue(queue), fLaunch(std::move(launch)), fClaim(std::move(claim))
{
	std::string error;
	fDisplay = OpenDisplay(&error);
	if (!fDisplay) {
		fprintf(stderr, "%s: cannot open a window: %s\n", ProgramName(), error.c_str());
		exit(1);
	}
	// The fonts (fontconfig reading its whole configuration, a face loaded) open while the
	// program makes its first window, which needs them only to draw. Not before the display:
	// opening SDL may fork (its D-Bus start-up runs dbus-launch), and a child forked while
	// another thread held a lock of the C library's hangs before it can exec.
	// The page has one thread: there they open here and now.
#ifdef __EMSCRIPTEN__
	fFonts = FontEngine::Open(&fFontsError);
#else
	fFontsOpening = kit::Thread([this] { fFonts = FontEngine::Open(&fFontsError); });
#endif
}

AppContext::~AppContext()
{
	// Never asked for: still joined, by the same once as Fonts().
	std::call_once(fFontsOpened, [this] {
		if (fFontsOpening.joinable())
			fFontsOpening.join();
	});
	ReleaseLaunchClaim();
}

FontEngine& AppContext::Fonts() const
{
	std::call_once(fFontsOpened, [this] {
		if (fFontsOpening.joinable())
			fFontsOpening.join();
		if (!fFonts) {
			fprintf(stderr, "%s: no usable font: %s\n", ProgramName(), fFontsError.c_str());
			// Other threads are running by now: no destructors under their feet.
			_exit(1);
		}
	});
	return *fFonts;
}

int32 AppContext::ScaleForWindow(int32 left, int32 top, int32 width, int32 height)
{
	std::lock_guard<std::mutex> lock(fScaleLock);
	if (fScale == 0) {
		ScaleRequest request;
		request.morvaxScale = getenv("MORVAX_SCALE");
		request.gdkScale = getenv("GDK_SCALE");
		request.desktop = fDisplay->Desktop(left, top);
		request.width = width;
		request.height = height;
		fScale = ChooseScale(request);
	}
	return fScale;
}

AppContext* AppContext::Current()
{
	return be_app != NULL ? be_app->fContext : NULL;
}

void AppContext::RetireWindow(RegisteredWindow* window, kit::Thread thread)
{
	BWindow* gone = window->Window();
	if (fWindows.Remove(window, std::move(thread))) {
		BMessage message(kMsgWindowGone);
		message.AddPointer("window", gone);
		fApp->PostMessage(&message);
	}
}

void AppContext::JoinFinishedThreads()
{
	for (kit::Thread& thread : fWindows.TakeFinished()) {
		if (thread.joinable())
			thread.join();
	}
}

void AppContext::ReleaseLaunchClaim()
{
	// Its thread may be inside the relaunch hook, which only posts to the application.
	fClaim.reset();
}

bool AppContext::IsIdle() const
{
	if (!fLoopRunning)
		return true;
	if (fHandling)
		return false;
	std::lock_guard<RankedMutex> lock(fQueue.Mutex());
	return fQueue.EmptyLocked();
}

const char* ProgramName()
{
	return program_invocation_short_name;
}

FontEngine& AppFonts()
{
	AppContext* context = AppContext::Current();
	if (context == NULL) {
		fprintf(stderr, "%s: text drawn or measured without an application\n", ProgramName());
		abort();
	}
	return context->Fonts();
}

}  // namespace kit
