// The web display: frames onto the page's canvas, the browser's input to the kit's windows.
//
// The canvas shows the first plain window at its own size (one canvas pixel per window pixel;
// the page scales the canvas to the viewport). A modal window (an alert) is drawn over it where
// the kit placed it relative to that window, and takes the keys and the clicks that land on it.
#include "web/WebDisplay.h"

#include "support/Cooperative.h"
#include "web/CanvasFrame.h"
#include "web/WebKeys.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

constexpr bigtime_t kDoubleClickTime = 500000;
constexpr float kDoubleClickDistance = 4;

}  // namespace

// The page's side: the canvas's size, a rectangle of pixels, and where the pointer is.
// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, kit_web_canvas_size, (const char* selector, int width, int height), {
	var canvas = document.querySelector(UTF8ToString(selector));
	if (!canvas)
		return;
	canvas.width = width;
	canvas.height = height;
	if (Module["onCanvasSized"])
		Module["onCanvasSized"](width, height);
});
// clang-format on

// Pixels onto the canvas: the rectangle (dirtyX, dirtyY, dirtyWidth, dirtyHeight) of a
// width x height picture whose top-left corner lies at (x, y) on the canvas. The picture is
// seen in place on the program's memory; the view is kept for the next hand-over from the
// same picture, and made anew when the memory has grown (which replaces its buffer). The
// context is asked for low latency (desynchronized): a browser that keeps the canvas's last
// shown frame apart otherwise copies or waits for it at the first put after each paint,
// which cost more than all of a move's small puts; where it is not offered it is ignored.
// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, kit_web_put, (const char* selector, const uint8_t* rgba, int width, int height,
	int x, int y, int dirtyX, int dirtyY, int dirtyWidth, int dirtyHeight), {
	var canvases = Module["kitCanvases"] || (Module["kitCanvases"] = {});
	var canvas = canvases[selector];
	if (!canvas) {
		canvas = document.querySelector(UTF8ToString(selector));
		if (!canvas)
			return;
		canvases[selector] = canvas;
		canvas.kitContext = canvas.getContext("2d", {alpha: false, desynchronized: true});
	}
	var image = canvas.kitImage;
	if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba
		|| image.width !== width || image.height !== height) {
		image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
			width, height);
		canvas.kitImage = image;
	}
	canvas.kitContext.putImageData(image, x, y, dirtyX, dirtyY, dirtyWidth, dirtyHeight);
	if (Module["onFrame"])
		Module["onFrame"]();
});
// clang-format on

// clientX/clientY -> canvas pixels.
// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, kit_web_to_canvas, (const char* selector, double clientX, double clientY,
	float* x, float* y), {
	var canvas = document.querySelector(UTF8ToString(selector));
	var rect = canvas.getBoundingClientRect();
	var sx = rect.width > 0 ? canvas.width / rect.width : 1;
	var sy = rect.height > 0 ? canvas.height / rect.height : 1;
	HEAPF32[x >> 2] = Math.floor((clientX - rect.left) * sx);
	HEAPF32[y >> 2] = Math.floor((clientY - rect.top) * sy);
});
// clang-format on

// The room the page has for the canvas, in device pixels.
// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, kit_web_room, (int* width, int* height), {
	var ratio = window.devicePixelRatio || 1;
	var room = Module["canvasRoom"] ? Module["canvasRoom"]() : [window.innerWidth,
		window.innerHeight];
	HEAP32[width >> 2] = Math.floor(room[0] * ratio);
	HEAP32[height >> 2] = Math.floor(room[1] * ratio);
});
// clang-format on

// The JavaScript inside stays as written: the formatter would split its operators.
// clang-format off
EM_JS(void, kit_web_ended, (), {
	if (Module["onGameEnded"])
		Module["onGameEnded"]();
});
// clang-format on

class WebWindow : public DisplayWindow {
public:
	WebWindow(WebDisplay* display, const WindowSpec& spec)
		: fDisplay(display),
		  fSpec(spec),
		  fScale(std::max(spec.scale, int32(1))),
		  fPixels(spec.width * fScale, spec.height * fScale)
	{}

	~WebWindow() override
	{
		if (fDisplay != nullptr)
			fDisplay->Forget(this);
	}

	uint64_t Present(const Surface& frame, const std::vector<IntRect>& changed) override
	{
		// Only what differs from the last frame goes to the canvas: a repaint that draws the
		// same pixels again (the whole board for a move) hands over the cells that changed.
		std::vector<IntRect> rects;
		if (frame.Width() != fPixels.Width() || frame.Height() != fPixels.Height()) {
			fPixels.TakeAll(frame);
			rects.push_back(fPixels.Bounds());
		} else {
			rects = fPixels.Take(frame, changed);
		}
		if (fShown && fDisplay != nullptr && !rects.empty())
			fDisplay->Changed(this, rects);
		return ++fSerial;
	}

