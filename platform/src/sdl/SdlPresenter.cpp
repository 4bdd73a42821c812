// Puts one window's frames on the screen: the window surface (no GL) or a renderer's texture.
//
// Supports: 32-bit window surfaces (XRGB or ARGB; on X11 the kit's own shared-memory image
// where it can be had, which the window's thread then shows itself), into which the window's
// handle copies each changed rectangle of frames at the window's own pixels, the surface then
// being the only copy the display keeps; the renderer updating only the changed part of its
// texture, which it stretches over the window's pixels where they differ (a Wayland output
// of another scale). Not yet:
// window surfaces of other depths (the renderer is used instead).
#include "sdl/SdlPresenter.h"

#include "support/EchoText.h"

#include "sdl/X11Framebuffer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

namespace kit {

namespace {

SDL_Rect ToSdl(const IntRect& rect)
{
	return SDL_Rect{rect.left, rect.top, rect.Width(), rect.Height()};
}

// SDL's window surface: the frame's pixels go straight into the window's framebuffer (on X11 a
// shared-memory image), and only the changed rectangles are handed to the server.
class SurfacePresenter : public SdlPresenter {
public:
	explicit SurfacePresenter(SDL_Window* window) : fWindow(window) {}

	bool Open(std::string* error)
	{
		SDL_Surface* surface = SDL_GetWindowSurface(fWindow);
		if (surface == nullptr) {
			*error = std::string("no window surface: ") + SDL_GetError();
			return false;
		}
		const Uint32 format = surface->format->format;
		if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
			*error = std::string("the window surface is ") + SDL_GetPixelFormatName(format)
				+ ", not 32-bit RGB";
			return false;
		}
		// The window shows white until the first frame, as the renderer's does.
		SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
		fLastSurface = surface;
		return true;
	}

	uint32_t* Pixels(size_t* pitch, IntRect* bounds, bool* lost) override
	{
		SDL_Surface* surface = SDL_GetWindowSurface(fWindow);
		if (surface == nullptr) {
			fLastSurface = nullptr;
			return nullptr;
		}
		if (surface != fLastSurface) {
			SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
			fLastSurface = surface;
			*lost = true;
		}
		*pitch = size_t(surface->pitch) / sizeof(uint32_t);
		*bounds = IntRect{0, 0, surface->w - 1, surface->h - 1};
		return static_cast<uint32_t*>(surface->pixels);
	}

	void Show(const std::vector<IntRect>& changed) override
	{
		SDL_Surface* surface = SDL_GetWindowSurface(fWindow);
		if (surface == nullptr)
			return;
		fRects.clear();
		const IntRect reach{0, 0, surface->w - 1, surface->h - 1};
		for (const IntRect& rect : changed) {
			const IntRect area = rect.Intersect(reach);
			if (!area.IsEmpty())
				fRects.push_back(ToSdl(area));
		}
		if (!fRects.empty())
			SDL_UpdateWindowSurfaceRects(fWindow, fRects.data(), int(fRects.size()));
	}

	void ShowAll() override
	{
		if (SDL_GetWindowSurface(fWindow) != nullptr)
			SDL_UpdateWindowSurface(fWindow);
	}

	// SDL may make the new surface where the old one was; it holds nothing of the frame.
	void Forget() override { fLastSurface = nullptr; }

	// Frames are copied into Pixels() by the window's handle; these would only be asked for
	// while there is no surface, when nothing can be shown.
	void Present(const Surface&, const std::vector<IntRect>&) override {}
	void Repaint(const Surface&) override {}

	const char* Name() const override { return "surface"; }

private:
	SDL_Window* fWindow;
	const SDL_Surface* fLastSurface = nullptr;
	std::vector<SDL_Rect> fRects;
};

// On X11, the window's own framebuffer shared with the server and put over the kit's own
// connection (sdl/X11Framebuffer): a window's thread shows its frames itself.
class SharedPresenter : public SdlPresenter {
public:
	SharedPresenter(SDL_Window* window, std::shared_ptr<X11Connection> connection)
		: fWindow(window), fConnection(std::move(connection))
	{}

