// The SDL2 display: real windows for people, their input, and the frames put on the screen.
#ifndef KIT_SDL_SDL_DISPLAY_H
#define KIT_SDL_SDL_DISPLAY_H

#include "display/Display.h"
#include "display/RealClock.h"
#include "sdl/SdlDesktop.h"
#include "sdl/SdlPresenter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// SDL's own types stay out of this header: the kit's other parts include it.
union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;
struct SDL_Window;
struct SDL_WindowEvent;

namespace kit {

struct SdlLink;
struct SdlWindowState;

// Opens SDL's video; null, with the reason, when no display can be reached (an off-screen or
// dummy video driver counts as none). Only one can be open at a time.
//
// The calling thread becomes the display's thread: Run() and the display's destruction belong
// on it. Windows may be made, fed frames, shown and dropped from any thread; off that thread the
// work is handed to the loop, and CreateWindow() waits for it (before Run() starts, until it
// does; after Run() has returned it fails). Dropping a window does not wait: the loop takes it
// off the screen soon after, and hands its client no more input from the moment the handle goes.
std::shared_ptr<Display> CreateSdlDisplay(std::string* error);

class SdlDisplay : public Display {
public:
	explicit SdlDisplay(std::shared_ptr<SdlLink> link);
	~SdlDisplay() override;

	bool Open(std::string* error);

	std::unique_ptr<DisplayWindow> CreateWindow(
		const WindowSpec& spec, std::string* error) override;
	void Run(AppClient& app) override;
	void Wake() override;
	Clock& GetClock() override { return fClock; }
	const char* Name() const override { return "sdl"; }
	DesktopFacts Desktop(int32 left, int32 top) const override;

	// The display's thread only; the window handles' tasks call them.
	uint32_t CreateNative(
		const WindowSpec& spec, std::shared_ptr<SdlWindowState> state, std::string* error);
	void DestroyNative(uint32_t id);
	void PresentNative(uint32_t id);
	void ShowNative(uint32_t id, bool show);
	void RaiseNative(uint32_t id);
	void MinimizeNative(uint32_t id, bool minimize);
	void SetIconsNative(uint32_t id, const std::vector<Surface>& icons);

private:
	// A window as the loop keeps it.
	struct NativeWindow {
		NativeWindow();
		~NativeWindow();
		NativeWindow(NativeWindow&&) noexcept;
		NativeWindow& operator=(NativeWindow&&) noexcept;

		SDL_Window* window = nullptr;
		std::unique_ptr<SdlPresenter> presenter;
		std::shared_ptr<SdlWindowState> state;
		std::vector<IntRect> changed;  // kept, so that a present does not allocate
		int32 scale = 1;  // screen pixels per window pixel
		bool modal = false;
		bool shown = false;  // as the kit asked; a window hidden otherwise was hidden by the system
	};

	// A printable key's press waits for its text, which then becomes the one kKeyDown; after a
	// key that was delivered from the table, the text SDL still sends for it (a space) is
	// dropped.
	enum class TextState {
		kNone,
		kAwaiting,
		kDropNext
	};

	// Shows the window's last frame whole again, from its framebuffer or the kept frame;
	// nothing is asked of the window's thread unless the framebuffer lost it.
	void _Repaint(NativeWindow& native);
	// With the window's state locked: points its handle at the window's framebuffer, if the
	// presenter has one. True when what the screen held is gone and the window must hand
	// over its whole frame again (_AskWholeFrame, once the lock is released).
	bool _Bind(NativeWindow& native);
	// Asks the window's client for its whole frame from its frame buffer; nothing is drawn.
	void _AskWholeFrame(NativeWindow& native);
	void _WaitForNudge();
	// X11: dispatches what the server has sent, else sleeps until it sends more or the loop
	// is nudged.
	void _WaitForX11();
	void _ClearNudgeLocked();
	void _Dispatch(const SDL_Event& event);
	void _DispatchWindowEvent(const SDL_WindowEvent& event);
	// Gives the keyboard to the alert in front of the window, if one is open.
	void _FocusAlertOver(uint32_t id);
	// Whether the next event is the pointer leaving that window.
	bool _LeavesNext(uint32_t id);
	void _DispatchKey(const SDL_KeyboardEvent& event);
	void _DispatchText(const SDL_TextInputEvent& event);
	void _Deliver(uint32_t id, InputEvent& event);
	// A pointer position SDL reports in the window (its units) as the window pixel under it.
	void _ToWindowPixel(const NativeWindow& native, int32 x, int32 y, InputEvent* event) const;
	void _EndLoop();
	void _LearnX11(SDL_Window* window);

	std::shared_ptr<SdlLink> fLink;
	RealClock fClock;
	PresentPath fPath = PresentPath::kAuto;
	SdlScreens fScreens;  // read once, when the display opens
	// Learnt from the first X11 window: SDL's connection to the server, and the kit's own for
	// putting frames (sdl/X11Framebuffer), null where it cannot be had.
	bool fX11Learned = false;
	int fXFd = -1;
	std::shared_ptr<X11Connection> fX11Connection;
	std::map<uint32_t, NativeWindow> fWindows;
	uint32_t fOwnerID = 0;  // the last plain window: modal windows stay in front of it
	uint32 fButtons = 0;
	std::vector<int32> fRepeats;  // per scancode: key-downs since the key went down
	TextState fTextState = TextState::kNone;
	uint32_t fTextWindow = 0;
	InputEvent fTextKey;
};

}  // namespace kit

#endif