	// The canvas has the frame as soon as Present() returns; the browser shows it with its
	// next paint.
	void WaitPresented(uint64_t) override {}

	void Show() override { _SetShown(true); }
	void Hide() override { _SetShown(false); }
	void Raise() override {}
	// A page cannot be minimised by its program; the tab stays as it is.
	void Minimize(bool) override {}
	void SetIcons(const std::vector<Surface>&) override {}

	const WindowSpec& Spec() const { return fSpec; }
	// Canvas pixels: the application's pixels times the scale.
	int32 Width() const { return fPixels.Width(); }
	int32 Height() const { return fPixels.Height(); }
	int32 Scale() const { return fScale; }
	const CanvasFrame& Pixels() const { return fPixels; }
	bool IsShown() const { return fShown; }
	WindowClient* Client() const { return fSpec.client; }
	void Detach() { fDisplay = nullptr; }

private:
	void _SetShown(bool shown)
	{
		if (fShown == shown)
			return;
		fShown = shown;
		if (fDisplay != nullptr)
			fDisplay->Layout();
	}

	WebDisplay* fDisplay;
	WindowSpec fSpec;
	int32 fScale;
	CanvasFrame fPixels;
	bool fShown = false;
	uint64_t fSerial = 0;
};

bigtime_t WebClock::Now() const
{
	return web::NowMicros();
}

void WebClock::WaitUntil(
	ConditionVariable& cv, std::unique_lock<std::mutex>& lock, bigtime_t deadline)
{
	cv.WaitMicros(lock, deadline == B_INFINITE_TIMEOUT ? INT64_MAX : deadline);
}

namespace {

WebModifiers ModifiersOf(const EmscriptenMouseEvent& event)
{
	return WebModifiers{
		event.shiftKey != 0, event.ctrlKey != 0, event.altKey != 0, event.metaKey != 0};
}

WebModifiers ModifiersOf(const EmscriptenKeyboardEvent& event)
{
	return WebModifiers{
		event.shiftKey != 0, event.ctrlKey != 0, event.altKey != 0, event.metaKey != 0};
}

const char* sSelector = nullptr;

EM_BOOL
OnMouse(int type, const EmscriptenMouseEvent* event, void* data)
{
	WebDisplay* display = static_cast<WebDisplay*>(data);
	float x = 0;
	float y = 0;
	kit_web_to_canvas(sSelector, double(event->clientX), double(event->clientY), &x, &y);
	InputEvent::Kind kind = InputEvent::kMouseMoved;
	if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
		kind = InputEvent::kMouseDown;
	else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
		kind = InputEvent::kMouseUp;
	display->MouseEvent(kind, x, y, TranslateWebButtons(event->buttons),
		TranslateWebModifiers(ModifiersOf(*event)), TranslateWebButton(event->button));
	// Presses on the canvas are the game's: no text selection, no focus moving elsewhere.
	return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL
OnKey(int type, const EmscriptenKeyboardEvent* event, void* data)
{
	WebDisplay* display = static_cast<WebDisplay*>(data);
	WebModifiers modifiers = ModifiersOf(*event);
	if (IsBrowserShortcut(event->key, modifiers))
		return EM_FALSE;
	bool consumed = false;
	display->KeyEvent(type == EMSCRIPTEN_EVENT_KEYDOWN, event->key, event->code,
		TranslateWebModifiers(modifiers), event->repeat != 0, &consumed);
	// What the game takes, the browser does not also act on (Ctrl+P does not print).
	return consumed ? EM_TRUE : EM_FALSE;
}

EM_BOOL
OnFocus(int type, const EmscriptenFocusEvent*, void* data)
{
	static_cast<WebDisplay*>(data)->FocusEvent(type == EMSCRIPTEN_EVENT_FOCUS);
	return EM_FALSE;
}

}  // namespace

WebDisplay::WebDisplay(const char* canvasId) : fCanvasSelector(std::string("#") + canvasId)
{
	sSelector = fCanvasSelector.c_str();
	const char* canvas = fCanvasSelector.c_str();
	emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
	// Moves and releases anywhere on the page, so that a press keeps its window to the end.
	emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
	emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
	emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
	emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
	emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
	emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
}

WebDisplay::~WebDisplay()
{
	emscripten_html5_remove_all_event_listeners();
	for (WebWindow* window : fWindows)
		window->Detach();
	sSelector = nullptr;
}

std::unique_ptr<DisplayWindow> WebDisplay::CreateWindow(const WindowSpec& spec, std::string* error)
{
	if (spec.width <= 0 || spec.height <= 0) {
		if (error != nullptr)
			*error = "a window needs a size";
		return nullptr;
	}
	auto window = std::make_unique<WebWindow>(this, spec);
	fWindows.push_back(window.get());
	return window;
}

DesktopFacts WebDisplay::Desktop(int32, int32) const
{
	// The page's room in device pixels: the scale rule then draws the game as large as fits,
	// at the screen's own pixels (a device-pixel ratio of 2 alone gives at least 2 where
	// there is room).
	int width = 0;
	int height = 0;
	kit_web_room(&width, &height);
	DesktopFacts facts;
	facts.usable = ScreenRect{0, 0, std::max(width, 1), std::max(height, 1)};
	return facts;
}

void WebDisplay::Forget(WebWindow* window)
{
	fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), window), fWindows.end());
	if (fPressed == window)
		fPressed = nullptr;
	Layout();
}

