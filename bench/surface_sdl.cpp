// The floor the game's display is held to: the smallest SDL2 program that puts a software-drawn
// 321 x 321 frame on the screen through SDL's own window surface, with framebuffer acceleration
// off (on X11: shared-memory images, no GL), scaled by the same whole factor the kit picks, and
// hands over only the cells that changed.
//
// Without arguments it shows a white frame and sleeps in SDL_WaitEvent; each key press moves a
// dark cursor cell between the two cells under a 20-pixel band (content (0, 20) and (20, 20)),
// handing over those two 20 x 20 cells. With --pulse it paints three cells every 10,000 µs on
// an absolute clock for 2,000 pulses and prints how the period kept up and what it cost, as
// bench/floor_window does for the game.
#include <SDL.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kContent = 321;
constexpr int kCell = 20;
constexpr int kBand = 20;
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kCursor = 0xff2d2d2d;
constexpr int64_t kPeriod = 10000;
constexpr size_t kPulses = 2000;

int64_t NowUs()
{
	timespec now{};
	clock_gettime(CLOCK_MONOTONIC, &now);
	return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int64_t CpuUs()
{
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	return int64_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec
		+ usage.ru_stime.tv_usec;
}

// The kit's rule: the largest whole factor that keeps the window within 85 % of the screen.
int ScaleFor(int screenWidth, int screenHeight)
{
	int factor = std::min(screenWidth * 85 / 100 / kContent, screenHeight * 85 / 100 / kContent);
	return std::max(factor, 1);
}

class Screen {
public:
	Screen(SDL_Window* window, int scale)
		: fWindow(window), fScale(scale), fFrame(kContent * kContent, kWhite)
	{}

	// One content cell (x, y in content pixels) painted in the frame.
	void Paint(int left, int top, uint32_t color)
	{
		for (int y = top; y < top + kCell - 1 && y < kContent; y++)
			std::fill_n(&fFrame[size_t(y) * kContent + size_t(left)], kCell - 1, color);
		fDamage.push_back(SDL_Rect{left, top, kCell, kCell});
	}

	// The damaged content rectangles scaled into the window surface and handed over.
	bool Hand(bool all)
	{
		SDL_Surface* surface = SDL_GetWindowSurface(fWindow);
		if (surface == nullptr)
			return false;
		if (all) {
			fDamage.assign(1, SDL_Rect{0, 0, kContent, kContent});
		}
		std::vector<SDL_Rect> screen;
		for (const SDL_Rect& r : fDamage) {
			for (int y = r.y; y < r.y + r.h; y++) {
				const uint32_t* from = &fFrame[size_t(y) * kContent];
				for (int dy = 0; dy < fScale; dy++) {
					auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels)
						+ size_t(y * fScale + dy) * size_t(surface->pitch));
					for (int x = r.x; x < r.x + r.w; x++) {
						for (int dx = 0; dx < fScale; dx++)
							to[x * fScale + dx] = from[x];
					}
				}
			}
			screen.push_back(SDL_Rect{r.x * fScale, r.y * fScale, r.w * fScale, r.h * fScale});
		}
		fDamage.clear();
		return SDL_UpdateWindowSurfaceRects(fWindow, screen.data(), int(screen.size())) == 0;
	}

private:
	SDL_Window* fWindow;
	int fScale;
	std::vector<uint32_t> fFrame;
	std::vector<SDL_Rect> fDamage;
};

