// Patches drawn again: a filled rectangle and the shapes drawn inside it right after it, kept
// back until the patch is complete and then either copied from an earlier patch that drew the
// same or drawn and remembered.
//
// A board paints the same few cells over and over, each as an opaque rectangle and a handful
// of shapes inside it. Once such a rectangle is filled, nothing beneath it shows through, so
// the pixels of the whole patch depend only on what is drawn in it, relative to its corner: a
// patch drawn before can be copied, whatever lay under it and wherever it lies. The result is
// the same, pixel for pixel, as drawing each shape as it comes.
//
// Only what is certain to come out the same is copied: solid shapes at whole coordinates, the
// rectangle wholly inside the drawable area, every later shape wholly inside the rectangle,
// all on the same canvas. The shapes are taken as they come and looked at when the patch is
// drawn: from the first that does not belong, the rest are drawn as they came. Anything that
// is no part of a patch draws what is waiting first, so the order of drawing never changes.
//
// It also knows where each patch still lies on the surface, so that a patch drawn again where
// it already is changes nothing and is not handed on. Whoever draws on the surface by other
// ways says where with Forget(). A filled rectangle too large to keep pixels of is a patch of
// its own, and so is one with a line of text on it: the same text on the same fill, drawn
// again where both still lie, draws nothing either.
#ifndef KIT_RENDER_PATCHES_H
#define KIT_RENDER_PATCHES_H

#include "render/Damage.h"
#include "render/Surface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

enum class Shape : uint8_t {
	kFillRect,
	kStrokeRect,
	kFillEllipse,
	kStrokeEllipse,
	kLine,
};

// Draws one shape with the rasterizer (see render/Rasterizer.h); returns the pixels it may
// have changed.
IntRect DrawShape(
	const Canvas& canvas, Shape shape, float a, float b, float c, float d, uint32_t color);

class Patches {
public:
	// The largest patch kept, in surface pixels along each side, and the most shapes in one.
	static constexpr int32_t kMaxSide = 128;
	static constexpr size_t kMaxSteps = 32;
	// Patches remembered, each with its pixels.
	static constexpr size_t kSlots = 64;
	// Coordinates of a patch's shapes are whole numbers below this.
	static constexpr int32_t kWholeLimit = 1 << 20;

	Patches() = default;
	Patches(const Patches&) = delete;
	Patches& operator=(const Patches&) = delete;

	// A shape with the rasterizer's arguments (corners or end points, or centre and radii),
	// in an opaque colour, drawn by owner on the canvas. The owner stands for the canvas: one
	// owner always draws on the same one.
	//
	// Append() is the usual case, inline: a shape other than a filled rectangle, taken into
	// the waiting patch of the same owner. When it returns false, Offer() takes the shape
	// into the waiting patch, begins a new one with it, or draws it; it may draw what was
	// waiting first. Whatever is drawn is added to changed.
	bool Append(const void* owner, Shape shape, float a, float b, float c, float d, uint32_t color)
	{
		if (owner != fOwner || fCount == 0 || fCount == kMaxSteps || shape == Shape::kFillRect)
			return false;
		fTaken[fCount++] = Taken{a, b, c, d, color, shape};
		return true;
	}
	void Offer(const void* owner, const Canvas& canvas, Shape shape, float a, float b, float c,
		float d, uint32_t color, Damage& changed);

	// A line of text drawn by owner on its canvas. key holds everything its pixels depend on
	// (the canvas, position, size, colour, the text itself); draw() draws it, returning the
	// pixels it may have changed and setting its advance. When it comes right after a filled
	// rectangle of the same owner and was the text drawn on that rectangle last time, and
	// neither has been drawn over since, nothing is drawn; otherwise the rectangle, then the
	// text. Returns the advance.
	float OfferText(const void* owner, const std::string& key,
		const std::function<IntRect(float* advance)>& draw, Damage& changed);

	// Draws the waiting patch, if any, adding what changed to changed.
	void Flush(Damage& changed)
	{
		if (fCount != 0)
			_Draw(changed);
		if (!fRun.IsEmpty()) {
			changed.Add(fRun);
			fRun = IntRect{};
		}
	}
	bool IsWaiting() const { return fCount != 0 || !fRun.IsEmpty(); }

	// The surface's pixels in rect were drawn by other means: no patch lies there any more.
	// ForgetAll(): anywhere on it.
	void Forget(const IntRect& rect)
	{
		if (!fStamps.empty())
			_Stamp(rect);
	}
	void ForgetAll();