	bool Open(std::string* error)
	{
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		if (SDL_GetWindowWMInfo(fWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
			*error = "the window is not an X11 window";
			return false;
		}
		fXWindow = uint32_t(info.info.x11.window);
		return _Match(error);
	}

	uint32_t* Pixels(size_t* pitch, IntRect* bounds, bool* lost) override
	{
		std::string error;
		if (!_Match(&error))
			return nullptr;
		*lost = fFresh;
		fFresh = false;
		*pitch = fFramebuffer->Pitch();
		*bounds = IntRect{0, 0, fFramebuffer->Width() - 1, fFramebuffer->Height() - 1};
		return fFramebuffer->Pixels();
	}

	void Show(const std::vector<IntRect>& changed) override
	{
		if (fFramebuffer != nullptr)
			fFramebuffer->Put(changed);
	}

	void ShowAll() override
	{
		if (fFramebuffer != nullptr)
			fFramebuffer->Put(
				{IntRect{0, 0, fFramebuffer->Width() - 1, fFramebuffer->Height() - 1}});
	}

	void Forget() override { fSizeChanged = true; }
	bool ShowsFromAnyThread() const override { return true; }

	void Present(const Surface&, const std::vector<IntRect>&) override {}
	void Repaint(const Surface&) override {}

	const char* Name() const override { return "surface"; }

private:
	// A framebuffer of the window's size: made anew (white, and so lost) when that changed.
	bool _Match(std::string* error)
	{
		if (fFramebuffer != nullptr && !fSizeChanged)
			return true;
		fSizeChanged = false;
		int width = 0;
		int height = 0;
		SDL_GetWindowSize(fWindow, &width, &height);
		if (fFramebuffer != nullptr && fFramebuffer->Width() == width
			&& fFramebuffer->Height() == height)
			return true;
		fFramebuffer.reset();
		fFramebuffer = X11Framebuffer::Open(fConnection, fXWindow, width, height, error);
		fFresh = true;
		return fFramebuffer != nullptr;
	}

	SDL_Window* fWindow;
	std::shared_ptr<X11Connection> fConnection;
	uint32_t fXWindow = 0;
	std::unique_ptr<X11Framebuffer> fFramebuffer;
	bool fSizeChanged = false;
	bool fFresh = true;
};

// A renderer (accelerated if there is one, else SDL's software one) and a streaming texture of
// the frame's size, drawn over the whole window.
class RendererPresenter : public SdlPresenter {
public:
	explicit RendererPresenter(SDL_Window* window) : fWindow(window) {}

	~RendererPresenter() override
	{
		if (fTexture != nullptr)
			SDL_DestroyTexture(fTexture);
		if (fRenderer != nullptr)
			SDL_DestroyRenderer(fRenderer);
	}

	bool Open(std::string* error)
	{
		// No vsync: a present must never stall the loop that also carries the input.
		fRenderer = SDL_CreateRenderer(fWindow, -1, SDL_RENDERER_ACCELERATED);
		if (fRenderer == nullptr)
			fRenderer = SDL_CreateRenderer(fWindow, -1, SDL_RENDERER_SOFTWARE);
		if (fRenderer == nullptr) {
			*error = std::string("cannot create a renderer: ") + SDL_GetError();
			return false;
		}
		SDL_RendererInfo info;
		if (SDL_GetRendererInfo(fRenderer, &info) == 0 && info.name != nullptr)
			fName = info.name;
		return true;
	}

	void Present(const Surface& frame, const std::vector<IntRect>& changed) override
	{
		if (!_MatchTexture(frame)) {
			_Upload(frame, frame.Bounds());
		} else {
			for (const IntRect& rect : changed)
				_Upload(frame, rect.Intersect(frame.Bounds()));
		}
		_Render();
	}

	void Repaint(const Surface& frame) override
	{
		_MatchTexture(frame);
		_Upload(frame, frame.Bounds());
		_Render();
	}

