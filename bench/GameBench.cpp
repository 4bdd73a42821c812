// Figures for the game's own work, each beside its reference in the same run: a full Redraw of
// a dealt board against the same primitives drawn by cairo and against the memory-bandwidth
// floor, a move, one block of the action feed, and the score band.
//
// The game runs for real on the headless display (MorvaxApp, its window and its view); what
// the view draws is timed on the window's own thread, where the game draws. Moves and blocks
// are also timed on a second view that is never attached to a window, whose drawing calls do
// nothing, so that the game logic shows on its own.
#include "BoardScene.h"
#include "MoveCases.h"

#include "HeadlessGame.h"
#include "MorvaxView.h"

#include <HeadlessDriver.h>
#include <Window.h>

#include "render/FontEngine.h"
#include "interface/Inside.h"
#include "interface/WindowPort.h"
#include "render/Rasterizer.h"
#include "render/Surface.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::BoardScene;

using bench::kCells;
using bench::kSeed;
using bench::MoveCase;
constexpr int32_t kViewTop = ViewShot::kViewTop;  // the view sits under the menu bar

// The running game and what the benchmarks share. Built once before the benchmarks run.
struct Game {
	std::unique_ptr<HeadlessGame> harness;
	kit::testing::HeadlessDriver* driver = nullptr;
	BWindow* window = nullptr;
	MorvaxView* view = nullptr;
	std::unique_ptr<MorvaxView> loose;  // never attached: its drawing does nothing

	// The dealt board the repaint figures draw.
	int8 dealt[kCells];
	int32 cursorX = 7;
	int32 cursorY = 6;
	int32 score = 0;

	std::vector<MoveCase> moves;
	std::string error;  // why the figures cannot be taken, if they cannot
	// Screen pixels per view pixel: MORVAX_BENCH_SCALE, 1 by default.
	int32_t scale = 1;

	void OnWindow(const std::function<void()>& fn) { driver->RunOnWindow(window, fn); }
};

Game* sGame = nullptr;

void StartGame(Game& game)
{
	// In a temporary folder of its own, so that its score file lands there.
	GameSetup setup;
	if (const char* scale = std::getenv("MORVAX_BENCH_SCALE"))
		game.scale = std::max(1, std::atoi(scale));
	setup.scale = game.scale;
	game.harness = std::make_unique<HeadlessGame>(setup);
	if (!game.harness->IsShown()) {
		game.error = "the game showed no window with its view";
		return;
	}
	game.driver = &game.harness->Driver();
	game.window = game.harness->Window();
	game.view = game.harness->View();

	// A puzzle dealt by the game itself, from a fixed seed so every run draws the same board.
	game.OnWindow([&] {
		srand(kSeed);
		game.view->PuzzleStart();
		game.view->fCursorX = int8(game.cursorX);
		game.view->fCursorY = int8(game.cursorY);
		std::memcpy(game.dealt, game.view->fBoard, sizeof(game.dealt));
		game.score = game.view->fScore;
		game.view->Redraw();
	});
	game.driver->WaitIdle();

	game.loose = std::make_unique<MorvaxView>(BRect(0, 0, 320, 300));
	srand(kSeed);

	// Random boards, each with a random cell that has a group. A move that would end the
	// puzzle is kept out, because ending a round needs a window; the check plays each case
	// once on the real view.
	game.OnWindow([&] {
		MorvaxView* view = game.view;
		while (game.moves.size() < 256) {
			const MoveCase c = bench::RandomMoveCase();
			bench::PlaceMove(*view, c);
			view->Trigger();
			if (view->fMode == MODE_PUZZLE)
				game.moves.push_back(c);
			else
				view->PuzzleStart();
		}
		// Back to the dealt board for the figures that draw.
		std::memcpy(view->fBoard, game.dealt, sizeof(game.dealt));
		view->fCursorX = int8(game.cursorX);
		view->fCursorY = int8(game.cursorY);
		view->fScore = game.score;
		view->Redraw();
	});
	game.driver->WaitIdle();
}

void StopGame(Game& game)
{
	game.loose.reset();
	game.harness.reset();
}

