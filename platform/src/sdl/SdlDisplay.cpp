// The SDL2 display: real windows for people, their input, and the frames put on the screen.
//
// Supports: X11 and Wayland (any other video driver counts as no display); several windows
// with input routed to each; windows at the application's scale, their frames at the screen's
// own pixels, pointer positions brought back to the window pixel under them; frames through
// the window's own framebuffer without GL on X11 (shown by the window's thread itself where
// the server shares memory with the kit, sdl/X11Framebuffer), else through a renderer
// (accelerated, or SDL's software one), only the changed rectangles either way, and
// exposed windows repainted from the last frame; window icons (every size on X11); modal
// windows kept in front of the last plain window, as dialogs transient for it, centred on it,
// given the keyboard whenever that window gets it; a click that activates a window acts; the
// system's minimising and hiding told to the window; an idle loop that sleeps in
// SDL_WaitEvent; floods of input bounded: a turn of the loop hands on at most
// kEventsPerTurn events, and an X connection queues a bounded amount (sdl/SdlX11Input); a
// pointer leaving a window reported outside it, not on the edge SDL clamps it to.
// Not yet: resizable windows and zoom, B_NOT_CLOSABLE (the close box always shows), the mouse
// wheel and the fourth and fifth buttons, input methods that compose text without a key press
// of their own (their text arrives with the modifiers of the moment and no key code).
//
// Threads: every SDL call runs on the thread that constructed the display and runs its loop.
// Other threads post tasks to it and, where an answer is needed, wait for it. The one thing
// they do themselves is put a frame through the kit's own X connection.
#include "sdl/SdlDisplay.h"

#include "sdl/SdlGeometry.h"
#include "sdl/SdlKeys.h"
#include "sdl/SdlLink.h"
#include "sdl/SdlPresenter.h"
#include "sdl/SdlWindow.h"
#include "sdl/SdlX11Input.h"
#include "sdl/X11ConnectionLoss.h"
#include "sdl/X11Framebuffer.h"
#include "support/EchoText.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kit {

namespace {

// Display events handled in one turn of the loop.
const int kEventsPerTurn = 256;

bool IsWindowingDriver(const char* name)
{
	return name != nullptr && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

}  // namespace

SdlDisplay::NativeWindow::NativeWindow() = default;
SdlDisplay::NativeWindow::~NativeWindow() = default;
SdlDisplay::NativeWindow::NativeWindow(NativeWindow&&) noexcept = default;
SdlDisplay::NativeWindow& SdlDisplay::NativeWindow::operator=(NativeWindow&&) noexcept = default;

SdlDisplay::SdlDisplay(std::shared_ptr<SdlLink> link)
	: fLink(std::move(link)), fRepeats(SDL_NUM_SCANCODES, 0)
{}

bool SdlDisplay::Open(std::string* error)
{
	// The loop ignores SDL_QUIT: Ctrl+C in a terminal should end the program as usual, and the
	// last window closing is the kit's business.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	// A tile game has no business keeping the screen awake or turning the compositor off.
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
	SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
	// The click that brings a window forward acts as well, as it does in the other windows of
	// a Linux desktop; SDL would drop a click that comes right after the window got the focus.
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	if (!ReadPresentPath(std::getenv("MORVAX_PRESENT"), &fPath, error))
		return false;
	// The window surface is the window's own framebuffer, not a texture that SDL would draw
	// through a GL renderer; SDL reads this once, when it makes its first window surface.
	if (fPath != PresentPath::kRenderer)
		SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

	// SDL would quietly fall back to a console or an off-screen driver and then wait for input
	// that never comes, so only X11 and Wayland are tried.
	std::vector<std::string> drivers;
	const char* forced = std::getenv("SDL_VIDEODRIVER");
	if (forced != nullptr && forced[0] != '\0') {
		// A list such as "wayland,x11" is tried in its order.
		std::string list = forced;
		for (size_t start = 0; start <= list.size();) {
			size_t end = std::min(list.find(',', start), list.size());
			std::string name = list.substr(start, end - start);
			if (!IsWindowingDriver(name.c_str())) {
				*error = "no X11 or Wayland display (SDL_VIDEODRIVER is " + EchoText(list) + ")";
				return false;
			}
			drivers.push_back(name);
			start = end + 1;
		}
	} else {
		const char* x11 = std::getenv("DISPLAY");
		const char* wayland = std::getenv("WAYLAND_DISPLAY");
		if (x11 != nullptr && x11[0] != '\0')
			drivers.push_back("x11");
		if (wayland != nullptr && wayland[0] != '\0')
			drivers.push_back("wayland");
		if (drivers.empty()) {
			*error = "no X11 or Wayland display (DISPLAY is not set)";
			return false;
		}
	}

	std::string failures;
	bool opened = false;
	for (const std::string& driver : drivers) {
		SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
			if (IsWindowingDriver(SDL_GetCurrentVideoDriver())) {
				opened = true;
				break;
			}
			failures += std::string(failures.empty() ? "" : "; ") + "SDL chose the '"
				+ SDL_GetCurrentVideoDriver() + "' video driver";
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
			continue;
		}
		const char* name = std::getenv(driver == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY");
		std::string what = std::string("cannot reach the ") + (driver == "x11" ? "X11" : "Wayland")
			+ " display "
			+ (name != nullptr && name[0] != '\0'
					? EchoText(name)
					: std::string(
						driver == "x11" ? "(DISPLAY is not set)" : "(WAYLAND_DISPLAY is not set)"));
		failures += (failures.empty() ? "" : "; ") + what + " (" + SDL_GetError() + ")";
	}
	if (!opened) {
		*error = failures;
		SDL_Quit();
		return false;
	}

	fLink->eventType = SDL_RegisterEvents(1);
	if (fLink->eventType == uint32_t(-1)) {
		*error = "SDL has no user event left";
		SDL_Quit();
		return false;
	}
	fScreens.Read(SDL_GetCurrentVideoDriver());
	if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
		fLink->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
		ReportLostX11Connection();
	}
	// SDL turns text input on by itself on desktops; asked for anyway, since every printable
	// key reaches the kit through SDL_TEXTINPUT.
	SDL_StartTextInput();
	return true;
}