void PrintPulses(const std::vector<int64_t>& arrivals, int64_t cpu)
{
	const size_t pulses = arrivals.size() - 1;
	std::vector<double> late;
	int64_t tick = 0;
	int64_t lateByPeriod = 0;
	int64_t gapMax = 0;
	for (size_t i = 1; i < arrivals.size(); i++) {
		const int64_t elapsed = arrivals[i] - arrivals[0];
		gapMax = std::max(gapMax, arrivals[i] - arrivals[i - 1]);
		const int64_t next = std::max(tick + 1, elapsed / kPeriod);
		if (elapsed - (tick + 1) * kPeriod > kPeriod)
			lateByPeriod++;
		tick = next;
		late.push_back(double(elapsed - tick * kPeriod));
	}
	std::sort(late.begin(), late.end());
	const int64_t wall = arrivals.back() - arrivals[0];
	std::printf("pulses=%zu\n", pulses);
	std::printf(
		"mean_period_us=%.3f\n", double(arrivals.back() - arrivals[1]) / double(pulses - 1));
	std::printf(
		"late_p99_us=%.0f\n", late[std::min(late.size() - 1, size_t(double(late.size()) * 0.99))]);
	std::printf("late_max_us=%.0f\n", late.back());
	std::printf("late_by_period=%lld\n", (long long)lateByPeriod);
	std::printf("gap_max_us=%lld\n", (long long)gapMax);
	std::printf("cpu_percent=%.2f\n", wall > 0 ? 100.0 * double(cpu) / double(wall) : 0.0);
}

// Three cells a pulse, walking the board's 16 x 14 cells, on an absolute 10 ms grid.
void RunPulses(Screen& screen)
{
	std::vector<int64_t> arrivals;
	arrivals.reserve(kPulses + 1);
	const int64_t cpuStart = CpuUs();
	arrivals.push_back(NowUs());
	timespec due{};
	clock_gettime(CLOCK_MONOTONIC, &due);
	const uint32_t colours[3] = {0xff1414a0, 0xffdc1414, 0xff55af34};
	int cell = 0;
	for (size_t i = 0; i < kPulses; i++) {
		due.tv_nsec += kPeriod * 1000;
		if (due.tv_nsec >= 1000000000) {
			due.tv_nsec -= 1000000000;
			due.tv_sec++;
		}
		while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
		}
		arrivals.push_back(NowUs());
		SDL_Event event;
		while (SDL_PollEvent(&event)) {
		}
		for (int k = 0; k < 3; k++, cell++)
			screen.Paint((cell % 16) * kCell, kBand + (cell / 16 % 14) * kCell, colours[k]);
		screen.Hand(false);
	}
	PrintPulses(arrivals, CpuUs() - cpuStart);
}

}  // namespace

int main(int argc, char** argv)
{
	const bool pulse = argc > 1 && std::strcmp(argv[1], "--pulse") == 0;
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		std::fprintf(stderr, "surface_sdl: %s\n", SDL_GetError());
		return 1;
	}
	SDL_Rect usable{0, 0, kContent, kContent};
	SDL_GetDisplayUsableBounds(0, &usable);
	// MORVAX_SCALE says the factor outright, as it does for the game.
	int scale = ScaleFor(usable.w, usable.h);
	if (const char* forced = std::getenv("MORVAX_SCALE");
		forced != nullptr && std::atoi(forced) > 0)
		scale = std::atoi(forced);
	SDL_Window* window =
		SDL_CreateWindow("surface_sdl", 100, 100, kContent * scale, kContent * scale, 0);
	if (window == nullptr) {
		std::fprintf(stderr, "surface_sdl: %s\n", SDL_GetError());
		SDL_Quit();
		return 1;
	}
	Screen screen(window, scale);
	if (!screen.Hand(true)) {
		std::fprintf(stderr, "surface_sdl: no window surface: %s\n", SDL_GetError());
		SDL_Quit();
		return 1;
	}
	std::printf("ready\n");
	std::fflush(stdout);

	if (pulse) {
		RunPulses(screen);
	} else {
		SDL_Event event;
		int presses = 0;
		while (SDL_WaitEvent(&event)) {
			if (event.type == SDL_QUIT)
				break;
			// Repeats count: SDL takes a quick release and press of one key for one.
			if (event.type == SDL_KEYDOWN) {
				const bool first = presses++ % 2 == 0;
				screen.Paint(0, kBand, first ? kCursor : kWhite);
				screen.Paint(kCell, kBand, first ? kWhite : kCursor);
				screen.Hand(false);
			}
			if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
				SDL_UpdateWindowSurface(window);
		}
	}
	SDL_DestroyWindow(window);
	SDL_Quit();
	return 0;
}
