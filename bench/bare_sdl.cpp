// The smallest SDL2 program that opens a 321 x 321 window and presents one frame, then sleeps in
// SDL_WaitEvent until closed: the floor the kit's display is measured against. A key press
// presents a frame of the other colour (white, grey), the floor for input latency.
#include <SDL.h>

#include <cstdio>

int main(int, char**)
{
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
		return 1;
	}
	SDL_Window* window = SDL_CreateWindow("bare_sdl", 100, 100, 321, 321, 0);
	SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
	if (renderer == nullptr) {
		std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
		SDL_Quit();
		return 1;
	}
	SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
	SDL_RenderClear(renderer);
	SDL_RenderPresent(renderer);
	std::printf("ready\n");
	std::fflush(stdout);

	SDL_Event event;
	bool white = true;
	while (SDL_WaitEvent(&event)) {
		if (event.type == SDL_QUIT)
			break;
		if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
			white = !white;
			const Uint8 level = white ? 255 : 128;
			SDL_SetRenderDrawColor(renderer, level, level, level, 255);
			SDL_RenderClear(renderer);
			SDL_RenderPresent(renderer);
		}
		if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
			SDL_RenderClear(renderer);
			SDL_RenderPresent(renderer);
		}
	}
	SDL_DestroyRenderer(renderer);
	SDL_DestroyWindow(window);
	SDL_Quit();
	return 0;
}