bool Ready(benchmark::State& state)
{
	if (sGame == nullptr || !sGame->error.empty()) {
		state.SkipWithError(sGame != nullptr ? sGame->error.c_str() : "no game");
		return false;
	}
	return true;
}

// The view's part of the window's frame buffer, as the screen last showed it.
kit::Surface ViewPixels(const Game& game)
{
	kit::Surface screen = game.driver->Screenshot(game.window);
	const int32_t top = kViewTop * game.scale;
	kit::Surface view(BoardScene::kWidth * game.scale, BoardScene::kHeight * game.scale);
	for (int32_t y = 0; y < view.Height() && y + top < screen.Height(); y++) {
		for (int32_t x = 0; x < view.Width() && x < screen.Width(); x++)
			view.SetPixel(x, y, screen.Pixel(x, y + top) | 0xff000000);
	}
	return view;
}

int64_t DifferingPixels(const kit::Surface& a, const kit::Surface& b, int32_t rows)
{
	int64_t count = 0;
	for (int32_t y = 0; y < rows; y++) {
		for (int32_t x = 0; x < a.Width(); x++)
			count += (a.Pixel(x, y) | 0xff000000) != (b.Pixel(x, y) | 0xff000000);
	}
	return count;
}

// The score line as the game draws it, with the kit's font engine; returns nothing.
void DrawScoreText(kit::FontEngine& engine, const kit::Canvas& canvas, const std::string& text)
{
	const int32_t length = int32_t(text.size());
	const float width = engine.StringWidth(text.c_str(), length, BoardScene::kTextSize);
	engine.DrawString(canvas, 320 * 0.5f - width * 0.5f, BoardScene::kBaseline, text.c_str(),
		length, BoardScene::kTextSize, kit::PackColor(20, 20, 20));
}

std::unique_ptr<kit::FontEngine> OpenFonts(benchmark::State& state)
{
	std::string error;
	std::unique_ptr<kit::FontEngine> engine = kit::FontEngine::Open(&error);
	if (!engine)
		state.SkipWithError(error.c_str());
	return engine;
}

// --- cairo, drawing the same primitives -------------------------------------------------

struct CairoTarget {
	cairo_surface_t* surface = nullptr;
	cairo_t* cr = nullptr;