SdlDisplay::~SdlDisplay()
{
	{
		std::lock_guard<RankedMutex> guard(fLink->lock);
		fLink->sdlOpen = false;
		fLink->DetachLocked();
	}
	for (auto& [id, native] : fWindows) {
		native.state->Close(true);
		native.presenter.reset();
		SDL_DestroyWindow(native.window);
	}
	fWindows.clear();
	SDL_Quit();
}

std::unique_ptr<DisplayWindow> SdlDisplay::CreateWindow(const WindowSpec& spec, std::string* error)
{
	auto state = std::make_shared<SdlWindowState>();
	state->client = spec.client;
	state->width = spec.width * std::max(spec.scale, 1);
	state->height = spec.height * std::max(spec.scale, 1);

	uint32_t id = fLink->CreateNativeWindow(spec, state, error);
	if (id == 0)
		return nullptr;
	return std::make_unique<SdlWindow>(fLink, state, id);
}

uint32_t SdlDisplay::CreateNative(
	const WindowSpec& spec, std::shared_ptr<SdlWindowState> state, std::string* error)
{
	if (spec.width <= 0 || spec.height <= 0) {
		*error = "a window needs a width and a height";
		return 0;
	}

	// The screen that holds the asked-for position, else the first one.
	const int screen = fScreens.ScreenAt(spec.left, spec.top);
	SDL_Rect usable{0, 0, 0, 0};
	if (SDL_GetDisplayUsableBounds(screen, &usable) != 0)
		SDL_GetDisplayBounds(screen, &usable);
	ScreenRect area{usable.x, usable.y, usable.w, usable.h};
	auto owner = spec.modal ? fWindows.find(fOwnerID) : fWindows.end();
	const int32 scale = std::max(spec.scale, 1);
	// On Wayland SDL counts in the compositor's units, each the output's scale in pixels; a
	// window that asks for high resolution gets the output's own pixels.
	const bool wayland = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
	const int32 units = wayland && fScreens.outputScale > 1 ? fScreens.outputScale : 1;
	int32 width = (spec.width * scale + units - 1) / units;
	int32 height = (spec.height * scale + units - 1) / units;
	int x = SDL_WINDOWPOS_CENTERED_DISPLAY(screen);
	int y = SDL_WINDOWPOS_CENTERED_DISPLAY(screen);
	if (owner != fWindows.end()) {
		// An alert goes over the middle of the window it belongs to, wherever that window
		// ended up on the screen and at whatever scale.
		int ownerX = 0, ownerY = 0, ownerWidth = 0, ownerHeight = 0;
		SDL_GetWindowPosition(owner->second.window, &ownerX, &ownerY);
		SDL_GetWindowSize(owner->second.window, &ownerWidth, &ownerHeight);
		x = ownerX + (ownerWidth - width) / 2;
		y = ownerY + (ownerHeight - height) / 2;
		x = std::max(area.x, std::min(x, area.x + area.width - width));
		y = std::max(area.y, std::min(y, area.y + area.height - height));
	} else if (FitsAt(spec.left, spec.top, width, height, area)) {
		x = spec.left;
		y = spec.top;
	}

	// The window manager learns at creation that an alert is a dialog, so that it decorates
	// and places it as one. The hint is read whenever the window is made, and the renderer
	// may make it again for its own needs, so it stands until the renderer is there.
	if (spec.modal)
		SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
	SDL_Window* window = SDL_CreateWindow(spec.title.c_str(), x, y, width, height,
		SDL_WINDOW_HIDDEN | (wayland ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
	if (window == nullptr) {
		if (spec.modal)
			SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
		*error = std::string("cannot create a window: ") + SDL_GetError();
		return 0;
	}
	_LearnX11(window);
	std::unique_ptr<SdlPresenter> presenter =
		OpenPresenter(window, fPath, SDL_GetCurrentVideoDriver(), fX11Connection, error);
	if (spec.modal)
		SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
	if (presenter == nullptr) {
		SDL_DestroyWindow(window);
		return 0;
	}

	BoundX11InputQueue(window);
	uint32_t id = SDL_GetWindowID(window);
	if (spec.modal) {
		// Transient for its window: kept in front of it and minimised with it.
		if (owner != fWindows.end())
			SDL_SetWindowModalFor(window, owner->second.window);
	} else {
		fOwnerID = id;
	}
	NativeWindow& native = fWindows[id];
	native.window = window;
	native.presenter = std::move(presenter);
	native.state = std::move(state);
	native.scale = scale;
	native.modal = spec.modal;
	{
		std::lock_guard<std::mutex> guard(native.state->lock);
		_Bind(native);
	}
	return id;
}

// What the first X11 window tells of SDL's connection: the socket the loop may sleep on, and
// the server, under the name SDL reached it by, for the kit's own connection that puts frames.
// Where that connection cannot be had, SDL's window surface is used instead, so the reason is
// not needed.
void SdlDisplay::_LearnX11(SDL_Window* window)
{
	if (fX11Learned)
		return;
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
		return;
	fX11Learned = true;
	if (fLink->wakeFd >= 0)
		fXFd = ConnectionNumber(info.info.x11.display);
	if (fPath == PresentPath::kAuto || fPath == PresentPath::kSurface) {
		std::string reason;
		fX11Connection = X11Connection::Open(DisplayString(info.info.x11.display), &reason);
	}
}

void SdlDisplay::DestroyNative(uint32_t id)
{
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	bool modal = found->second.modal;
	{
		std::lock_guard<std::mutex> guard(found->second.state->lock);
		found->second.state->pixels = nullptr;
		found->second.state->shower = nullptr;
	}
	found->second.presenter.reset();
	SDL_DestroyWindow(found->second.window);
	fWindows.erase(found);
	if (fOwnerID == id)
		fOwnerID = 0;
	// Without a window manager nobody hands the keyboard back once an alert is gone, and
	// the window it blocked would get no keys until clicked.
	if (modal) {
		auto owner = fWindows.find(fOwnerID);
		if (owner != fWindows.end()) {
			SDL_RaiseWindow(owner->second.window);
			SDL_SetWindowInputFocus(owner->second.window);
		}
	}
	if (fTextWindow == id)
		fTextState = TextState::kNone;
}

void SdlDisplay::PresentNative(uint32_t id)
{
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	NativeWindow& native = found->second;
	SdlWindowState& state = *native.state;
	bool lost;
	// The copy to the screen is of the changed rectangles only, so it is done with the frame
	// held rather than with a copy of it.
	{
		std::lock_guard<std::mutex> guard(state.lock);
		if (state.lent) {
			// Drawn on again already: the return brings this damage and more.
			state.waiting = true;
			state.hasPending = false;
			return;
		}
		if (!state.hasPending && !state.waiting)
			return;
		state.waiting = false;
		lost = _Bind(native);
		native.changed = state.damage.Rects();
		state.damage.Clear();
		state.hasPending = false;
		if (state.pixels != nullptr)
			native.presenter->Show(native.changed);
		else
			native.presenter->Present(state.kept, native.changed);
		if (state.lastSerial > state.presentedSerial)
			state.presentedSerial = state.lastSerial;
	}
	// After the lock, so that the waiter it wakes does not at once wait for the lock; the
	// state lives on in the native window meanwhile.
	state.presentedCondition.notify_all();
	if (lost)
		_AskWholeFrame(native);
}

// The window's frame: the presenter's framebuffer where it has one, else one kept here. A
// frame made anew (white) is fresh for the window, which is told so when it had another.
bool SdlDisplay::_Bind(NativeWindow& native)
{
	SdlWindowState& state = *native.state;
	bool lost = false;
	size_t pitch = 0;
	IntRect bounds;
	uint32_t* pixels = native.presenter->Pixels(&pitch, &bounds, &lost);
	if (pixels == nullptr) {
		if (state.pixels != nullptr)
			lost = true;
		state.pixels = nullptr;
		state.shower = nullptr;
		if (state.kept.Width() == 0) {
			state.kept = Surface(state.width, state.height, 0xffffffff);
			state.damage.SetBounds(state.kept.Bounds());
			state.fresh = true;
		}
		return lost;
	}
	if (!state.kept.Bounds().IsEmpty()) {
		state.kept = Surface();
		lost = true;
	}
	if (lost || state.pixels != pixels || !(state.pixelBounds == bounds)) {
		state.frameWidth = 0;
		state.frameHeight = 0;
		state.damage.SetBounds(bounds);
		state.fresh = true;
	}
	state.pixels = pixels;
	state.pitch = pitch;
	state.pixelBounds = bounds;
	state.shower = native.presenter->ShowsFromAnyThread() ? native.presenter.get() : nullptr;
	return lost;
}

void SdlDisplay::_AskWholeFrame(NativeWindow& native)
{
	InputEvent event;
	event.kind = InputEvent::kFrameLost;
	std::shared_ptr<SdlWindowState> state = native.state;
	std::lock_guard<std::recursive_mutex> guard(state->inputLock);
	if (state->client != nullptr)
		state->client->HandleInput(event);
}

void SdlDisplay::_Repaint(NativeWindow& native)
{
	bool lost;
	{
		std::lock_guard<std::mutex> guard(native.state->lock);
		if (native.state->lent) {
			// Shown whole once the window gives its frame back.
			native.state->damage.AddAll();
			native.state->waiting = true;
			return;
		}
		lost = _Bind(native);
		// Before the first frame, the white a new window shows.
		if (native.state->pixels != nullptr)
			native.presenter->ShowAll();
		else
			native.presenter->Repaint(native.state->kept);
	}
	if (lost)
		_AskWholeFrame(native);
}

void SdlDisplay::ShowNative(uint32_t id, bool show)
{
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	found->second.shown = show;
	if (show) {
		SDL_ShowWindow(found->second.window);
		_Repaint(found->second);
		// An alert takes the keyboard from the window it blocks, window manager or not.
		if (found->second.modal) {
			SDL_RaiseWindow(found->second.window);
			SDL_SetWindowInputFocus(found->second.window);
		}
	} else {
		SDL_HideWindow(found->second.window);
	}
}

void SdlDisplay::_FocusAlertOver(uint32_t id)
{
	if (id != fOwnerID)
		return;
	// The newest alert shown, which is the one in front.
	NativeWindow* alert = nullptr;
	uint32_t newest = 0;
	for (auto& [alertID, native] : fWindows) {
		if (native.modal && native.shown && alertID > newest) {
			newest = alertID;
			alert = &native;
		}
	}
	if (alert == nullptr)
		return;
	SDL_RaiseWindow(alert->window);
	SDL_SetWindowInputFocus(alert->window);
}

void SdlDisplay::RaiseNative(uint32_t id)
{
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	// A minimised window is put back first: raising alone leaves it in the task bar.
	if ((SDL_GetWindowFlags(found->second.window) & SDL_WINDOW_MINIMIZED) != 0)
		SDL_RestoreWindow(found->second.window);
	SDL_RaiseWindow(found->second.window);
}

void SdlDisplay::MinimizeNative(uint32_t id, bool minimize)
{
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	if (minimize)
		SDL_MinimizeWindow(found->second.window);
	else
		SDL_RestoreWindow(found->second.window);
}

void SdlDisplay::SetIconsNative(uint32_t id, const std::vector<Surface>& icons)
{
	auto found = fWindows.find(id);
	if (found == fWindows.end() || icons.empty() || icons.front().Width() <= 0)
		return;
	const Surface& large = icons.front();
	// SDL only reads the pixels while it converts them, so they can stay const underneath.
	SDL_Surface* surface =
		SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(large.Data()), large.Width(),
			large.Height(), 32, int(large.Width() * sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
	if (surface == nullptr)
		return;
	SDL_SetWindowIcon(found->second.window, surface);
	SDL_FreeSurface(surface);
	// SDL offers X11 desktops one icon only; _NET_WM_ICON holds any number, each its width,
	// its height and its pixels, so the desktop can take the small one where it fits.
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (icons.size() < 2 || SDL_GetWindowWMInfo(found->second.window, &info) != SDL_TRUE
		|| info.subsystem != SDL_SYSWM_X11)
		return;
	// Xlib takes 32-bit properties as longs, whatever their size.
	std::vector<long> cardinals;
	for (const Surface& icon : icons) {
		cardinals.push_back(icon.Width());
		cardinals.push_back(icon.Height());
		for (int32_t y = 0; y < icon.Height(); y++) {
			const uint32_t* row = icon.Row(y);
			cardinals.insert(cardinals.end(), row, row + icon.Width());
		}
	}
	::Display* display = info.info.x11.display;
	Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
	XChangeProperty(display, info.info.x11.window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<const unsigned char*>(cardinals.data()), int(cardinals.size()));
	XFlush(display);
}

void SdlDisplay::Wake()
{
	fLink->PostWake();
}

void SdlDisplay::_WaitForNudge()
{
	// With no window SDL_WaitEvent has nothing to wake it through and polls every
	// millisecond instead; with none, the loop waits here for a nudge.
	RankedLock lock(fLink->lock);
	fLink->condition.wait(lock, [&] { return fLink->nudged; });
	if (fLink->wakeFd >= 0)
		_ClearNudgeLocked();
}

void SdlDisplay::_ClearNudgeLocked()
{
	fLink->nudged = false;
	uint64_t count = 0;
	ssize_t got = read(fLink->wakeFd, &count, sizeof(count));
	(void)got;
}

void SdlDisplay::_WaitForX11()
{
	// SDL_PumpEvents reads everything the connection holds, so once it has found nothing the
	// socket is the whole truth and poll() may sleep on it. What the server sends and a nudge
	// both wake it, without a wake-up travelling through the server.
	SDL_PumpEvents();
	SDL_Event event;
	// At most a turn's worth: the rest waits for the loop's next turn.
	int handled = 0;
	while (handled < kEventsPerTurn
		&& SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
		_Dispatch(event);
		handled++;
	}
	if (handled > 0)
		return;
	pollfd fds[2] = {{fXFd, POLLIN, 0}, {fLink->wakeFd, POLLIN, 0}};
	if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN) != 0) {
		std::lock_guard<RankedMutex> guard(fLink->lock);
		_ClearNudgeLocked();
	}
}

void SdlDisplay::Run(AppClient& app)
{
	fLink->RunTasks(*this);
	bool running = app.HandlePendingMessages();
	while (running) {
		SDL_Event event;
		if (fWindows.empty())
			_WaitForNudge();
		else if (fXFd >= 0)
			_WaitForX11();
		else if (SDL_WaitEvent(&event))
			_Dispatch(event);
		else
			_WaitForNudge();  // rather than spin on an error
		// What SDL_WaitEvent has read already; another pump would ask the server again for
		// nothing, and the next wait reads whatever came since. A flood of input waits for
		// the next turn: frames, tasks and the application's messages (a quit) get theirs
		// after this many events, however many are pending.
		for (int handled = 1; handled < kEventsPerTurn
			 && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
			 handled++)
			_Dispatch(event);
		running = fLink->FinishTurn(*this, app);
	}
	_EndLoop();
}

void SdlDisplay::_EndLoop()
{
	fLink->Close();
	// Whoever still waits for a frame to be shown would wait forever.
	for (auto& [id, native] : fWindows)
		native.state->Close();
}

void SdlDisplay::_Deliver(uint32_t id, InputEvent& event)
{
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	std::shared_ptr<SdlWindowState> state = found->second.state;
	event.when = RealClock::SteadyNow();
	std::lock_guard<std::recursive_mutex> guard(state->inputLock);
	if (state->client != nullptr)
		state->client->HandleInput(event);
}

void SdlDisplay::_Dispatch(const SDL_Event& event)
{
	if (event.type == fLink->eventType) {
		std::lock_guard<RankedMutex> guard(fLink->lock);
		fLink->nudged = false;
		return;
	}

	switch (event.type) {
		case SDL_WINDOWEVENT: _DispatchWindowEvent(event.window); break;

		case SDL_MOUSEMOTION: {
			auto found = fWindows.find(event.motion.windowID);
			if (found == fWindows.end())
				break;
			int32 x = event.motion.x;
			int32 y = event.motion.y;
			if (_LeavesNext(event.motion.windowID)) {
				int width = 0;
				int height = 0;
				SDL_GetWindowSize(found->second.window, &width, &height);
				PastTheEdge(&x, &y, width, height);
			}
			InputEvent input;
			input.kind = InputEvent::kMouseMoved;
			_ToWindowPixel(found->second, x, y, &input);
			input.buttons = fButtons;
			input.modifiers = TranslateModifiers(Uint16(SDL_GetModState()));
			_Deliver(event.motion.windowID, input);
			break;
		}

		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP: {
			uint32 button = TranslateButton(event.button.button);
			auto found = fWindows.find(event.button.windowID);
			if (button == 0 || found == fWindows.end())
				break;
			bool down = event.type == SDL_MOUSEBUTTONDOWN;
			if (down)
				fButtons |= button;
			else
				fButtons &= ~button;
			InputEvent input;
			input.kind = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
			_ToWindowPixel(found->second, event.button.x, event.button.y, &input);
			input.buttons = fButtons;
			input.clicks = down ? event.button.clicks : 0;
			input.modifiers = TranslateModifiers(Uint16(SDL_GetModState()));
			_Deliver(event.button.windowID, input);
			break;
		}

		case SDL_KEYDOWN:
		case SDL_KEYUP: _DispatchKey(event.key); break;

		case SDL_TEXTINPUT: _DispatchText(event.text); break;

		default: break;
	}
}

void SdlDisplay::_ToWindowPixel(
	const NativeWindow& native, int32 x, int32 y, InputEvent* event) const
{
	// Where SDL counts in larger units than pixels (a scaled Wayland output), to pixels first.
	int unitsWide = 0, unitsHigh = 0, pixelsWide = 0, pixelsHigh = 0;
	SDL_GetWindowSize(native.window, &unitsWide, &unitsHigh);
	SDL_GetWindowSizeInPixels(native.window, &pixelsWide, &pixelsHigh);
	if (unitsWide > 0 && pixelsWide > unitsWide && pixelsWide % unitsWide == 0) {
		x *= pixelsWide / unitsWide;
		y *= pixelsWide / unitsWide;
	}
	event->x = float(LogicalPixel(x, native.scale));
	event->y = float(LogicalPixel(y, native.scale));
}

DesktopFacts SdlDisplay::Desktop(int32 left, int32 top) const
{
	return fScreens.At(left, top);
}

bool SdlDisplay::_LeavesNext(uint32_t id)
{
	// SDL reports the pointer leaving as a motion to where it left, then the leave itself;
	// a wake-up pushed from another thread may come between them.
	SDL_Event next[4];
	int count = SDL_PeepEvents(next, 4, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
	for (int i = 0; i < count; i++) {
		if (next[i].type == fLink->eventType)
			continue;
		return next[i].type == SDL_WINDOWEVENT && next[i].window.event == SDL_WINDOWEVENT_LEAVE
			&& next[i].window.windowID == id;
	}
	return false;
}

void SdlDisplay::_DispatchWindowEvent(const SDL_WindowEvent& event)
{
	auto found = fWindows.find(event.windowID);
	if (found == fWindows.end())
		return;
	InputEvent input;
	auto deliverMinimized = [&](bool minimized) {
		input.kind = InputEvent::kMinimized;
		input.minimized = minimized;
		_Deliver(event.windowID, input);
	};
	switch (event.event) {
		case SDL_WINDOWEVENT_SHOWN:
		case SDL_WINDOWEVENT_EXPOSED:
			_Repaint(found->second);
			// Mapped again after the system had hidden it: back from being minimised.
			if (event.event == SDL_WINDOWEVENT_SHOWN && found->second.shown)
				deliverMinimized(false);
			break;
		case SDL_WINDOWEVENT_MINIMIZED: deliverMinimized(true); break;
		case SDL_WINDOWEVENT_RESTORED:
			_Repaint(found->second);
			deliverMinimized(false);
			break;
		case SDL_WINDOWEVENT_SIZE_CHANGED:
			found->second.presenter->Forget();
			_Repaint(found->second);
			break;
		case SDL_WINDOWEVENT_HIDDEN:
			// Hidden by the system rather than by the kit (a window manager that unmaps what
			// it minimises, or one that hides it some other way): as good as minimised.
			if (found->second.shown)
				deliverMinimized(true);
			break;
		case SDL_WINDOWEVENT_CLOSE:
			input.kind = InputEvent::kCloseRequested;
			_Deliver(event.windowID, input);
			break;
		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_FOCUS_LOST:
			// A button held while the focus moves away is released where we cannot see it.
			if (event.event == SDL_WINDOWEVENT_FOCUS_LOST)
				fButtons = 0;
			// An open alert is modal for its window: the keyboard given to that window (a click
			// on it, a window manager's choice) goes on to the alert, so that its keys work.
			if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED)
				_FocusAlertOver(event.windowID);
			input.kind = InputEvent::kActivated;
			input.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
			_Deliver(event.windowID, input);
			break;
		default: break;
	}
}

void SdlDisplay::_DispatchKey(const SDL_KeyboardEvent& event)
{
	SDL_Scancode scancode = event.keysym.scancode;
	InputEvent input;
	if (event.type == SDL_KEYUP) {
		if (scancode >= 0 && scancode < SDL_NUM_SCANCODES)
			fRepeats[scancode] = 0;
		TranslateKeyRelease(event.keysym.sym, event.keysym.mod, &input);
		input.kind = InputEvent::kKeyUp;
		_Deliver(event.windowID, input);
		return;
	}

	if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) {
		fRepeats[scancode] = event.repeat ? fRepeats[scancode] + 1 : 0;
		input.repeat = fRepeats[scancode];
	}
	input.kind = InputEvent::kKeyDown;
	switch (TranslateKey(event.keysym.sym, event.keysym.mod, &input)) {
		case KeyTranslation::kBytes:
			fTextState = TextState::kDropNext;
			_Deliver(event.windowID, input);
			break;
		case KeyTranslation::kAwaitText:
			fTextState = TextState::kAwaiting;
			fTextWindow = event.windowID;
			fTextKey = input;
			break;
		case KeyTranslation::kNothing: fTextState = TextState::kNone; break;
	}
}

