// Puts one window's frames on the screen: its renderer and the texture the frames go into.
#ifndef KIT_SDL_SDL_PRESENTER_H
#define KIT_SDL_SDL_PRESENTER_H

#include "render/Surface.h"

#include <SupportDefs.h>

#include <string>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace kit {

// Lives on the display's thread, like every SDL object.
class SdlPresenter {
public:
	SdlPresenter() = default;
	~SdlPresenter();
	SdlPresenter(const SdlPresenter&) = delete;
	SdlPresenter& operator=(const SdlPresenter&) = delete;

	// An accelerated renderer if there is one, else the software one (as under Xvfb).
	bool Open(SDL_Window* window, std::string* error);
	// Copies the frame into the texture; the texture follows the frame's size.
	void Upload(const Surface& frame);
	// Draws the texture over the whole window, nearest-neighbour, and shows it.
	void Render();
	bool HasFrame() const { return fTexture != nullptr; }
	const char* RendererName() const;

private:
	SDL_Window* fWindow = nullptr;
	SDL_Renderer* fRenderer = nullptr;
	SDL_Texture* fTexture = nullptr;
	int32 fTextureWidth = 0;
	int32 fTextureHeight = 0;
};

}  // namespace kit

#endif