WebWindow* WebDisplay::_Main() const
{
	for (WebWindow* window : fWindows) {
		if (window->IsShown() && !window->Spec().modal)
			return window;
	}
	return nullptr;
}

WebWindow* WebDisplay::_Front() const
{
	for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
		if ((*it)->IsShown())
			return *it;
	}
	return nullptr;
}

void WebDisplay::_Origin(const WebWindow& window, int32* x, int32* y) const
{
	WebWindow* main = _Main();
	if (main == nullptr || main == &window) {
		*x = 0;
		*y = 0;
		return;
	}
	// An alert goes over the middle of the window it belongs to, as on the desktop; the
	// canvas has room for nothing else.
	*x = std::max(0, (fCanvasWidth - window.Width()) / 2);
	*y = std::max(0, (fCanvasHeight - window.Height()) / 2);
}

IntRect WebDisplay::_Area(const WebWindow& window) const
{
	int32 x = 0;
	int32 y = 0;
	_Origin(window, &x, &y);
	return IntRect{x, y, x + window.Width() - 1, y + window.Height() - 1};
}

void WebDisplay::Layout()
{
	WebWindow* main = _Main();
	int32 width = main != nullptr ? main->Width() : 0;
	int32 height = main != nullptr ? main->Height() : 0;
	if (main == nullptr) {
		// Only a modal window (or nothing): the canvas takes the front one's size.
		if (WebWindow* front = _Front()) {
			width = front->Width();
			height = front->Height();
		}
	}
	if (width != fCanvasWidth || height != fCanvasHeight) {
		fCanvasWidth = width;
		fCanvasHeight = height;
		kit_web_canvas_size(fCanvasSelector.c_str(), width, height);
	}
	if (width > 0 && height > 0)
		_Compose(IntRect{0, 0, width - 1, height - 1});
}

void WebDisplay::Changed(WebWindow* window, const std::vector<IntRect>& rects)
{
	int32 x = 0;
	int32 y = 0;
	_Origin(*window, &x, &y);
	for (const IntRect& rect : rects)
		_Compose(IntRect{rect.left + x, rect.top + y, rect.right + x, rect.bottom + y});
}

void WebDisplay::_Compose(const IntRect& wanted)
{
	IntRect rect = wanted.Intersect(IntRect{0, 0, fCanvasWidth - 1, fCanvasHeight - 1});
	if (rect.IsEmpty())
		return;
	// Where one window alone lies under the rectangle (the game's window, almost always),
	// its own pixels go to the canvas as they are.
	WebWindow* alone = nullptr;
	int32 under = 0;
	for (WebWindow* window : fWindows) {
		if (!window->IsShown())
			continue;
		const IntRect on = rect.Intersect(_Area(*window));
		if (on.IsEmpty())
			continue;
		under++;
		alone = on == rect ? window : nullptr;
	}
	if (under == 1 && alone != nullptr) {
		const IntRect area = _Area(*alone);
		const int32 ox = area.left;
		const int32 oy = area.top;
		const CanvasFrame& pixels = alone->Pixels();
		kit_web_put(fCanvasSelector.c_str(), reinterpret_cast<const uint8_t*>(pixels.Data()),
			pixels.Width(), pixels.Height(), ox, oy, rect.left - ox, rect.top - oy, rect.Width(),
			rect.Height());
		return;
	}

	int32 width = rect.Width();
	int32 height = rect.Height();
	fRgba.assign(size_t(width) * size_t(height), 0xff000000u);
	// Bottom to top: the plain window, then what lies over it.
	for (WebWindow* window : fWindows) {
		if (!window->IsShown())
			continue;
		const IntRect area = _Area(*window);
		const IntRect on = rect.Intersect(area);
		if (on.IsEmpty())
			continue;
		const int32 ox = area.left;
		const int32 oy = area.top;
		const CanvasFrame& pixels = window->Pixels();
		for (int32 cy = on.top; cy <= on.bottom; cy++) {
			memcpy(
				fRgba.data() + size_t(cy - rect.top) * size_t(width) + size_t(on.left - rect.left),
				pixels.Row(cy - oy) + (on.left - ox), size_t(on.Width()) * sizeof(uint32_t));
		}
	}
	kit_web_put(fCanvasSelector.c_str(), reinterpret_cast<const uint8_t*>(fRgba.data()), width,
		height, rect.left, rect.top, 0, 0, width, height);
}