	CairoTarget(const std::string& family)
	{
		surface = cairo_image_surface_create(
			CAIRO_FORMAT_ARGB32, BoardScene::kWidth, BoardScene::kHeight);
		cr = cairo_create(surface);
		// Shapes without anti-aliasing, so that they cover whole pixels as the kit's do; the
		// text keeps grey anti-aliasing, as the kit's does.
		cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
		cairo_set_line_width(cr, 1);
		cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
		cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
		cairo_select_font_face(
			cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
		cairo_set_font_size(cr, BoardScene::kTextSize);
		cairo_font_options_t* options = cairo_font_options_create();
		cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
		cairo_set_font_options(cr, options);
		cairo_font_options_destroy(options);
		cairo_set_source_rgb(cr, 1, 1, 1);
		cairo_paint(cr);
	}
	~CairoTarget()
	{
		cairo_destroy(cr);
		cairo_surface_destroy(surface);
	}
	CairoTarget(const CairoTarget&) = delete;
	CairoTarget& operator=(const CairoTarget&) = delete;

	void SetColor(uint32_t color)
	{
		cairo_set_source_rgb(cr, ((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0,
			(color & 0xff) / 255.0);
	}

	// Integer coordinates are pixel centres, as in the kit: fills take the pixels' outer
	// edges, strokes run through the pixel centres one pixel wide.
	void Draw(const bench::Primitive& p)
	{
		SetColor(p.color);
		switch (p.kind) {
			case bench::Primitive::kFillRect:
				cairo_rectangle(cr, p.a, p.b, p.c - p.a + 1, p.d - p.b + 1);
				cairo_fill(cr);
				break;
			case bench::Primitive::kStrokeRect:
				cairo_rectangle(cr, p.a + 0.5, p.b + 0.5, p.c - p.a, p.d - p.b);
				cairo_stroke(cr);
				break;
			case bench::Primitive::kFillEllipse:
				cairo_arc(cr, p.a + 0.5, p.b + 0.5, p.c + 0.5, 0, 2 * std::numbers::pi);
				cairo_fill(cr);
				break;
			case bench::Primitive::kStrokeEllipse:
				cairo_arc(cr, p.a + 0.5, p.b + 0.5, p.c, 0, 2 * std::numbers::pi);
				cairo_stroke(cr);
				break;
			case bench::Primitive::kLine:
				cairo_move_to(cr, p.a + 0.5, p.b + 0.5);
				cairo_line_to(cr, p.c + 0.5, p.d + 0.5);
				cairo_stroke(cr);
				break;
		}
	}

	void Text(const std::string& text)
	{
		cairo_text_extents_t extents;
		cairo_text_extents(cr, text.c_str(), &extents);
		SetColor(kit::PackColor(20, 20, 20));
		cairo_move_to(cr, 320 * 0.5 - extents.x_advance * 0.5, BoardScene::kBaseline);
		cairo_show_text(cr, text.c_str());
	}

	// A copy of what cairo drew, in the kit's pixel format (both are premultiplied ARGB32;
	// everything drawn is opaque).
	kit::Surface Pixels()
	{
		cairo_surface_flush(surface);
		kit::Surface out(BoardScene::kWidth, BoardScene::kHeight);
		const unsigned char* data = cairo_image_surface_get_data(surface);
		const int stride = cairo_image_surface_get_stride(surface);
		for (int32_t y = 0; y < out.Height(); y++)
			std::memcpy(out.Row(y), data + size_t(y) * size_t(stride), size_t(out.Width()) * 4);
		return out;
	}
};

// --- Redraw ------------------------------------------------------------------------------

BoardScene DealtScene(const Game& game)
{
	return BoardScene(game.dealt, game.cursorX, game.cursorY, game.score);
}

// The dealt board turned, its score one higher: every cell and the score line differ from the
// dealt board's, as after a move.
int32 TurnedScore(const Game& game)
{
	return game.score + 1;
}

BoardScene TurnedScene(const Game& game)
{
	int8 turned[kCells];
	bench::TurnBoard(game.dealt, turned);
	return BoardScene(turned, game.cursorX, game.cursorY, TurnedScore(game));
}

// Empty when the view's picture on the screen is the scene's; else why not.
std::string CompareWithScene(Game& game, kit::FontEngine& fonts, const BoardScene& scene)
{
	kit::Surface expected(BoardScene::kWidth * game.scale, BoardScene::kHeight * game.scale);
	const kit::Canvas canvas{&expected, 0, 0, expected.Bounds(), game.scale};
	scene.DrawWithKit(canvas);
	DrawScoreText(fonts, canvas, scene.ScoreText());
	const kit::Surface seen = ViewPixels(game);
	for (int32_t y = 0; y < seen.Height(); y++) {
		for (int32_t x = 0; x < seen.Width(); x++) {
			if ((seen.Pixel(x, y) | 0xff000000) != (expected.Pixel(x, y) | 0xff000000)) {
				char why[160];
				std::snprintf(why, sizeof(why),
					"the bench's scene differs from the game's picture at (%d, %d): "
					"%08x drawn, %08x expected",
					int(x), int(y), unsigned(seen.Pixel(x, y)), unsigned(expected.Pixel(x, y)));
				return why;
			}
		}
	}
	return "";
}

void SetBoard(Game& game, const int8* board, int32 score)
{
	std::memcpy(game.view->fBoard, board, sizeof(game.dealt));
	game.view->fScore = score;
}

// The game's own full repaint, on the window's thread: 224 cells, the cursor, the score band,
// and the Sync it ends with (on the headless display, one copy of what changed to the
// screen). The board changes in every cell from one repaint to the next, and the score with
// it: the dealt board and its turned twin in turn, so that everything is drawn anew each time.
void Redraw_View(benchmark::State& state)
{
	if (!Ready(state))
		return;
	Game& game = *sGame;
	std::unique_ptr<kit::FontEngine> fonts = OpenFonts(state);
	if (!fonts)
		return;
	int8 turned[kCells];
	bench::TurnBoard(game.dealt, turned);
	// The scenes must be what the game draws, or the references measure something else.
	for (int pass = 0; pass < 2; pass++) {
		game.OnWindow([&] {
			if (pass == 0)
				SetBoard(game, turned, TurnedScore(game));
			else
				SetBoard(game, game.dealt, game.score);
			game.view->Redraw();
		});
		const std::string why =
			CompareWithScene(game, *fonts, pass == 0 ? TurnedScene(game) : DealtScene(game));
		if (!why.empty()) {
			state.SkipWithError(why.c_str());
			return;
		}
	}

	const kit::Patches& patches = kit::PortOf(game.window).DrawnPatches();
	const uint64_t copied = patches.Copied();
	const uint64_t inPlace = patches.InPlace();
	game.OnWindow([&] {
		bool odd = false;
		for (auto _ : state) {
			odd = !odd;
			if (odd)
				SetBoard(game, turned, TurnedScore(game));
			else
				SetBoard(game, game.dealt, game.score);
			game.view->Redraw();
		}
		SetBoard(game, game.dealt, game.score);
		game.view->Redraw();
	});
	const double repaints = double(state.iterations());
	state.counters["cells_copied"] = double(patches.Copied() - copied) / repaints;
	state.counters["cells_in_place"] = double(patches.InPlace() - inPlace) / repaints;
	state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(Redraw_View)->Name("Redraw/view");

// The same board repainted again: every cell is already in its place, so nothing but the
// score band changes and is handed on.
void Redraw_Unchanged(benchmark::State& state)
{
	if (!Ready(state))
		return;
	Game& game = *sGame;
	const kit::Patches& patches = kit::PortOf(game.window).DrawnPatches();
	uint64_t inPlace = 0;
	game.OnWindow([&] {
		game.view->Redraw();
		inPlace = patches.InPlace();
		for (auto _ : state)
			game.view->Redraw();
	});
	state.counters["cells_in_place"] =
		double(patches.InPlace() - inPlace) / double(state.iterations());
}
BENCHMARK(Redraw_Unchanged)->Name("Redraw/view_unchanged");

// What the Sync at the end of a Redraw costs alone: the frame handed to the screen.
void Redraw_SyncOnly(benchmark::State& state)
{
	if (!Ready(state))
		return;
	Game& game = *sGame;
	game.OnWindow([&] {
		for (auto _ : state)
			game.view->Sync();
	});
}
BENCHMARK(Redraw_SyncOnly)->Name("Redraw/sync_only");

// The same primitives and text straight into a surface with the kit's rasterizer and font
// engine: the repaint without the view layer and without handing the frame on.
void Redraw_Rasterizer(benchmark::State& state)
{
	if (!Ready(state))
		return;
	std::unique_ptr<kit::FontEngine> fonts = OpenFonts(state);
	if (!fonts)
		return;
	const BoardScene scene = DealtScene(*sGame);
	kit::Surface surface(BoardScene::kWidth, BoardScene::kHeight);
	const kit::Canvas canvas{&surface, 0, 0, surface.Bounds()};
	for (auto _ : state) {
		scene.DrawWithKit(canvas);
		DrawScoreText(*fonts, canvas, scene.ScoreText());
		benchmark::DoNotOptimize(surface.Data());
		benchmark::ClobberMemory();
	}
	state.counters["primitives"] = double(scene.Primitives().size());
}
BENCHMARK(Redraw_Rasterizer)->Name("Redraw/kit_rasterizer");

// The same primitives and text with cairo on an image surface, shapes not anti-aliased.
void Redraw_Cairo(benchmark::State& state)
{
	if (!Ready(state))
		return;
	std::unique_ptr<kit::FontEngine> fonts = OpenFonts(state);
	if (!fonts)
		return;
	const BoardScene scene = DealtScene(*sGame);
	CairoTarget target(fonts->FamilyName());
	for (auto _ : state) {
		for (const bench::Primitive& p : scene.Primitives())
			target.Draw(p);
		target.Text(scene.ScoreText());
		cairo_surface_flush(target.surface);
		benchmark::DoNotOptimize(cairo_image_surface_get_data(target.surface));
		benchmark::ClobberMemory();
	}
	// How closely cairo's picture matches the kit's on the board (the text rows aside, where
	// the two font renderers differ by design).
	kit::Surface kitPicture(BoardScene::kWidth, BoardScene::kHeight);
	scene.DrawWithKit(kit::Canvas{&kitPicture, 0, 0, kitPicture.Bounds()});
	state.counters["board_pixels_differing"] =
		double(DifferingPixels(target.Pixels(), kitPicture, 280));
	state.counters["primitives"] = double(scene.Primitives().size());
}
BENCHMARK(Redraw_Cairo)->Name("Redraw/cairo");

// Pixels the score line writes: those it changes on a white band.
int64_t TextPixels(kit::FontEngine& fonts, const std::string& text)
{
	kit::Surface white(BoardScene::kWidth, BoardScene::kHeight);
	kit::Surface drawn(BoardScene::kWidth, BoardScene::kHeight);
	DrawScoreText(fonts, kit::Canvas{&drawn, 0, 0, drawn.Bounds()}, text);
	return DifferingPixels(white, drawn, BoardScene::kHeight);
}

// The bandwidth floor: memset of as many bytes as the repaint writes. Arg 0: the drawing
// alone, over the window's frame buffer. Arg 1: the drawing plus the frame the Sync hands
// on, all over the frame buffer. Arg 2: the same, the hand-over into a second buffer of the
// frame's size, as the screen's own pixels are: the two together no longer fit the core's
// cache the way one does, and a hand-over cannot write anywhere else.
void Redraw_Floor(benchmark::State& state)
{
	if (!Ready(state))
		return;
	std::unique_ptr<kit::FontEngine> fonts = OpenFonts(state);
	if (!fonts)
		return;
	// What the repaint draws: the dealt board and its turned twin in turn.
	const BoardScene scene = DealtScene(*sGame);
	const int64_t primitiveBytes =
		(scene.CountWrittenPixels() + TurnedScene(*sGame).CountWrittenPixels()) * 4 / 2;
	const int64_t textBytes = TextPixels(*fonts, scene.ScoreText()) * 4;
	kit::Surface frame(321, 321);  // the window's frame buffer: menu bar and view
	kit::Surface screen(321, 321);
	const int64_t frameBytes = int64_t(frame.Width()) * frame.Height() * 4;
	const int64_t presentBytes = state.range(0) != 0 ? frameBytes : 0;
	const bool ownScreen = state.range(0) == 2;
	const int64_t drawnBytes = primitiveBytes + textBytes + (ownScreen ? 0 : presentBytes);
	unsigned char* data = reinterpret_cast<unsigned char*>(frame.Data());
	unsigned char* screenData = reinterpret_cast<unsigned char*>(screen.Data());
	int value = 0;
	for (auto _ : state) {
		value = (value + 1) & 0xff;
		for (int64_t left = drawnBytes; left > 0; left -= frameBytes) {
			std::memset(data, value, size_t(left < frameBytes ? left : frameBytes));
			benchmark::ClobberMemory();
		}
		if (ownScreen) {
			std::memset(screenData, value, size_t(presentBytes));
			benchmark::ClobberMemory();
		}
		benchmark::DoNotOptimize(data);
		benchmark::DoNotOptimize(screenData);
	}
	state.counters["primitive_bytes"] = double(primitiveBytes);
	state.counters["text_bytes"] = double(textBytes);
	state.counters["present_bytes"] = double(presentBytes);
	state.SetBytesProcessed(
		int64_t(state.iterations()) * (primitiveBytes + textBytes + presentBytes));
}
BENCHMARK(Redraw_Floor)
	->Name("Redraw/memset_floor")
	->ArgName("with_present")
	->Arg(0)
	->Arg(1)
	->Arg(2);

// --- Moves -------------------------------------------------------------------------------

// Trigger at a random cell with a group of a random board, on the view without a window: the
// group test, the removal, the three settling passes, the points and (puzzle) the end test.
// The drawing calls do nothing, except that the score line is still formatted and measured.
void Trigger_Loose(benchmark::State& state)
{
	if (!Ready(state))
		return;
	Game& game = *sGame;
	MorvaxView& view = *game.loose;
	view.fMode = int8(state.range(0));
	size_t i = 0;
	uint64_t removed = 0;
	for (auto _ : state) {
		const MoveCase& c = game.moves[i];
		i = (i + 1) % game.moves.size();
		bench::PlaceMove(view, c);
		view.Trigger();
		removed += view.fRemoved;
	}
	view.fMode = MODE_NONE;
	state.SetItemsProcessed(int64_t(state.iterations()));
	state.counters["blocks_per_move"] = double(removed) / double(state.iterations());
}
BENCHMARK(Trigger_Loose)
	->Name("Trigger/no_drawing")
	->ArgName("mode")
	->Arg(MODE_PUZZLE)
	->Arg(MODE_ACTION);

// The same moves on the game's own view: the real cost of a click, full repaint included.
void Trigger_View(benchmark::State& state)
{
	if (!Ready(state))
		return;
	Game& game = *sGame;
	game.OnWindow([&] {
		MorvaxView& view = *game.view;
		size_t i = 0;
		for (auto _ : state) {
			const MoveCase& c = game.moves[i];
			i = (i + 1) % game.moves.size();
			bench::PlaceMove(view, c);
			view.Trigger();
		}
		std::memcpy(view.fBoard, game.dealt, sizeof(game.dealt));
		view.fCursorX = int8(game.cursorX);
		view.fCursorY = int8(game.cursorY);
		view.fScore = game.score;
	});
	state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(Trigger_View)->Name("Trigger/with_redraw");

// The reference: what the loops above spend on putting each position in place.
void Trigger_Setup(benchmark::State& state)
{
	if (!Ready(state))
		return;
	Game& game = *sGame;
	MorvaxView& view = *game.loose;
	size_t i = 0;
	for (auto _ : state) {
		const MoveCase& c = game.moves[i];
		i = (i + 1) % game.moves.size();
		bench::PlaceMove(view, c);
		benchmark::DoNotOptimize(view.fBoard);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(Trigger_Setup)->Name("Trigger/setup_only");

// --- The action feed ---------------------------------------------------------------------

// A full board but for the cell that the scan (rows bottom up, each left to right) reaches
// after `filled` taken cells.
void FillBoardBut(MorvaxView& view, int filled, int* freeX, int* freeY)
{
	for (int i = 0; i < kCells; i++)
		view.fBoard[i] = int8(i % 4 + 1);
	*freeX = filled % BOARD_COLUMNS;
	*freeY = BOARD_ROWS - 1 - filled / BOARD_COLUMNS;
	view.fBoard[*freeX * BOARD_ROWS + *freeY] = CELL_EMPTY;
}

// AddBlock on the view without a window: the scan for the lowest free cell and the new code.
void AddBlock_Loose(benchmark::State& state)
{
	if (!Ready(state))
		return;
	MorvaxView& view = *sGame->loose;
	int x = 0;
	int y = 0;
	FillBoardBut(view, int(state.range(0)), &x, &y);
	view.fMode = MODE_ACTION;
	for (auto _ : state) {
		view.AddBlock();
		view.fBoard[x * BOARD_ROWS + y] = CELL_EMPTY;
	}
	view.fMode = MODE_NONE;
	state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(AddBlock_Loose)
	->Name("AddBlock/no_drawing")
	->ArgName("cells_scanned")
	->Arg(0)
	->Arg(112)
	->Arg(223);

// AddBlock on the game's view: the scan and the one cell it paints (the frame is handed to
// the screen after the message, not here).
void AddBlock_View(benchmark::State& state)
{
	if (!Ready(state))
		return;
	Game& game = *sGame;
	game.OnWindow([&] {
		MorvaxView& view = *game.view;
		const int8 mode = view.fMode;
		int x = 0;
		int y = 0;
		FillBoardBut(view, int(state.range(0)), &x, &y);
		view.fMode = MODE_ACTION;
		for (auto _ : state) {
			view.AddBlock();
			view.fBoard[x * BOARD_ROWS + y] = CELL_EMPTY;
		}
		view.fMode = mode;
		std::memcpy(view.fBoard, game.dealt, sizeof(game.dealt));
	});
	state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(AddBlock_View)->Name("AddBlock/with_drawing")->ArgName("cells_scanned")->Arg(223);

// The reference for the scan: the first free byte of the board found by memchr.
void AddBlock_Memchr(benchmark::State& state)
{
	if (!Ready(state))
		return;
	MorvaxView& view = *sGame->loose;
	// A free cell as many cells into the board, in memory order.
	for (int i = 0; i < kCells; i++)
		view.fBoard[i] = int8(i % 4 + 1);
	view.fBoard[state.range(0)] = CELL_EMPTY;
	for (auto _ : state) {
		benchmark::DoNotOptimize(view.fBoard);
		benchmark::DoNotOptimize(std::memchr(view.fBoard, CELL_EMPTY, kCells));
	}
}
BENCHMARK(AddBlock_Memchr)->Name("AddBlock/memchr_reference")->ArgName("cells_scanned")->Arg(223);

// --- The score band ----------------------------------------------------------------------

// The game's DrawScore on its view: the band wiped, the line formatted, measured and drawn,
// the score one higher and back in turn, as moves change it. Unchanged: the same score each
// time, where the band and its line still lie (the kit draws neither again).
void DrawScoreOnView(benchmark::State& state, bool changes)
{
	if (!Ready(state))
		return;
	Game& game = *sGame;
	game.OnWindow([&] {
		bool odd = false;
		for (auto _ : state) {
			odd = changes && !odd;
			game.view->fScore = odd ? TurnedScore(game) : game.score;
			game.view->DrawScore();
		}
		game.view->fScore = game.score;
		game.view->DrawScore();
	});
}
void DrawScore_View(benchmark::State& state)
{
	DrawScoreOnView(state, true);
}
BENCHMARK(DrawScore_View)->Name("DrawScore/view");

void DrawScore_Unchanged(benchmark::State& state)
{
	DrawScoreOnView(state, false);
}
BENCHMARK(DrawScore_Unchanged)->Name("DrawScore/view_unchanged");

// The same band straight through the kit's rasterizer and font engine.
void DrawScore_Engine(benchmark::State& state)
{
	if (!Ready(state))
		return;
	std::unique_ptr<kit::FontEngine> fonts = OpenFonts(state);
	if (!fonts)
		return;
	kit::Surface surface(BoardScene::kWidth, BoardScene::kHeight);
	const kit::Canvas canvas{&surface, 0, 0, surface.Bounds()};
	char text[64];
	for (auto _ : state) {
		kit::FillRect(canvas, 0, 280, 320, 300, kit::PackColor(255, 255, 255));
		std::snprintf(text, sizeof(text), "Current score: %ld", long(sGame->score));
		DrawScoreText(*fonts, canvas, text);
		benchmark::DoNotOptimize(surface.Data());
	}
}
BENCHMARK(DrawScore_Engine)->Name("DrawScore/font_engine");

// The same band with cairo.
void DrawScore_Cairo(benchmark::State& state)
{
	if (!Ready(state))
		return;
	std::unique_ptr<kit::FontEngine> fonts = OpenFonts(state);
	if (!fonts)
		return;
	CairoTarget target(fonts->FamilyName());
	char text[64];
	const bench::Primitive band{
		bench::Primitive::kFillRect, 0, 280, 320, 300, kit::PackColor(255, 255, 255)};
	for (auto _ : state) {
		target.Draw(band);
		std::snprintf(text, sizeof(text), "Current score: %ld", long(sGame->score));
		target.Text(text);
		cairo_surface_flush(target.surface);
		benchmark::DoNotOptimize(cairo_image_surface_get_data(target.surface));
	}
}
BENCHMARK(DrawScore_Cairo)->Name("DrawScore/cairo");

}  // namespace

int main(int argc, char** argv)
{
	// The game makes its own folder the working folder; an output file named relative to the
	// folder the bench started in must still land there.
	std::vector<std::string> arguments(argv, argv + argc);
	std::vector<char*> pointers;
	const std::string option = "--benchmark_out=";
	for (std::string& argument : arguments) {
		if (argument.rfind(option, 0) == 0 && argument.size() > option.size())
			argument = option + fs::absolute(argument.substr(option.size())).string();
		pointers.push_back(argument.data());
	}
	pointers.push_back(nullptr);
	argv = pointers.data();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	Game game;
	StartGame(game);
	if (!game.error.empty())
		std::fprintf(stderr, "game_bench: %s\n", game.error.c_str());
	sGame = &game;
	benchmark::RunSpecifiedBenchmarks();
	sGame = nullptr;
	StopGame(game);
	benchmark::Shutdown();
	return game.error.empty() ? 0 : 1;
}
