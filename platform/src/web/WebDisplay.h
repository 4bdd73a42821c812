// The web display: the application's windows on the page's <canvas>, the browser's pointer
// and keys as the kit's input, and the page's clock. Single-threaded: every call comes from
// the page's one thread (the kit's threads are cooperative there).
#ifndef KIT_WEB_WEB_DISPLAY_H
#define KIT_WEB_WEB_DISPLAY_H

#include "display/Display.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class WebClock : public Clock {
public:
	bigtime_t Now() const override;
	void WaitUntil(
		ConditionVariable& cv, std::unique_lock<std::mutex>& lock, bigtime_t deadline) override;
};

class WebWindow;

class WebDisplay : public Display {
public:
	// The canvas is the page's element with this id.
	explicit WebDisplay(const char* canvasId);
	~WebDisplay() override;

	std::unique_ptr<DisplayWindow> CreateWindow(
		const WindowSpec& spec, std::string* error) override;
	DesktopFacts Desktop(int32 left, int32 top) const override;
	void Run(AppClient& app) override;
	void Wake() override;
	Clock& GetClock() override { return fClock; }
	const char* Name() const override { return "web"; }

	// The windows' handles call these.
	void Forget(WebWindow* window);
	void Changed(WebWindow* window, const std::vector<IntRect>& rects);
	void Layout();

	// Browser input, in canvas pixels.
	void MouseEvent(
		InputEvent::Kind kind, float x, float y, uint32 buttons, uint32 modifiers, uint32 button);
	void KeyEvent(bool down, const char* key, const char* code, uint32 modifiers, bool repeat,
		bool* consumed);
	void FocusEvent(bool active);

private:
	// The plain window the canvas shows (the first shown), and the one in front of it.
	WebWindow* _Main() const;
	WebWindow* _Front() const;
	// Where a window's top-left pixel lies on the canvas.
	void _Origin(const WebWindow& window, int32* x, int32* y) const;
	// The canvas pixels a window covers.
	IntRect _Area(const WebWindow& window) const;
	void _Compose(const IntRect& canvasRect);

	WebClock fClock;
	std::string fCanvasSelector;
	std::vector<WebWindow*> fWindows;  // in the order made; later ones lie on top
	std::vector<uint32_t>
		fRgba;  // the canvas's RGBA bytes; kept, so that a hand-over does not allocate
	int32 fCanvasWidth = 0;
	int32 fCanvasHeight = 0;
	RankedMutex fWakeLock{LockRank::kDisplayQueue};
	ConditionVariable fWakeCondition;
	bool fWoken = false;
	// Pointer state: which window got the press, the buttons held, the last click.
	WebWindow* fPressed = nullptr;
	uint32 fButtons = 0;
	bigtime_t fLastClickTime = 0;
	float fLastClickX = 0;
	float fLastClickY = 0;
	int32 fClicks = 0;
	std::vector<std::string> fHeldKeys;
};

}  // namespace kit

#endif