	const char* Name() const override { return fName.c_str(); }

private:
	// Makes the texture the frame's size; false when it had to be made anew.
	bool _MatchTexture(const Surface& frame)
	{
		if (frame.Width() <= 0 || frame.Height() <= 0)
			return true;
		if (fTexture != nullptr && fTextureWidth == frame.Width()
			&& fTextureHeight == frame.Height()) {
			return true;
		}
		if (fTexture != nullptr)
			SDL_DestroyTexture(fTexture);
		// Nearest-neighbour, so a scaled window keeps its pixels sharp; the hint is read when
		// the texture is made.
		SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
		fTexture = SDL_CreateTexture(fRenderer, SDL_PIXELFORMAT_ARGB8888,
			SDL_TEXTUREACCESS_STREAMING, frame.Width(), frame.Height());
		fTextureWidth = 0;
		fTextureHeight = 0;
		if (fTexture == nullptr)
			return false;
		SDL_SetTextureBlendMode(fTexture, SDL_BLENDMODE_NONE);
		fTextureWidth = frame.Width();
		fTextureHeight = frame.Height();
		return false;
	}

	void _Upload(const Surface& frame, const IntRect& area)
	{
		if (fTexture == nullptr || area.IsEmpty())
			return;
		const SDL_Rect rect = ToSdl(area);
		SDL_UpdateTexture(fTexture, &rect, frame.Row(area.top) + area.left,
			int(frame.Width() * sizeof(uint32_t)));
	}

	void _Render()
	{
		SDL_SetRenderDrawColor(fRenderer, 255, 255, 255, 255);
		SDL_RenderClear(fRenderer);
		// Drawn to the whole output rather than through a render scale, so that SDL leaves the
		// pointer's window coordinates alone and the display scales them back itself.
		if (fTexture != nullptr)
			SDL_RenderCopy(fRenderer, fTexture, nullptr, nullptr);
		SDL_RenderPresent(fRenderer);
	}

	SDL_Window* fWindow;
	SDL_Renderer* fRenderer = nullptr;
	SDL_Texture* fTexture = nullptr;
	int32 fTextureWidth = 0;
	int32 fTextureHeight = 0;
	std::string fName;
};

}  // namespace

bool ReadPresentPath(const char* value, PresentPath* path, std::string* error)
{
	if (value == nullptr || value[0] == '\0' || std::strcmp(value, "auto") == 0) {
		*path = PresentPath::kAuto;
	} else if (std::strcmp(value, "surface") == 0) {
		*path = PresentPath::kSurface;
	} else if (std::strcmp(value, "sdl-surface") == 0) {
		*path = PresentPath::kSdlSurface;
	} else if (std::strcmp(value, "renderer") == 0) {
		*path = PresentPath::kRenderer;
	} else {
		*error = "MORVAX_PRESENT is " + EchoText(value)
			+ "; it may be 'surface', 'sdl-surface', 'renderer' or 'auto'";
		return false;
	}
	return true;
}

std::unique_ptr<SdlPresenter> OpenPresenter(SDL_Window* window, PresentPath path,
	const char* videoDriver, const std::shared_ptr<X11Connection>& x11Connection,
	std::string* error)
{
	// Only X11 gives SDL a framebuffer of the window's own; elsewhere SDL would make one out of
	// a renderer anyway.
	const bool x11 = videoDriver != nullptr && std::strcmp(videoDriver, "x11") == 0;
	std::string surfaceError;
	// SDL's window surface stands in where the server will not share memory with the kit.
	if (x11Connection != nullptr && (path == PresentPath::kSurface || path == PresentPath::kAuto)) {
		auto shared = std::make_unique<SharedPresenter>(window, x11Connection);
		if (shared->Open(&surfaceError))
			return shared;
	}
	if (path == PresentPath::kSurface || path == PresentPath::kSdlSurface
		|| (path == PresentPath::kAuto && x11)) {
		auto surface = std::make_unique<SurfacePresenter>(window);
		if (surface->Open(&surfaceError))
			return surface;
		if (path == PresentPath::kSurface || path == PresentPath::kSdlSurface) {
			*error = surfaceError + " (MORVAX_PRESENT is '"
				+ (path == PresentPath::kSurface ? "surface" : "sdl-surface") + "')";
			return nullptr;
		}
	}
	auto renderer = std::make_unique<RendererPresenter>(window);
	if (renderer->Open(error))
		return renderer;
	if (!surfaceError.empty())
		*error = surfaceError + "; " + *error;
	return nullptr;
}

}  // namespace kit
