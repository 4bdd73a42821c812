// Puts one window's frames on the screen: its renderer and the texture the frames go into.
#include "sdl/SdlPresenter.h"

#include <SDL.h>

namespace kit {

SdlPresenter::~SdlPresenter()
{
	if (fTexture != nullptr)
		SDL_DestroyTexture(fTexture);
	if (fRenderer != nullptr)
		SDL_DestroyRenderer(fRenderer);
}

bool SdlPresenter::Open(SDL_Window* window, std::string* error)
{
	fWindow = window;
	// No vsync: a present must never stall the loop that also carries the input.
	fRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
	if (fRenderer == nullptr)
		fRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
	if (fRenderer == nullptr) {
		if (error != nullptr)
			*error = std::string("cannot create a renderer: ") + SDL_GetError();
		return false;
	}
	return true;
}

void SdlPresenter::Upload(const Surface& frame)
{
	if (frame.Width() <= 0 || frame.Height() <= 0)
		return;
	if (fTexture == nullptr || fTextureWidth != frame.Width()
		|| fTextureHeight != frame.Height()) {
		if (fTexture != nullptr)
			SDL_DestroyTexture(fTexture);
		// Nearest-neighbour, so a scaled window keeps its pixels sharp; the hint is read when
		// the texture is made.
		SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
		fTexture = SDL_CreateTexture(fRenderer, SDL_PIXELFORMAT_ARGB8888,
			SDL_TEXTUREACCESS_STREAMING, frame.Width(), frame.Height());
		if (fTexture == nullptr)
			return;
		SDL_SetTextureBlendMode(fTexture, SDL_BLENDMODE_NONE);
		fTextureWidth = frame.Width();
		fTextureHeight = frame.Height();
	}
	SDL_UpdateTexture(fTexture, nullptr, frame.Data(), int(frame.Width() * sizeof(uint32_t)));
}

void SdlPresenter::Render()
{
	if (fRenderer == nullptr)
		return;
	SDL_SetRenderDrawColor(fRenderer, 255, 255, 255, 255);
	SDL_RenderClear(fRenderer);
	// Drawn to the whole output rather than through a render scale, so that SDL leaves the
	// pointer's window coordinates alone and the display scales them back itself.
	if (fTexture != nullptr)
		SDL_RenderCopy(fRenderer, fTexture, nullptr, nullptr);
	SDL_RenderPresent(fRenderer);
}

const char* SdlPresenter::RendererName() const
{
	SDL_RendererInfo info;
	if (fRenderer == nullptr || SDL_GetRendererInfo(fRenderer, &info) != 0)
		return "";
	return info.name;
}

}  // namespace kit
