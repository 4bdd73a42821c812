// A real SDL window with a test pattern, for measuring the display by hand and in bench/; prints
// each input event it gets as one line and ends when its close box is pressed.
#include "sdl/SdlDisplay.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

class PatternClient : public kit::WindowClient, public kit::AppClient {
public:
	explicit PatternClient(kit::Display& display) : fDisplay(display) {}

	void HandleInput(const kit::InputEvent& event) override
	{
		std::string bytes(event.bytes, size_t(event.numBytes));
		std::printf("event %d x %.2f y %.2f buttons %u clicks %d modifiers %u key %d repeat %d "
					"active %d bytes %zu:",
			int(event.kind), double(event.x), double(event.y), unsigned(event.buttons),
			int(event.clicks), unsigned(event.modifiers), int(event.key), int(event.repeat),
			int(event.active), bytes.size());
		for (unsigned char c : bytes)
			std::printf(" %u", unsigned(c));
		std::printf("\n");
		std::fflush(stdout);
		if (event.kind == kit::InputEvent::kCloseRequested) {
			fQuit = true;
			fDisplay.Wake();
		}
	}

	bool HandlePendingMessages() override { return !fQuit; }

private:
	kit::Display& fDisplay;
	std::atomic<bool> fQuit{false};
};

}  // namespace

int main()
{
	std::string error;
	std::shared_ptr<kit::Display> display = kit::CreateSdlDisplay(&error);
	if (display == nullptr) {
		std::fprintf(stderr, "sdl_pattern: %s\n", error.c_str());
		return 1;
	}
	PatternClient client(*display);

	kit::WindowSpec spec;
	spec.title = "sdl_pattern";
	spec.left = 100;
	spec.top = 100;
	spec.width = 321;
	spec.height = 321;
	spec.client = &client;
	std::unique_ptr<kit::DisplayWindow> window = display->CreateWindow(spec, &error);
	if (window == nullptr) {
		std::fprintf(stderr, "sdl_pattern: %s\n", error.c_str());
		return 1;
	}

	// Cells of 20 pixels in four colours with one-pixel seams, so that scaling shows.
	kit::Surface frame(321, 321);
	const uint32_t colours[4] = {kit::PackColor(40, 80, 200), kit::PackColor(200, 40, 40),
		kit::PackColor(128, 128, 128), kit::PackColor(40, 160, 60)};
	for (int32_t y = 0; y < frame.Height(); y++) {
		for (int32_t x = 0; x < frame.Width(); x++) {
			bool seam = x % 20 == 19 || y % 20 == 19;
			frame.SetPixel(x, y, seam ? 0xffffffff : colours[(x / 20 + y / 20) % 4]);
		}
	}
	// A 16 x 16 icon: opaque red with a transparent corner.
	kit::Surface icon(16, 16, kit::PackColor(200, 40, 40));
	icon.SetPixel(0, 0, 0);
	window->SetIcon(icon);
	window->PresentAll(frame);
	window->Show();
	std::printf("ready\n");
	std::fflush(stdout);
	display->Run(client);
	return 0;
}