void SdlDisplay::_DispatchText(const SDL_TextInputEvent& event)
{
	TextState state = fTextState;
	fTextState = TextState::kNone;
	if (state == TextState::kDropNext)
		return;

	InputEvent input;
	uint32_t window = event.windowID;
	if (state == TextState::kAwaiting) {
		input = fTextKey;
		window = fTextWindow;
	} else {
		input.kind = InputEvent::kKeyDown;
		input.modifiers = TranslateModifiers(Uint16(SDL_GetModState()));
	}
	// Usually one character; an input method may commit several at once, one event each.
	const char* text = event.text;
	const char* end = text + SDL_strlen(text);
	while (text < end) {
		int32 used = TakeTextCharacter(text, &input);
		if (used <= 0)
			break;
		text += used;
		if (input.numBytes > 0)
			_Deliver(window, input);
	}
}

std::shared_ptr<Display> CreateSdlDisplay(std::string* error)
{
	std::string reason;
	if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
		reason = "an SDL display is already open";
	} else {
		auto link = std::make_shared<SdlLink>();
		link->loopThread = std::this_thread::get_id();
		auto display = std::make_shared<SdlDisplay>(link);
		if (display->Open(&reason)) {
			link->display = display.get();
			return display;
		}
		// Nothing of SDL's is left open to close.
		link->sdlOpen = false;
	}
	if (error != nullptr)
		*error = reason;
	return nullptr;
}

}  // namespace kit
