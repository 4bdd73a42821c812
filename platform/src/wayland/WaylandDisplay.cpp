// The kit's own Wayland display: windows as xdg-shell toplevels drawn through shared-memory
// buffers (no GL), the compositor's pointer and keys (xkbcommon), on one plain connection.
//
// Supports: toplevels of a fixed size (minimum = maximum, so tiling compositors float them)
// under the app id "morvax"; buffers at the output's integer scale (wl_surface.set_buffer_scale,
// from the outputs the surface is on), so that the frame's pixels are the screen's one for one
// at any scale of the application's (a frame that scale does not divide is rounded up with a
// white strip); wl_shm buffers lent to the window to draw in (two in turn, a third when the
// compositor still holds both), only the changed rectangles damaged, commits paced by frame
// callbacks (nothing is committed while the compositor does not ask: a frame waits in its
// buffer, the newest one only); pointer enter,
// motion, buttons and leave (reported just past the edge it left by), with clicks counted;
// keys through xkbcommon with the compositor's repeat; the activated state as focus; the close
// box; server-side decorations where xdg-decoration is offered, else client-side ones through
// libdecor (also where LIBDECOR_FORCE_CSD asks for them), none without either; alerts as
// children of the last plain window; raising through xdg-activation where offered.
// Not yet: the mouse wheel, compose and dead keys, fractional scales (wp_fractional_scale_v1:
// neither Debian 12's sway nor its GNOME offers it to test against), restoring a minimised
// window (Wayland has no request for it; the compositor restores it on activation).
//
// Threads: every request that makes or changes a surface, and every dispatch of the
// compositor's events, runs on the display's thread. A window's frames are drawn in the shared
// memory lent to it, and its thread commits them itself (under the window's lock, as every
// commit of its surface is) once the compositor has configured the surface and asked for a
// frame; otherwise the frame waits for the compositor's frame request, which the loop answers.
#include "wayland/WaylandDisplay.h"

#include "support/EchoText.h"
#include "wayland/WaylandKeys.h"

#include <libdecor.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

// Clicks closer in time and place than this count as one more click of a series.
constexpr uint32_t kClickTimeMs = 500;
constexpr double kClickDistance = 4;
constexpr int32 kCursorSize = 24;

}  // namespace

struct WaylandDisplay::Output {
	wl_output* output = nullptr;
	uint32_t name = 0;
	int32 scale = 1;
	int32 width = 0;  // the current mode, in pixels
	int32 height = 0;
	WaylandDisplay* display = nullptr;
};

struct WaylandDisplay::NativeWindow {
	uint32_t id = 0;
	WaylandDisplay* display = nullptr;
	std::shared_ptr<WaylandWindowState> state;
	WindowSpec spec;
	wl_surface* surface = nullptr;
	xdg_surface* shell = nullptr;
	xdg_toplevel* toplevel = nullptr;
	zxdg_toplevel_decoration_v1* decoration = nullptr;
	libdecor_frame* decorated = nullptr;  // instead of shell and toplevel, with libdecor
	bool shown = false;
	bool configured = false;
	bool activated = false;
	bool pendingActivated = false;
	int32 scale = 1;  // screen pixels per window pixel
	int32 bufferScale = 1;  // buffer pixels per surface unit
	int32 frameWidth = 0;  // of the frames handed over, in pixels
	int32 frameHeight = 0;
	bool resized = false;  // the frames' size changed: new buffers even at the same scale
	int32 width = 0;  // the surface's size, in the compositor's units
	int32 height = 0;
	std::vector<wl_output*> outputs;  // those the surface is on
};

namespace {

using Native = WaylandDisplay::NativeWindow;

// Listeners: the compositor's events, handed to the display.

void RegistryGlobal(
	void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
	static_cast<WaylandDisplay*>(data)->OnGlobal(registry, name, interface, version);
}

void RegistryGlobalRemove(void* data, wl_registry*, uint32_t name)
{
	static_cast<WaylandDisplay*>(data)->OnGlobalRemove(name);
}

const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

void WmBasePing(void*, xdg_wm_base* base, uint32_t serial)
{
	xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener = {WmBasePing};

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
	const char*, int32_t)
{}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
	auto output = static_cast<WaylandDisplay::Output*>(data);
	if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
		output->width = width;
		output->height = height;
	}
}

void OutputDone(void* data, wl_output*)
{
	static_cast<WaylandDisplay::Output*>(data)->display->OnOutputChanged();
}

void OutputScale(void* data, wl_output*, int32_t factor)
{
	static_cast<WaylandDisplay::Output*>(data)->scale = std::max(1, factor);
}

// The events past a listener's bound version never come; their slots stay empty.
const wl_output_listener kOutputListener = {
	OutputGeometry, OutputMode, OutputDone, OutputScale, nullptr, nullptr};

void SurfaceEnter(void* data, wl_surface*, wl_output* output)
{
	auto native = static_cast<Native*>(data);
	native->outputs.push_back(output);
	native->display->OnSurfaceOutputs(*native);
}

void SurfaceLeave(void* data, wl_surface*, wl_output* output)
{
	auto native = static_cast<Native*>(data);
	auto& outputs = native->outputs;
	outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
	native->display->OnSurfaceOutputs(*native);
}

const wl_surface_listener kSurfaceListener = {SurfaceEnter, SurfaceLeave};

void ShellConfigure(void* data, xdg_surface*, uint32_t serial)
{
	auto native = static_cast<Native*>(data);
	native->display->OnConfigure(*native, serial);
}

const xdg_surface_listener kShellListener = {ShellConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t, int32_t, wl_array* states)
{
	// The size asked for is not taken: the window's picture has one size, drawn whole.
	auto native = static_cast<Native*>(data);
	bool activated = false;
	const uint32_t* state = static_cast<const uint32_t*>(states->data);
	for (size_t i = 0; i < states->size / sizeof(uint32_t); i++) {
		if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED)
			activated = true;
	}
	native->pendingActivated = activated;
}

