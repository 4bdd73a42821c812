// Figures for the rasterizer and the text: a whole board repaint and a line of the score band.
#include "render/FontEngine.h"
#include "render/Rasterizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

using kit::Canvas;
using kit::PackColor;
using kit::Surface;

constexpr int32_t kCell = 20;

// The bytes a primitive writes, counted from its covered pixels, so that the figure follows
// the same geometry the game draws.
struct Counter {
	Canvas canvas;
	int64_t bytes = 0;
};

void Rect(Counter& c, bool fill, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color)
{
	if (fill) {
		kit::FillRect(c.canvas, float(l), float(t), float(r), float(b), color);
		c.bytes += int64_t(r - l + 1) * (b - t + 1) * 4;
	} else {
		kit::StrokeRect(c.canvas, float(l), float(t), float(r), float(b), color);
		c.bytes += int64_t(2 * (r - l + 1) + 2 * (b - t - 1)) * 4;
	}
}

// One cell as the game paints it: blanked, then its shape's primitives in order.
void PaintCell(Counter& c, int32_t column, int32_t row, int32_t code)
{
	const int32_t X = column * kCell;
	const int32_t Y = row * kCell;
	Rect(c, true, X, Y, X + 19, Y + 19, PackColor(255, 255, 255));
	switch (code) {
		case 1:
			Rect(c, false, X + 2, Y + 2, X + 17, Y + 17, PackColor(20, 20, 220));
			Rect(c, false, X + 3, Y + 3, X + 16, Y + 16, PackColor(20, 20, 200));
			Rect(c, false, X + 4, Y + 4, X + 15, Y + 15, PackColor(20, 20, 180));
			Rect(c, true, X + 5, Y + 5, X + 14, Y + 14, PackColor(20, 20, 160));
			break;
		case 2: {
			const float cx = float(X + 10);
			const float cy = float(Y + 10);
			kit::StrokeEllipse(c.canvas, cx, cy, 8, 8, PackColor(160, 20, 20));
			kit::FillEllipse(c.canvas, cx, cy, 7, 7, PackColor(180, 20, 20));
			kit::StrokeEllipse(c.canvas, cx, cy, 6, 6, PackColor(200, 20, 20));
			kit::FillEllipse(c.canvas, cx, cy, 5, 5, PackColor(220, 20, 20));
			// Pixel counts of the four primitives at these radii (outline = disc less the
			// disc one smaller): discs of radius 8, 7, 6, 5 hold 225, 177, 137, 97 pixels.
			c.bytes += int64_t((225 - 177) + 177 + (137 - 97) + 97) * 4;
			break;
		}
		case 3:
			Rect(c, true, X + 5, Y + 1, X + 14, Y + 18, PackColor(100, 100, 100));
			Rect(c, true, X + 1, Y + 5, X + 18, Y + 14, PackColor(100, 100, 100));
			Rect(c, false, X + 6, Y + 2, X + 13, Y + 17, PackColor(80, 80, 80));
			Rect(c, false, X + 2, Y + 6, X + 17, Y + 13, PackColor(80, 80, 80));
			Rect(c, false, X + 7, Y + 3, X + 12, Y + 16, PackColor(60, 60, 60));
			Rect(c, false, X + 3, Y + 7, X + 16, Y + 12, PackColor(60, 60, 60));
			break;
		case 4:
			for (int32_t k = 1; k <= 18; k++) {
				const int32_t h = k / 2;
				kit::StrokeLine(c.canvas, float(X + 9 + h), float(Y + k), float(X + 9 - h),
					float(Y + k),
					PackColor(uint8_t(40 + 5 * (k - 1)), uint8_t(220 - 5 * (k - 1)),
						uint8_t(70 - 2 * (k - 1))));
				c.bytes += int64_t(2 * h + 1) * 4;
			}
			break;
		default: break;
	}
}

// Counts a disc's pixels the slow way, to check the constants above once per run.
int64_t DiscPixels(Surface& scratch, float radius)
{
	std::fill_n(scratch.Data(), size_t(scratch.Width()) * size_t(scratch.Height()), 0u);
	const Canvas canvas{&scratch, 0, 0, scratch.Bounds()};
	kit::FillEllipse(canvas, 10, 10, radius, radius, 0xffffffff);
	return std::count(scratch.Data(), scratch.Data() + 21 * 21, 0xffffffffu);
}

void BoardRepaint(benchmark::State& state)
{
	Surface scratch(21, 21);
	if (DiscPixels(scratch, 8) != 225 || DiscPixels(scratch, 7) != 177
		|| DiscPixels(scratch, 6) != 137 || DiscPixels(scratch, 5) != 97) {
		state.SkipWithError("disc sizes changed; update the byte count");
		return;
	}
	Surface surface(321, 301);
	Counter counter;
	counter.canvas = Canvas{&surface, 0, 0, surface.Bounds()};
	int64_t bytes = 0;
	for (auto _ : state) {
		counter.bytes = 0;
		// Columns outside, rows inside, the codes cycling through the four shapes.
		for (int32_t x = 0; x < 16; x++)
			for (int32_t y = 0; y < 14; y++)
				PaintCell(counter, x, y, (x + y) % 4 + 1);
		benchmark::DoNotOptimize(surface.Data());
		benchmark::ClobberMemory();
		bytes = counter.bytes;
	}
	state.counters["bytes_per_repaint"] = double(bytes);
	state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BoardRepaint);

// The score band's line: measured for centring, then drawn.
void ScoreLine(benchmark::State& state)
{
	std::string error;
	std::unique_ptr<kit::FontEngine> engine = kit::FontEngine::Open(&error);
	if (!engine) {
		state.SkipWithError(error.c_str());
		return;
	}
	const char* text = "Current score: 1234567 (30 ch)";
	const int32_t length = int32_t(std::strlen(text));
	Surface surface(321, 301);
	const Canvas canvas{&surface, 0, 0, surface.Bounds()};
	for (auto _ : state) {
		const float width = engine->StringWidth(text, length, 22);
		benchmark::DoNotOptimize(
			engine->DrawString(canvas, 160 - width / 2, 298, text, length, 22, 0xff141414));
	}
	state.counters["characters"] = double(length);
}
BENCHMARK(ScoreLine);

}  // namespace

BENCHMARK_MAIN();