void WebDisplay::MouseEvent(
	InputEvent::Kind kind, float x, float y, uint32 buttons, uint32 modifiers, uint32 button)
{
	// A press goes to the window under it (the front one where they overlap); moves and the
	// release go where the press went, or else to the window under the pointer.
	WebWindow* target = nullptr;
	if (kind != InputEvent::kMouseDown && fPressed != nullptr)
		target = fPressed;
	if (target == nullptr) {
		for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
			WebWindow* window = *it;
			if (!window->IsShown())
				continue;
			int32 ox = 0;
			int32 oy = 0;
			_Origin(*window, &ox, &oy);
			if (x >= ox && y >= oy && x < ox + window->Width() && y < oy + window->Height()) {
				target = window;
				break;
			}
		}
	}
	if (kind == InputEvent::kMouseDown) {
		fButtons |= button;
		fPressed = target;
	} else if (kind == InputEvent::kMouseUp) {
		fButtons &= ~button;
		if (fButtons == 0)
			fPressed = nullptr;
	} else {
		fButtons = buttons;
	}
	if (target == nullptr)
		return;
	int32 ox = 0;
	int32 oy = 0;
	_Origin(*target, &ox, &oy);
	InputEvent event;
	event.kind = kind;
	event.x = float(LogicalPixel(int32(x) - ox, target->Scale()));
	event.y = float(LogicalPixel(int32(y) - oy, target->Scale()));
	event.buttons = fButtons;
	event.modifiers = modifiers;
	event.when = fClock.Now();
	if (kind == InputEvent::kMouseDown) {
		bool near = std::abs(x - fLastClickX) <= kDoubleClickDistance
			&& std::abs(y - fLastClickY) <= kDoubleClickDistance;
		fClicks = (near && event.when - fLastClickTime <= kDoubleClickTime) ? fClicks + 1 : 1;
		fLastClickTime = event.when;
		fLastClickX = x;
		fLastClickY = y;
		event.clicks = fClicks;
	}
	target->Client()->HandleInput(event);
}

void WebDisplay::KeyEvent(
	bool down, const char* key, const char* code, uint32 modifiers, bool repeat, bool* consumed)
{
	*consumed = false;
	WebWindow* target = _Front();
	if (target == nullptr)
		return;
	InputEvent event;
	event.kind = down ? InputEvent::kKeyDown : InputEvent::kKeyUp;
	event.modifiers = modifiers;
	event.when = fClock.Now();
	if (!TranslateWebKey(key, code, modifiers, &event))
		return;
	std::string name(code);
	auto held = std::find(fHeldKeys.begin(), fHeldKeys.end(), name);
	if (down) {
		event.repeat = repeat ? 1 : 0;
		if (held == fHeldKeys.end())
			fHeldKeys.push_back(name);
	} else if (held != fHeldKeys.end()) {
		fHeldKeys.erase(held);
	}
	*consumed = true;
	target->Client()->HandleInput(event);
}

void WebDisplay::FocusEvent(bool active)
{
	WebWindow* target = _Front();
	if (target == nullptr)
		return;
	InputEvent event;
	event.kind = InputEvent::kActivated;
	event.active = active;
	event.when = fClock.Now();
	target->Client()->HandleInput(event);
}

void WebDisplay::Run(AppClient& app)
{
	bool running = app.HandlePendingMessages();
	while (running) {
		{
			RankedLock lock(fWakeLock);
			fWakeCondition.wait(lock, [this] { return fWoken; });
			fWoken = false;
		}
		running = app.HandlePendingMessages();
	}
	kit_web_ended();
}

void WebDisplay::Wake()
{
	std::lock_guard<RankedMutex> lock(fWakeLock);
	fWoken = true;
	fWakeCondition.notify_all();
}

}  // namespace kit