void ToplevelClose(void* data, xdg_toplevel*)
{
	auto native = static_cast<Native*>(data);
	native->display->OnClose(*native);
}

const xdg_toplevel_listener kToplevelListener = {
	ToplevelConfigure, ToplevelClose, nullptr, nullptr};

void DecorationConfigure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}

void LibdecorError(libdecor*, libdecor_error, const char* message)
{
	// Its errors are the compositor's protocol errors: the connection ends, and the loop
	// says so.
	fprintf(stderr, "%s: client-side decorations: %s\n", program_invocation_short_name, message);
}

libdecor_interface kLibdecorInterface = {LibdecorError, nullptr, nullptr, nullptr, nullptr, nullptr,
	nullptr, nullptr, nullptr, nullptr, nullptr};

void FrameConfigure(libdecor_frame*, libdecor_configuration* configuration, void* data)
{
	auto native = static_cast<Native*>(data);
	native->display->OnDecoratedConfigure(*native, configuration);
}

void FrameClose(libdecor_frame*, void* data)
{
	auto native = static_cast<Native*>(data);
	native->display->OnClose(*native);
}

void FrameCommit(libdecor_frame*, void* data)
{
	auto native = static_cast<Native*>(data);
	native->display->OnDecorationCommit(*native);
}

void FrameDismissPopup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface kFrameInterface = {FrameConfigure, FrameClose, FrameCommit,
	FrameDismissPopup, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	nullptr, nullptr};

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {DecorationConfigure};

void BufferRelease(void* data, wl_buffer* buffer)
{
	auto native = static_cast<Native*>(data);
	native->display->OnBufferRelease(*native, buffer);
}

const wl_buffer_listener kBufferListener = {BufferRelease};

void SeatCapabilities(void* data, wl_seat*, uint32_t capabilities)
{
	static_cast<WaylandDisplay*>(data)->OnSeatCapabilities(capabilities);
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

void PointerEnter(
	void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
	static_cast<WaylandDisplay*>(data)->OnPointerEnter(
		surface, serial, wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface)
{
	static_cast<WaylandDisplay*>(data)->OnPointerLeave(surface);
}

void PointerMotion(void* data, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
	static_cast<WaylandDisplay*>(data)->OnPointerMotion(
		time, wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void PointerButton(
	void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state)
{
	static_cast<WaylandDisplay*>(data)->OnPointerButton(
		serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}

void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}

const wl_pointer_listener kPointerListener = {PointerEnter, PointerLeave, PointerMotion,
	PointerButton, PointerAxis, nullptr, nullptr, nullptr, nullptr, nullptr};

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
	if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
		static_cast<WaylandDisplay*>(data)->OnKeymap(fd, size);
	else
		close(fd);
}

void KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*)
{
	static_cast<WaylandDisplay*>(data)->OnKeyboardEnter(surface);
}

void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*)
{
	static_cast<WaylandDisplay*>(data)->OnKeyboardLeave();
}

void KeyboardKey(void* data, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t state)
{
	static_cast<WaylandDisplay*>(data)->OnKey(serial, key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}

void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
	uint32_t locked, uint32_t group)
{
	static_cast<WaylandDisplay*>(data)->OnModifiers(depressed, latched, locked, group);
}

void KeyboardRepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay)
{
	static_cast<WaylandDisplay*>(data)->OnRepeatInfo(rate, delay);
}

const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter, KeyboardLeave,
	KeyboardKey, KeyboardModifiers, KeyboardRepeatInfo};

// By the window's id: the window may be gone by the time the token comes.
struct TokenRequest {
	WaylandDisplay* display;
	uint32_t id;
};

void TokenDone(void* data, xdg_activation_token_v1* token, const char* text)
{
	auto request = static_cast<TokenRequest*>(data);
	request->display->OnActivationToken(request->id, text);
	delete request;
	xdg_activation_token_v1_destroy(token);
}

const xdg_activation_token_v1_listener kTokenListener = {TokenDone};

}  // namespace

WaylandDisplay::WaylandDisplay(std::shared_ptr<WaylandLink> link) : fLink(std::move(link)) {}

bool WaylandDisplay::Open(std::string* error)
{
	const char* name = std::getenv("WAYLAND_DISPLAY");
	fName = name != nullptr && name[0] != '\0' ? name : "wayland-0";
	fDisplay = wl_display_connect(nullptr);
	if (fDisplay == nullptr) {
		*error = "cannot reach the Wayland display " + EchoText(fName) + " (" + std::strerror(errno)
			+ ")";
		return false;
	}
	fRegistry = wl_display_get_registry(fDisplay);
	wl_registry_add_listener(fRegistry, &kRegistryListener, this);
	// The globals, then what the outputs and the seat tell of themselves.
	if (wl_display_roundtrip(fDisplay) < 0 || wl_display_roundtrip(fDisplay) < 0) {
		*error = "the Wayland display " + EchoText(fName) + " did not answer";
		return false;
	}
	std::string missing;
	if (fCompositor == nullptr)
		missing = "wl_compositor";
	else if (fShm == nullptr)
		missing = "wl_shm";
	else if (fWmBase == nullptr)
		missing = "xdg_wm_base";
	if (!missing.empty()) {
		*error = "the Wayland display " + EchoText(fName) + " offers no " + missing;
		return false;
	}
	if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"))
		fLaunchToken = token;
	fXkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
	fLink->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	fRepeatFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
	if (fXkb == nullptr || fLink->wakeFd < 0 || fRepeatFd < 0) {
		*error = "cannot set up the Wayland display's loop";
		return false;
	}
	return true;
}

