// The kit's own Wayland display: windows as xdg-shell toplevels drawn through shared-memory
// buffers (no GL), the compositor's pointer and keys (xkbcommon), on one plain connection.
#ifndef KIT_WAYLAND_WAYLAND_DISPLAY_H
#define KIT_WAYLAND_WAYLAND_DISPLAY_H

#include "display/Display.h"
#include "display/RealClock.h"
#include "wayland/PointerArrow.h"
#include "wayland/WaylandWindow.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The protocols' own types stay out of this header: the kit's other parts include it.
struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct xdg_activation_v1;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;
struct libdecor;
struct libdecor_configuration;
struct libdecor_frame;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kit {

// Connects to the compositor WAYLAND_DISPLAY names; null, with the reason, when it cannot be
// reached or lacks what a window needs (wl_compositor, wl_shm, xdg_wm_base).
//
// The calling thread becomes the display's thread: Run() and the display's destruction belong
// on it. As with the SDL display, windows may be made, fed frames, shown and dropped from any
// thread; the work that needs the compositor is handed to the loop.
std::shared_ptr<Display> CreateWaylandDisplay(std::string* error);

class WaylandDisplay : public Display {
public:
	explicit WaylandDisplay(std::shared_ptr<WaylandLink> link);
	~WaylandDisplay() override;

	bool Open(std::string* error);

	std::unique_ptr<DisplayWindow> CreateWindow(
		const WindowSpec& spec, std::string* error) override;
	void Run(AppClient& app) override;
	void Wake() override;
	Clock& GetClock() override { return fClock; }
	const char* Name() const override { return "wayland"; }
	DesktopFacts Desktop(int32 left, int32 top) const override;

	// The display's thread only; the window handles' tasks call them.
	uint32_t CreateNative(
		const WindowSpec& spec, std::shared_ptr<WaylandWindowState> state, std::string* error);
	void DestroyNative(uint32_t id);
	void CommitNative(uint32_t id);
	// New buffers at the surface's scale, wanted while a buffer was lent.
	void ReallocateNative(uint32_t id);
	void ShowNative(uint32_t id, bool show);
	void RaiseNative(uint32_t id);
	void MinimizeNative(uint32_t id, bool minimize);

	// The compositor's events, from the listeners (display's thread).
	struct Output;
	struct NativeWindow;
	void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
	void OnGlobalRemove(uint32_t name);
	void OnOutputChanged();
	void OnConfigure(NativeWindow& native, uint32_t serial);
	void OnDecoratedConfigure(NativeWindow& native, libdecor_configuration* configuration);
	void OnDecorationCommit(NativeWindow& native);
	void OnBufferRelease(NativeWindow& native, wl_buffer* buffer);
	void OnSurfaceOutputs(NativeWindow& native);
	void OnSeatCapabilities(uint32_t capabilities);
	void OnPointerEnter(wl_surface* surface, uint32_t serial, double x, double y);
	void OnPointerLeave(wl_surface* surface);
	void OnPointerMotion(uint32_t time, double x, double y);
	void OnPointerButton(uint32_t serial, uint32_t time, uint32_t button, bool down);
	void OnKeymap(int fd, uint32_t size);
	void OnKeyboardEnter(wl_surface* surface);
	void OnKeyboardLeave();
	void OnKey(uint32_t serial, uint32_t key, bool down);
	void OnModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
	void OnRepeatInfo(int32_t rate, int32_t delay);
	void OnActivationToken(uint32_t id, const char* token);
	void OnClose(NativeWindow& native);
	void SetActivated(NativeWindow& native, bool activated);

private:
	// Dispatches what the compositor sent; sleeps until it sends more, the loop is nudged, a
	// key repeats or a frame has waited too long. False once the connection is gone.
	bool _Wait();
	[[noreturn]] void _Gone();
	void _EndLoop();
	bool _MakeRole(NativeWindow& native);
	// With libdecor: the toplevel and its decorations drawn by the client.
	void _MakeDecoratedRole(NativeWindow& native);
	void _FirstConfigure(NativeWindow& native);
	void _DropRole(NativeWindow& native);
	// A commit of the loop's own (a configure's answer, the decorations'), between the window's.
	void _CommitSurface(NativeWindow& native);
	// Buffers at the scale of the outputs the surface is on (or of the frame's new size), and
	// the surface's size from them; put off while a buffer is lent. False, with the reason,
	// when the shared memory cannot be had.
	bool _UpdateScale(NativeWindow& native, std::string* error);
	void _Deliver(NativeWindow* native, InputEvent& event);
	NativeWindow* _Find(wl_surface* surface);
	NativeWindow* _Find(uint32_t id);
	void _PointerAt(NativeWindow& native, double x, double y, InputEvent* event) const;
	void _SetCursor(uint32_t serial);
	void _Repeat();
	void _ArmRepeat(int32_t delayMs);
	void _AskWholeFrame(NativeWindow& native);
	int32 _OutputScale() const;

	std::shared_ptr<WaylandLink> fLink;
	RealClock fClock;
	std::string fName;  // WAYLAND_DISPLAY, for messages
	std::string fLaunchToken;  // XDG_ACTIVATION_TOKEN, from whoever started the program
	wl_display* fDisplay = nullptr;
	wl_registry* fRegistry = nullptr;
	wl_compositor* fCompositor = nullptr;
	uint32_t fCompositorVersion = 0;
	wl_shm* fShm = nullptr;
	xdg_wm_base* fWmBase = nullptr;
	zxdg_decoration_manager_v1* fDecorations = nullptr;
	xdg_activation_v1* fActivation = nullptr;
	// Client-side decorations, where the compositor draws none (or LIBDECOR_FORCE_CSD asks
	// for them); made with the first window, null where libdecor cannot start.
	libdecor* fLibdecor = nullptr;
	bool fLibdecorTried = false;
	wl_seat* fSeat = nullptr;
	uint32_t fSeatName = 0;
	wl_pointer* fPointer = nullptr;
	wl_keyboard* fKeyboard = nullptr;
	std::vector<std::unique_ptr<Output>> fOutputs;

	PointerArrow fArrow;
	int32 fArrowScale = 0;  // the scale it was read at; 0 before the pointer first came in
	wl_surface* fCursorSurface = nullptr;

	xkb_context* fXkb = nullptr;
	xkb_keymap* fKeymap = nullptr;
	xkb_state* fKeyState = nullptr;

	std::map<uint32_t, std::unique_ptr<NativeWindow>> fWindows;
	uint32_t fNextID = 1;
	uint32_t fOwnerID = 0;  // the last plain window: modal windows are its children
	uint32_t fPointerWindow = 0;
	uint32_t fKeyWindow = 0;
	uint32 fButtons = 0;
	double fPointerX = 0;  // surface coordinates of the last motion
	double fPointerY = 0;
	// Clicks on one spot in quick succession count up, as a desktop's double click does.
	uint32 fClickButton = 0;
	int32 fClicks = 0;
	uint32_t fClickTime = 0;
	double fClickX = 0;
	double fClickY = 0;

	int fRepeatFd = -1;
	int32_t fRepeatRate = 25;  // keys a second; 0: no repeat
	int32_t fRepeatDelay = 600;  // milliseconds
	uint32_t fRepeatKey = 0;  // the evdev code of the key that repeats; 0: none
	int32 fRepeatCount = 0;
};

}  // namespace kit

#endif