	// How often a patch was copied, or found already in its place (for the benchmarks and
	// tests).
	uint64_t Copied() const { return fCopied; }
	uint64_t InPlace() const { return fInPlace; }

private:
	// A shape as it came.
	struct Taken {
		float a, b, c, d;
		uint32_t color;
		Shape shape;
	};
	// A shape relative to the patch's top-left view pixel: the coordinates less the corner's
	// (radii as they are), the colour, the shape. Whole coordinates stay exact as floats, and
	// a coordinate that only rounds to a whole one draws where that one does.
	struct Step {
		float a, b, c, d;
		uint32_t color;
		uint32_t shape;
	};
	struct Slot {
		uint64_t hash = 0;
		uint64_t lastUse = 0;  // 0 while empty
		uint32_t generation = 0;  // counts the patches the slot has held
		int32_t scale = 0;
		size_t count = 0;
		std::array<Step, kMaxSteps> steps;
		std::vector<uint32_t> pixels;  // the patch's surface pixels, row after row
	};

	// Where a patch was put on the surface, what it is (the slot's patch of that generation,
	// or, slot kFill, a rectangle alone whose colour the generation holds) and when. It still
	// lies there while no later drawing has touched the tiles it covers: every drawing stamps
	// the tiles it touches with the next number of a sequence.
	struct Place {
		IntRect area;
		uint32_t slot = 0;
		uint32_t generation = 0;
		uint32_t stamp = 0;  // 0 while unused
	};
	static constexpr uint32_t kFill = ~uint32_t(0);
	// A filled rectangle with a line of text on it, as it was last drawn at its area; it still
	// lies there while every tile of the area bears its stamp.
	struct Label {
		IntRect area;
		uint32_t fill = 0;
		std::string key;
		float advance = 0;
		uint32_t stamp = 0;  // 0 while unused
	};
	static constexpr size_t kMaxLabels = 8;
	// Places kept: found by the tile their top-left pixel lies in, and all forgotten when
	// this many have been noted.
	static constexpr size_t kMaxPlaces = 4096;
	// Tiles of 4 x 4 surface pixels: patches on a grid of a multiple of four share none.
	static constexpr int32_t kTileShift = 2;

	// The place of exactly that area: noted before, or new.
	Place& _PlaceFor(const IntRect& area);
	// Adds a patch's area to the damage, by way of the run of areas one below the other.
	void _Changed(const IntRect& area, Damage& changed);
	bool _StillThere(const Place& place, uint32_t slot, uint32_t generation) const;
	bool _AllStamped(const IntRect& area, uint32_t stamp) const;
	Label& _LabelFor(const IntRect& area);
	void _Put(Place& place, uint32_t slot, uint32_t generation);
	void _Stamp(const IntRect& rect);
	void _Prepare(const Surface& surface);

	bool _Begin(const void* owner, const Canvas& canvas, const int32_t* corners, uint32_t color);
	bool _Inside(const Taken& taken) const;
	bool _AllInside() const;
	void _Draw(Damage& changed);
	size_t _Relate(Slot** found);
	Slot* _Find(uint64_t hash, size_t count);
	Slot& _Victim(uint64_t hash);

	// The waiting patch: who draws it and where, its rectangle in view pixels and in surface
	// pixels, and its shapes as they came (the first is the rectangle).
	const void* fOwner = nullptr;
	Canvas fCanvas;
	int32_t fLeft = 0, fTop = 0, fRight = -1, fBottom = -1;
	IntRect fArea;
	std::array<Taken, kMaxSteps> fTaken;
	size_t fCount = 0;
	// When it is drawn: its steps, and the hash of the first n + 1 of them.
	std::array<Step, kMaxSteps> fSteps;
	std::array<uint64_t, kMaxSteps> fHashes;

	std::vector<Slot> fSlots;
	uint64_t fClock = 0;

	std::vector<Place> fPlaces;
	std::vector<uint32_t> fPlaceOf;  // a tile's place: 1 + its index, 0 for none
	const Surface* fPlacesSurface = nullptr;
	// Areas of patches that changed, one below the other, not yet added to the damage: a
	// column of cells becomes one rectangle without merging each cell into the damage.
	IntRect fRun;
	std::vector<Label> fLabels;
	std::vector<uint32_t> fStamps;  // a tile's last drawing
	int32_t fTilesAcross = 0;
	int32_t fTilesDown = 0;
	uint32_t fSequence = 0;

	uint64_t fCopied = 0;
	uint64_t fInPlace = 0;
};

}  // namespace kit

#endif