WaylandDisplay::~WaylandDisplay()
{
	{
		std::lock_guard<RankedMutex> guard(fLink->lock);
		fLink->DetachLocked();
	}
	for (auto& [id, native] : fWindows) {
		native->state->Close(true);
		_DropRole(*native);
		{
			std::lock_guard<std::mutex> guard(native->state->lock);
			native->state->buffers.Destroy();
		}
		if (native->surface != nullptr)
			wl_surface_destroy(native->surface);
	}
	fWindows.clear();
	if (fRepeatFd >= 0)
		close(fRepeatFd);
	if (fKeyState != nullptr)
		xkb_state_unref(fKeyState);
	if (fKeymap != nullptr)
		xkb_keymap_unref(fKeymap);
	if (fXkb != nullptr)
		xkb_context_unref(fXkb);
	if (fDisplay == nullptr)
		return;
	if (fCursorSurface != nullptr)
		wl_surface_destroy(fCursorSurface);
	fArrow.Destroy();
	if (fPointer != nullptr)
		wl_pointer_destroy(fPointer);
	if (fKeyboard != nullptr)
		wl_keyboard_destroy(fKeyboard);
	if (fSeat != nullptr)
		wl_seat_destroy(fSeat);
	for (auto& output : fOutputs)
		wl_output_destroy(output->output);
	if (fLibdecor != nullptr)
		libdecor_unref(fLibdecor);
	if (fActivation != nullptr)
		xdg_activation_v1_destroy(fActivation);
	if (fDecorations != nullptr)
		zxdg_decoration_manager_v1_destroy(fDecorations);
	if (fWmBase != nullptr)
		xdg_wm_base_destroy(fWmBase);
	if (fShm != nullptr)
		wl_shm_destroy(fShm);
	if (fCompositor != nullptr)
		wl_compositor_destroy(fCompositor);
	if (fRegistry != nullptr)
		wl_registry_destroy(fRegistry);
	wl_display_disconnect(fDisplay);
}

void WaylandDisplay::OnGlobal(
	wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
	auto bind = [&](const wl_interface* what, uint32_t highest) {
		return wl_registry_bind(registry, name, what, std::min(version, highest));
	};
	if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
		fCompositorVersion = std::min(version, 4u);
		fCompositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
	} else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
		fShm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
	} else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
		fWmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
		xdg_wm_base_add_listener(fWmBase, &kWmBaseListener, this);
	} else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
		fDecorations = static_cast<zxdg_decoration_manager_v1*>(
			bind(&zxdg_decoration_manager_v1_interface, 1));
	} else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
		fActivation = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
	} else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
		auto output = std::make_unique<Output>();
		output->name = name;
		output->display = this;
		output->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
		wl_output_add_listener(output->output, &kOutputListener, output.get());
		fOutputs.push_back(std::move(output));
	} else if (std::strcmp(interface, wl_seat_interface.name) == 0 && fSeat == nullptr) {
		fSeatName = name;
		fSeat = static_cast<wl_seat*>(bind(&wl_seat_interface, 4));
		wl_seat_add_listener(fSeat, &kSeatListener, this);
	}
}

void WaylandDisplay::OnGlobalRemove(uint32_t name)
{
	for (auto it = fOutputs.begin(); it != fOutputs.end(); ++it) {
		if ((*it)->name != name)
			continue;
		wl_output* gone = (*it)->output;
		for (auto& [id, native] : fWindows) {
			auto& outputs = native->outputs;
			outputs.erase(std::remove(outputs.begin(), outputs.end(), gone), outputs.end());
		}
		wl_output_destroy(gone);
		fOutputs.erase(it);
		OnOutputChanged();
		return;
	}
}

void WaylandDisplay::OnOutputChanged()
{
	for (auto& [id, native] : fWindows)
		OnSurfaceOutputs(*native);
}

int32 WaylandDisplay::_OutputScale() const
{
	return fOutputs.empty() ? 0 : fOutputs.front()->scale;
}

DesktopFacts WaylandDisplay::Desktop(int32 left, int32 top) const
{
	(void)left;
	(void)top;
	// Where a window opens is the compositor's choice: the first output stands for all.
	DesktopFacts facts;
	if (!fOutputs.empty()) {
		const Output& output = *fOutputs.front();
		facts.usable = ScreenRect{0, 0, output.width, output.height};
		facts.outputScale = output.scale;
	}
	return facts;
}

std::unique_ptr<DisplayWindow> WaylandDisplay::CreateWindow(
	const WindowSpec& spec, std::string* error)
{
	auto state = std::make_shared<WaylandWindowState>();
	state->client = spec.client;

	uint32_t id = fLink->CreateNativeWindow(spec, state, error);
	if (id == 0)
		return nullptr;
	return std::make_unique<WaylandWindow>(fLink, state, id);
}

uint32_t WaylandDisplay::CreateNative(
	const WindowSpec& spec, std::shared_ptr<WaylandWindowState> state, std::string* error)
{
	if (spec.width <= 0 || spec.height <= 0) {
		*error = "a window needs a width and a height";
		return 0;
	}
	auto native = std::make_unique<NativeWindow>();
	native->id = fNextID++;
	native->display = this;
	native->state = std::move(state);
	native->spec = spec;
	native->scale = std::max(spec.scale, 1);
	native->frameWidth = spec.width * native->scale;
	native->frameHeight = spec.height * native->scale;
	native->surface = wl_compositor_create_surface(fCompositor);
	wl_surface_add_listener(native->surface, &kSurfaceListener, native.get());
	// Before the surface is on any output: the first output's scale, as the scale was chosen.
	native->bufferScale = 0;
	if (!_UpdateScale(*native, error)) {
		wl_surface_destroy(native->surface);
		return 0;
	}
	const uint32_t id = native->id;
	if (!spec.modal)
		fOwnerID = id;
	fWindows[id] = std::move(native);
	return id;
}

bool WaylandDisplay::_UpdateScale(NativeWindow& native, std::string* error)
{
	int32 scale = 0;
	for (wl_output* on : native.outputs) {
		for (auto& known : fOutputs) {
			if (known->output == on)
				scale = std::max(scale, known->scale);
		}
	}
	if (scale == 0)
		scale = std::max(_OutputScale(), 1);
	if (scale == native.bufferScale && !native.resized)
		return true;
	// The buffer's pixels are the screen's, one for one, whatever the window's own scale:
	// a frame the output's scale does not divide is rounded up with a white strip.
	{
		std::lock_guard<std::mutex> guard(native.state->lock);
		if (native.state->buffers.IsLent()) {
			// The window draws in one: the new ones wait for its return.
			native.state->reallocate = true;
			return true;
		}
		native.state->reallocate = false;
		if (!native.state->buffers.Allocate(fShm, native.frameWidth, native.frameHeight, scale,
				&kBufferListener, &native, error))
			return false;
		native.state->fresh = true;
		native.state->hasKept = false;
		native.state->kept = Surface();
		native.width = native.state->buffers.BufferWidth() / scale;
		native.height = native.state->buffers.BufferHeight() / scale;
		// With the buffers, so that no commit of the window's pairs an old one with it.
		wl_surface_set_buffer_scale(native.surface, scale);
	}
	native.bufferScale = scale;
	native.resized = false;
	if (native.toplevel != nullptr) {
		xdg_toplevel_set_min_size(native.toplevel, native.width, native.height);
		xdg_toplevel_set_max_size(native.toplevel, native.width, native.height);
	}
	if (native.decorated != nullptr) {
		libdecor_frame_set_min_content_size(native.decorated, native.width, native.height);
		libdecor_frame_set_max_content_size(native.decorated, native.width, native.height);
	}
	return true;
}

void WaylandDisplay::OnSurfaceOutputs(NativeWindow& native)
{
	ReallocateNative(native.id);
}

// New buffers are white: the window is told, and the next commit carries the new scale with
// the whole frame.
void WaylandDisplay::ReallocateNative(uint32_t id)
{
	NativeWindow* native = _Find(id);
	if (native == nullptr)
		return;
	const bool resized = native->resized;
	const int32 before = native->bufferScale;
	std::string reason;
	if (!_UpdateScale(*native, &reason)) {
		fprintf(stderr, "%s: %s\n", program_invocation_short_name, reason.c_str());
		exit(1);
	}
	// Lent again already: the next return brings it back here.
	bool made;
	{
		std::lock_guard<std::mutex> guard(native->state->lock);
		made = !native->state->reallocate;
	}
	if (made && (resized || native->bufferScale != before) && native->state->lastSerial > 0)
		_AskWholeFrame(*native);
}

bool WaylandDisplay::_MakeRole(NativeWindow& native)
{
	const char* forced = std::getenv("LIBDECOR_FORCE_CSD");
	const bool clientSide =
		fDecorations == nullptr || (forced != nullptr && forced[0] != '\0' && forced[0] != '0');
	if (clientSide && !fLibdecorTried) {
		fLibdecorTried = true;
		fLibdecor = libdecor_new(fDisplay, &kLibdecorInterface);
	}
	if (clientSide && fLibdecor != nullptr) {
		_MakeDecoratedRole(native);
		return true;
	}
	native.shell = xdg_wm_base_get_xdg_surface(fWmBase, native.surface);
	xdg_surface_add_listener(native.shell, &kShellListener, &native);
	native.toplevel = xdg_surface_get_toplevel(native.shell);
	xdg_toplevel_add_listener(native.toplevel, &kToplevelListener, &native);
	xdg_toplevel_set_title(native.toplevel, native.spec.title.c_str());
	// The desktop entry's name: the compositor finds the icon and the name there.
	xdg_toplevel_set_app_id(native.toplevel, "morvax");
	// One size, so that a tiling compositor floats the window rather than stretch it.
	xdg_toplevel_set_min_size(native.toplevel, native.width, native.height);
	xdg_toplevel_set_max_size(native.toplevel, native.width, native.height);
	if (native.spec.modal) {
		NativeWindow* owner = _Find(fOwnerID);
		if (owner != nullptr && owner != &native && owner->toplevel != nullptr)
			xdg_toplevel_set_parent(native.toplevel, owner->toplevel);
	}
	if (fDecorations != nullptr) {
		native.decoration =
			zxdg_decoration_manager_v1_get_toplevel_decoration(fDecorations, native.toplevel);
		zxdg_toplevel_decoration_v1_add_listener(native.decoration, &kDecorationListener, &native);
		zxdg_toplevel_decoration_v1_set_mode(
			native.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
	}
	// The first commit carries no buffer: the compositor answers with a configure.
	native.configured = false;
	_CommitSurface(native);
	return true;
}

void WaylandDisplay::_MakeDecoratedRole(NativeWindow& native)
{
	native.decorated = libdecor_decorate(fLibdecor, native.surface, &kFrameInterface, &native);
	libdecor_frame_set_title(native.decorated, native.spec.title.c_str());
	libdecor_frame_set_app_id(native.decorated, "morvax");
	libdecor_frame_set_min_content_size(native.decorated, native.width, native.height);
	libdecor_frame_set_max_content_size(native.decorated, native.width, native.height);
	// One size: no resize handles, no maximise or full screen buttons.
	libdecor_frame_unset_capabilities(native.decorated,
		libdecor_capabilities(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
	if (native.spec.modal) {
		NativeWindow* owner = _Find(fOwnerID);
		if (owner != nullptr && owner != &native && owner->decorated != nullptr)
			libdecor_frame_set_parent(native.decorated, owner->decorated);
	}
	native.configured = false;
	libdecor_frame_map(native.decorated);
}

void WaylandDisplay::OnDecoratedConfigure(
	NativeWindow& native, libdecor_configuration* configuration)
{
	libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
	if (libdecor_configuration_get_window_state(configuration, &state))
		native.pendingActivated = (state & LIBDECOR_WINDOW_STATE_ACTIVE) != 0;
	// The content keeps its one size, whatever size was asked for.
	libdecor_state* size = libdecor_state_new(native.width, native.height);
	libdecor_frame_commit(native.decorated, size, configuration);
	libdecor_state_free(size);
	SetActivated(native, native.pendingActivated);
	if (!native.configured)
		_FirstConfigure(native);
	else
		_CommitSurface(native);
}

void WaylandDisplay::OnDecorationCommit(NativeWindow& native)
{
	_CommitSurface(native);
}

void WaylandDisplay::_CommitSurface(NativeWindow& native)
{
	// Not in the middle of one of the window's own commits.
	std::lock_guard<std::mutex> guard(native.state->lock);
	wl_surface_commit(native.surface);
}

void WaylandDisplay::_DropRole(NativeWindow& native)
{
	{
		// The window's thread commits no more.
		std::lock_guard<std::mutex> guard(native.state->lock);
		native.state->surface = nullptr;
		if (native.state->frame != nullptr)
			wl_callback_destroy(native.state->frame);
		native.state->frame = nullptr;
	}
	if (native.decoration != nullptr) {
		zxdg_toplevel_decoration_v1_destroy(native.decoration);
		native.decoration = nullptr;
	}
	if (native.decorated != nullptr) {
		libdecor_frame_unref(native.decorated);
		native.decorated = nullptr;
	}
	if (native.toplevel != nullptr) {
		xdg_toplevel_destroy(native.toplevel);
		native.toplevel = nullptr;
	}
	if (native.shell != nullptr) {
		xdg_surface_destroy(native.shell);
		native.shell = nullptr;
	}
	native.configured = false;
	if (native.surface != nullptr) {
		// Unmapped: what it showed is gone.
		wl_surface_attach(native.surface, nullptr, 0, 0);
		wl_surface_commit(native.surface);
	}
	std::lock_guard<std::mutex> guard(native.state->lock);
	native.state->buffers.Forget();
}

void WaylandDisplay::DestroyNative(uint32_t id)
{
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	NativeWindow& native = *found->second;
	native.state->Close();
	_DropRole(native);
	{
		std::lock_guard<std::mutex> guard(native.state->lock);
		native.state->buffers.Destroy();
	}
	wl_surface_destroy(native.surface);
	native.surface = nullptr;
	if (fPointerWindow == id)
		fPointerWindow = 0;
	if (fKeyWindow == id) {
		fKeyWindow = 0;
		fRepeatKey = 0;
		_ArmRepeat(0);
	}
	const bool modal = native.spec.modal;
	fWindows.erase(found);
	if (fOwnerID == id)
		fOwnerID = 0;
	(void)modal;
	wl_display_flush(fDisplay);
}

void WaylandDisplay::ShowNative(uint32_t id, bool show)
{
	NativeWindow* native = _Find(id);
	if (native == nullptr || native->shown == show)
		return;
	native->shown = show;
	if (show) {
		_MakeRole(*native);
	} else {
		_DropRole(*native);
		SetActivated(*native, false);
	}
	wl_display_flush(fDisplay);
}

void WaylandDisplay::OnConfigure(NativeWindow& native, uint32_t serial)
{
	xdg_surface_ack_configure(native.shell, serial);
	SetActivated(native, native.pendingActivated);
	if (!native.configured) {
		_FirstConfigure(native);
		return;
	}
	// A configure asks for a commit of its own, with the window's one size.
	_CommitSurface(native);
}

void WaylandDisplay::_FirstConfigure(NativeWindow& native)
{
	native.configured = true;
	// The launcher's token, if it gave one: the window it started is here (and may come to the
	// front), once.
	if (!fLaunchToken.empty() && fActivation != nullptr) {
		xdg_activation_v1_activate(fActivation, fLaunchToken.c_str(), native.surface);
		fLaunchToken.clear();
	}
	// The first buffer goes with the answer to the first configure: the whole frame, from
	// whatever the buffers hold, or asked for when they hold nothing yet. From now on the
	// window's thread commits its frames itself.
	bool committed;
	bool ready;
	{
		WaylandWindowState& state = *native.state;
		std::lock_guard<std::mutex> guard(state.lock);
		state.connection = fDisplay;
		state.surface = native.surface;
		state.damageBuffer = fCompositorVersion >= 4;
		ready = state.buffers.HasReady() || state.buffers.IsLent();
		committed = state.CommitLocked();
	}
	if (committed)
		wl_display_flush(fDisplay);
	else if (!ready && native.state->lastSerial > 0)
		_AskWholeFrame(native);
}

void WaylandDisplay::SetActivated(NativeWindow& native, bool activated)
{
	if (native.activated == activated)
		return;
	native.activated = activated;
	// A button held while the focus moves away is released where we cannot see it.
	if (!activated)
		fButtons = 0;
	InputEvent input;
	input.kind = InputEvent::kActivated;
	input.active = activated;
	_Deliver(&native, input);
}

void WaylandDisplay::OnClose(NativeWindow& native)
{
	InputEvent input;
	input.kind = InputEvent::kCloseRequested;
	_Deliver(&native, input);
}

void WaylandDisplay::CommitNative(uint32_t id)
{
	NativeWindow* native = _Find(id);
	if (native == nullptr)
		return;
	WaylandWindowState& state = *native->state;
	bool committed = false;
	int32_t wantedWidth = 0;
	int32_t wantedHeight = 0;
	{
		std::lock_guard<std::mutex> guard(state.lock);
		state.commitPosted = false;
		// A frame of another size: buffers of that size, and the frame again whole.
		wantedWidth = state.wantedWidth;
		wantedHeight = state.wantedHeight;
		state.wantedWidth = 0;
		state.wantedHeight = 0;
		if (wantedWidth == 0)
			committed = state.CommitLocked();
	}
	if (wantedWidth > 0) {
		native->frameWidth = wantedWidth;
		native->frameHeight = wantedHeight;
		native->resized = true;
		ReallocateNative(native->id);
		return;
	}
	if (committed)
		wl_display_flush(fDisplay);
}

void WaylandDisplay::OnBufferRelease(NativeWindow& native, wl_buffer* buffer)
{
	bool committed = false;
	{
		std::lock_guard<std::mutex> guard(native.state->lock);
		native.state->buffers.Released(buffer);
		if (native.state->WriteKept())
			committed = native.state->CommitLocked();
	}
	if (committed)
		wl_display_flush(fDisplay);
}

void WaylandDisplay::_AskWholeFrame(NativeWindow& native)
{
	{
		std::lock_guard<std::mutex> guard(native.state->lock);
		native.state->buffers.Forget();
	}
	InputEvent event;
	event.kind = InputEvent::kFrameLost;
	_Deliver(&native, event);
}

void WaylandDisplay::RaiseNative(uint32_t id)
{
	NativeWindow* native = _Find(id);
	if (native == nullptr || native->surface == nullptr || fActivation == nullptr)
		return;
	// The compositor decides (sway, by its focus_on_window_activation). No input serial goes
	// with it: one from a window without the focus makes wlroots refuse the token.
	xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(fActivation);
	xdg_activation_token_v1_add_listener(token, &kTokenListener, new TokenRequest{this, id});
	xdg_activation_token_v1_set_app_id(token, "morvax");
	xdg_activation_token_v1_set_surface(token, native->surface);
	xdg_activation_token_v1_commit(token);
	wl_display_flush(fDisplay);
}

void WaylandDisplay::OnActivationToken(uint32_t id, const char* token)
{
	NativeWindow* native = _Find(id);
	if (fActivation != nullptr && native != nullptr && native->surface != nullptr)
		xdg_activation_v1_activate(fActivation, token, native->surface);
}

void WaylandDisplay::MinimizeNative(uint32_t id, bool minimize)
{
	NativeWindow* native = _Find(id);
	if (native == nullptr || (native->toplevel == nullptr && native->decorated == nullptr))
		return;
	// Wayland has no request to restore: asking for the window's activation is the nearest.
	if (minimize && native->decorated != nullptr)
		libdecor_frame_set_minimized(native->decorated);
	else if (minimize)
		xdg_toplevel_set_minimized(native->toplevel);
	else
		RaiseNative(id);
	wl_display_flush(fDisplay);
}

WaylandDisplay::NativeWindow* WaylandDisplay::_Find(uint32_t id)
{
	auto found = fWindows.find(id);
	return found != fWindows.end() ? found->second.get() : nullptr;
}

WaylandDisplay::NativeWindow* WaylandDisplay::_Find(wl_surface* surface)
{
	if (surface == nullptr)
		return nullptr;
	for (auto& [id, native] : fWindows) {
		if (native->surface == surface)
			return native.get();
	}
	return nullptr;
}

void WaylandDisplay::_Deliver(NativeWindow* native, InputEvent& event)
{
	if (native == nullptr)
		return;
	std::shared_ptr<WaylandWindowState> state = native->state;
	event.when = RealClock::SteadyNow();
	std::lock_guard<std::recursive_mutex> guard(state->inputLock);
	if (state->client != nullptr)
		state->client->HandleInput(event);
}

// Input.

void WaylandDisplay::OnSeatCapabilities(uint32_t capabilities)
{
	const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
	const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
	if (pointer && fPointer == nullptr) {
		fPointer = wl_seat_get_pointer(fSeat);
		wl_pointer_add_listener(fPointer, &kPointerListener, this);
	} else if (!pointer && fPointer != nullptr) {
		wl_pointer_destroy(fPointer);
		fPointer = nullptr;
		fPointerWindow = 0;
	}
	if (keyboard && fKeyboard == nullptr) {
		fKeyboard = wl_seat_get_keyboard(fSeat);
		wl_keyboard_add_listener(fKeyboard, &kKeyboardListener, this);
	} else if (!keyboard && fKeyboard != nullptr) {
		wl_keyboard_destroy(fKeyboard);
		fKeyboard = nullptr;
		fKeyWindow = 0;
		fRepeatKey = 0;
		_ArmRepeat(0);
	}
}

void WaylandDisplay::_PointerAt(NativeWindow& native, double x, double y, InputEvent* event) const
{
	// Surface units to buffer pixels (the screen's), then to the window's own pixels.
	const int32 deviceX = int32(std::floor(x * native.bufferScale));
	const int32 deviceY = int32(std::floor(y * native.bufferScale));
	event->x = float(LogicalPixel(deviceX, native.scale));
	event->y = float(LogicalPixel(deviceY, native.scale));
}

void WaylandDisplay::_SetCursor(uint32_t serial)
{
	// The arrow at the scale of the window under it, read when the pointer first comes in.
	NativeWindow* native = _Find(fPointerWindow);
	const int32 scale = native != nullptr ? native->bufferScale : 1;
	if (fArrowScale != scale) {
		fArrow.Load(fShm, kCursorSize * scale);
		fArrowScale = scale;
	}
	if (fArrow.Buffer() == nullptr)
		return;
	if (fCursorSurface == nullptr)
		fCursorSurface = wl_compositor_create_surface(fCompositor);
	wl_surface_set_buffer_scale(fCursorSurface, scale);
	wl_surface_attach(fCursorSurface, fArrow.Buffer(), 0, 0);
	wl_surface_damage(fCursorSurface, 0, 0, INT32_MAX, INT32_MAX);
	wl_surface_commit(fCursorSurface);
	wl_pointer_set_cursor(
		fPointer, serial, fCursorSurface, fArrow.HotspotX() / scale, fArrow.HotspotY() / scale);
}

void WaylandDisplay::OnPointerEnter(wl_surface* surface, uint32_t serial, double x, double y)
{
	NativeWindow* native = _Find(surface);
	if (native == nullptr)
		return;
	fPointerWindow = native->id;
	_SetCursor(serial);
	OnPointerMotion(0, x, y);
}

void WaylandDisplay::OnPointerLeave(wl_surface* surface)
{
	NativeWindow* native = _Find(surface);
	fPointerWindow = 0;
	if (native == nullptr)
		return;
	// Wayland says only that the pointer left: it went out past the edge nearest to where it
	// last was, which is where it is reported, outside the window.
	InputEvent input;
	input.kind = InputEvent::kMouseMoved;
	_PointerAt(*native, fPointerX, fPointerY, &input);
	const float width = float(native->spec.width);
	const float height = float(native->spec.height);
	const float toLeft = input.x;
	const float toRight = width - 1 - input.x;
	const float toTop = input.y;
	const float toBottom = height - 1 - input.y;
	const float nearest = std::min(std::min(toLeft, toRight), std::min(toTop, toBottom));
	if (nearest == toLeft)
		input.x = -1;
	else if (nearest == toRight)
		input.x = width;
	else if (nearest == toTop)
		input.y = -1;
	else
		input.y = height;
	input.buttons = fButtons;
	input.modifiers = 0;
	if (fKeyState != nullptr) {
		KeyModifiers held;
		held.shift =
			xkb_state_mod_name_is_active(fKeyState, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE)
			> 0;
		input.modifiers = TranslateKeyModifiers(held);
	}
	_Deliver(native, input);
}

namespace {

KeyModifiers ModifiersOf(xkb_state* state)
{
	KeyModifiers held;
	if (state == nullptr)
		return held;
	auto active = [state](const char* name) {
		return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
	};
	held.shift = active(XKB_MOD_NAME_SHIFT);
	held.control = active(XKB_MOD_NAME_CTRL);
	held.alt = active(XKB_MOD_NAME_ALT);
	held.capsLock = active(XKB_MOD_NAME_CAPS);
	held.numLock = active(XKB_MOD_NAME_NUM);
	return held;
}

}  // namespace

void WaylandDisplay::OnPointerMotion(uint32_t time, double x, double y)
{
	(void)time;
	NativeWindow* native = _Find(fPointerWindow);
	if (native == nullptr)
		return;
	fPointerX = x;
	fPointerY = y;
	InputEvent input;
	input.kind = InputEvent::kMouseMoved;
	_PointerAt(*native, x, y, &input);
	input.buttons = fButtons;
	input.modifiers = TranslateKeyModifiers(ModifiersOf(fKeyState));
	_Deliver(native, input);
}

void WaylandDisplay::OnPointerButton(uint32_t serial, uint32_t time, uint32_t button, bool down)
{
	(void)serial;
	const uint32 kitButton = TranslateLinuxButton(button);
	NativeWindow* native = _Find(fPointerWindow);
	if (kitButton == 0 || native == nullptr)
		return;
	if (down)
		fButtons |= kitButton;
	else
		fButtons &= ~kitButton;
	InputEvent input;
	input.kind = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
	_PointerAt(*native, fPointerX, fPointerY, &input);
	input.buttons = fButtons;
	if (down) {
		const bool series = kitButton == fClickButton && time - fClickTime <= kClickTimeMs
			&& std::fabs(fPointerX - fClickX) <= kClickDistance
			&& std::fabs(fPointerY - fClickY) <= kClickDistance;
		fClicks = series ? fClicks + 1 : 1;
		fClickButton = kitButton;
		fClickTime = time;
		fClickX = fPointerX;
		fClickY = fPointerY;
		input.clicks = fClicks;
	}
	input.modifiers = TranslateKeyModifiers(ModifiersOf(fKeyState));
	_Deliver(native, input);
}

void WaylandDisplay::OnKeymap(int fd, uint32_t size)
{
	void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
	close(fd);
	if (text == MAP_FAILED)
		return;
	xkb_keymap* keymap = xkb_keymap_new_from_buffer(fXkb, static_cast<const char*>(text),
		strnlen(static_cast<const char*>(text), size), XKB_KEYMAP_FORMAT_TEXT_V1,
		XKB_KEYMAP_COMPILE_NO_FLAGS);
	munmap(text, size);
	if (keymap == nullptr)
		return;
	xkb_state* state = xkb_state_new(keymap);
	if (state == nullptr) {
		xkb_keymap_unref(keymap);
		return;
	}
	if (fKeyState != nullptr)
		xkb_state_unref(fKeyState);
	if (fKeymap != nullptr)
		xkb_keymap_unref(fKeymap);
	fKeymap = keymap;
	fKeyState = state;
}

void WaylandDisplay::OnKeyboardEnter(wl_surface* surface)
{
	NativeWindow* native = _Find(surface);
	fKeyWindow = native != nullptr ? native->id : 0;
}

void WaylandDisplay::OnKeyboardLeave()
{
	fKeyWindow = 0;
	fRepeatKey = 0;
	_ArmRepeat(0);
}

void WaylandDisplay::OnKey(uint32_t serial, uint32_t key, bool down)
{
	(void)serial;
	NativeWindow* native = _Find(fKeyWindow);
	if (native == nullptr || fKeyState == nullptr)
		return;
	const xkb_keycode_t code = key + 8;  // evdev to X's numbering, as xkbcommon counts
	if (!down && key == fRepeatKey) {
		fRepeatKey = 0;
		_ArmRepeat(0);
	}
	if (down) {
		fRepeatCount = 0;
		if (fRepeatRate > 0 && xkb_keymap_key_repeats(fKeymap, code)) {
			fRepeatKey = key;
			_ArmRepeat(fRepeatDelay);
		} else if (fRepeatKey != 0) {
			// A modifier pressed during a repeat stops it, as on other desktops.
			fRepeatKey = 0;
			_ArmRepeat(0);
		}
	}
	char text[64] = {};
	if (down)
		xkb_state_key_get_utf8(fKeyState, code, text, sizeof(text));
	InputEvent events[8];
	const int32 count = TranslateKeySym(
		xkb_state_key_get_one_sym(fKeyState, code), text, ModifiersOf(fKeyState), down, events, 8);
	for (int32 i = 0; i < count; i++) {
		events[i].repeat = 0;
		_Deliver(native, events[i]);
	}
}

void WaylandDisplay::_Repeat()
{
	uint64_t expirations = 0;
	ssize_t got = read(fRepeatFd, &expirations, sizeof(expirations));
	if (got != ssize_t(sizeof(expirations)) || fRepeatKey == 0 || fKeyState == nullptr)
		return;
	NativeWindow* native = _Find(fKeyWindow);
	if (native == nullptr)
		return;
	const xkb_keycode_t code = fRepeatKey + 8;
	char text[64] = {};
	xkb_state_key_get_utf8(fKeyState, code, text, sizeof(text));
	InputEvent events[8];
	const int32 count = TranslateKeySym(
		xkb_state_key_get_one_sym(fKeyState, code), text, ModifiersOf(fKeyState), true, events, 8);
	// One repeat however late the loop came to it: a slow frame does not queue a burst.
	fRepeatCount++;
	for (int32 i = 0; i < count; i++) {
		events[i].repeat = fRepeatCount;
		_Deliver(native, events[i]);
	}
}

void WaylandDisplay::_ArmRepeat(int32_t delayMs)
{
	if (fRepeatFd < 0)
		return;
	itimerspec when = {};
	if (delayMs > 0 && fRepeatRate > 0) {
		when.it_value.tv_sec = delayMs / 1000;
		when.it_value.tv_nsec = long(delayMs % 1000) * 1000000L;
		const long interval = 1000000000L / fRepeatRate;
		when.it_interval.tv_sec = interval / 1000000000L;
		when.it_interval.tv_nsec = interval % 1000000000L;
	}
	timerfd_settime(fRepeatFd, 0, &when, nullptr);
}

void WaylandDisplay::OnModifiers(
	uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
	if (fKeyState != nullptr)
		xkb_state_update_mask(fKeyState, depressed, latched, locked, 0, 0, group);
}

void WaylandDisplay::OnRepeatInfo(int32_t rate, int32_t delay)
{
	fRepeatRate = std::max(0, rate);
	fRepeatDelay = std::max(0, delay);
}

// The loop.

void WaylandDisplay::Wake()
{
	fLink->PostWake();
}

void WaylandDisplay::_Gone()
{
	// One line, as for a lost X connection, and out at once: other threads may be drawing,
	// and every window's picture went with the compositor. What the game keeps on disk was
	// written when it was won, not at exit.
	fprintf(stderr, "%s: the connection to the display %s was lost\n",
		program_invocation_short_name, EchoText(fName).c_str());
	fflush(stderr);
	_exit(1);
}

bool WaylandDisplay::_Wait()
{
	while (wl_display_prepare_read(fDisplay) != 0) {
		if (wl_display_dispatch_pending(fDisplay) < 0)
			return false;
	}
	// A socket that is full takes the rest once the compositor has read some.
	short events = POLLIN;
	if (wl_display_flush(fDisplay) < 0) {
		if (errno != EAGAIN) {
			wl_display_cancel_read(fDisplay);
			return false;
		}
		events |= POLLOUT;
	}
	pollfd fds[3] = {{wl_display_get_fd(fDisplay), events, 0}, {fLink->wakeFd, POLLIN, 0},
		{fRepeatFd, POLLIN, 0}};
	int ready = poll(fds, 3, -1);
	if (ready < 0 && errno != EINTR) {
		wl_display_cancel_read(fDisplay);
		return false;
	}
	if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
		if (wl_display_read_events(fDisplay) < 0)
			return false;
	} else {
		wl_display_cancel_read(fDisplay);
	}
	if (wl_display_dispatch_pending(fDisplay) < 0)
		return false;
	if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
		uint64_t count = 0;
		ssize_t got = read(fLink->wakeFd, &count, sizeof(count));
		(void)got;
	}
	if (ready > 0 && (fds[2].revents & POLLIN) != 0)
		_Repeat();
	return true;
}

void WaylandDisplay::Run(AppClient& app)
{
	fLink->RunTasks(*this);
	bool running = app.HandlePendingMessages();
	while (running) {
		if (!_Wait())
			_Gone();
		running = fLink->FinishTurn(*this, app);
	}
	_EndLoop();
}

void WaylandDisplay::_EndLoop()
{
	fLink->Close();
	// Whoever still waits for a frame to be shown would wait forever.
	for (auto& [id, native] : fWindows)
		native->state->Close();
	wl_display_flush(fDisplay);
}

std::shared_ptr<Display> CreateWaylandDisplay(std::string* error)
{
	auto link = std::make_shared<WaylandLink>();
	link->loopThread = std::this_thread::get_id();
	auto display = std::make_shared<WaylandDisplay>(link);
	std::string reason;
	if (display->Open(&reason)) {
		link->display = display.get();
		return display;
	}
	if (error != nullptr)
		*error = reason;
	return nullptr;
}

}  // namespace kit
