// Patches drawn again: taking a filled rectangle's shapes as they come, and copying or drawing
// them once the patch is complete.
#include "render/Patches.h"

#include "render/Rasterizer.h"
#include "render/Damage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// The four as whole numbers, when they all are ones below the limit (false for NaN).
inline bool Whole(float a, float b, float c, float d, int32_t* whole)
{
	constexpr int32_t kLimit = Patches::kWholeLimit;
#if defined(__SSE2__)
	// All four at once: converted and back, equal only when whole (never for NaN, and never
	// for what is out of range, which converts to INT_MIN). Every shape asks: one at a time
	// costs about 1.5 µs more of the 34 µs the same board takes to redraw, and of a repaint.
	const __m128 values = _mm_setr_ps(a, b, c, d);
	const __m128i truncated = _mm_cvttps_epi32(values);
	if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_cvtepi32_ps(truncated), values)) != 0xf)
		return false;
	const __m128i limit = _mm_set1_epi32(kLimit);
	const __m128i inside = _mm_and_si128(_mm_cmplt_epi32(truncated, limit),
		_mm_cmpgt_epi32(truncated, _mm_sub_epi32(_mm_setzero_si128(), limit)));
	if (_mm_movemask_epi8(inside) != 0xffff)
		return false;
	_mm_storeu_si128(reinterpret_cast<__m128i*>(whole), truncated);
	return true;
#else
	const float values[4] = {a, b, c, d};
	for (int i = 0; i < 4; i++) {
		const float v = values[i];
		if (!(v > -float(kLimit) && v < float(kLimit)))
			return false;
		whole[i] = int32_t(v);
		if (float(whole[i]) != v)
			return false;
	}
	return true;
#endif
}

inline bool IsEllipse(Shape shape)
{
	return shape == Shape::kFillEllipse || shape == Shape::kStrokeEllipse;
}

// Copies width pixels in runs of four: fixed-size copies become single vector moves, where a
// library call per short row would cost more than the row.
inline void CopyRun(uint32_t* to, const uint32_t* from, size_t width)
{
	size_t i = 0;
	for (; i + 4 <= width; i += 4)
		std::memcpy(to + i, from + i, 4 * sizeof(uint32_t));
	for (; i < width; i++)
		to[i] = from[i];
}

// A tile row's stamps from first to last, all set to stamp, or all compared with it, four at a
// time where SSE2 is: one at a time costs about 2 µs more of the 34 µs the same board takes to
// redraw (every cell is looked up in its place).
inline void SetStamps(uint32_t* row, int32_t first, int32_t last, uint32_t stamp)
{
	int32_t x = first;
#if defined(__SSE2__)
	const __m128i four = _mm_set1_epi32(int32_t(stamp));
	for (; x + 3 <= last; x += 4)
		_mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
#endif
	for (; x <= last; x++)
		row[x] = stamp;
}

inline bool AllStamped(const uint32_t* row, int32_t first, int32_t last, uint32_t stamp)
{
	int32_t x = first;
#if defined(__SSE2__)
	const __m128i four = _mm_set1_epi32(int32_t(stamp));
	for (; x + 3 <= last; x += 4) {
		const __m128i seen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
		if (_mm_movemask_epi8(_mm_cmpeq_epi32(seen, four)) != 0xffff)
			return false;
	}
#endif
	for (; x <= last; x++) {
		if (row[x] != stamp)
			return false;
	}
	return true;
}

// A patch's rows into the surface (pitch in pixels). A patch is as wide in every row, so its
// copy is chosen once, by its width in runs of four pixels: a copy of a size known when
// compiled becomes straight vector moves, where a loop over runs counted at run time costs
// about 4 µs more of a 60 µs full repaint (a board's copied patches are some 4,500 short rows).
template <size_t kRuns>
void CopyRowsOf(uint32_t* to, size_t pitch, const uint32_t* from, size_t width, size_t rows)
{
	for (size_t y = 0; y < rows; y++, to += pitch, from += width) {
		std::memcpy(to, from, kRuns * 4 * sizeof(uint32_t));
		for (size_t x = kRuns * 4; x < width; x++)
			to[x] = from[x];
	}
}

using RowsCopy = void (*)(uint32_t*, size_t, const uint32_t*, size_t, size_t);

template <size_t... kRuns>
constexpr std::array<RowsCopy, sizeof...(kRuns)> RowsCopies(std::index_sequence<kRuns...>)
{
	return {&CopyRowsOf<kRuns>...};
}

// One for every width a kept patch may have.
constexpr std::array<RowsCopy, Patches::kMaxSide / 4 + 1> kRowsCopies =
	RowsCopies(std::make_index_sequence<Patches::kMaxSide / 4 + 1>());

void CopyRows(uint32_t* to, size_t pitch, const uint32_t* from, size_t width, size_t rows)
{
	kRowsCopies[width / 4](to, pitch, from, width, rows);
}

}  // namespace

IntRect DrawShape(
	const Canvas& canvas, Shape shape, float a, float b, float c, float d, uint32_t color)
{
	switch (shape) {
		case Shape::kFillRect: return FillRect(canvas, a, b, c, d, color);
		case Shape::kStrokeRect: return StrokeRect(canvas, a, b, c, d, color);
		case Shape::kFillEllipse: return FillEllipse(canvas, a, b, c, d, color);
		case Shape::kStrokeEllipse: return StrokeEllipse(canvas, a, b, c, d, color);
		case Shape::kLine: return StrokeLine(canvas, a, b, c, d, color);
	}
	return IntRect{};
}

namespace {

inline uint64_t Bits(float low, float high)
{
	uint32_t a, b;
	std::memcpy(&a, &low, sizeof(a));
	std::memcpy(&b, &high, sizeof(b));
	return uint64_t(a) | uint64_t(b) << 32;
}

// Whether two runs of steps are equal bit for bit. WebAssembly's C library compares a byte at
// a time, which costs more than the patch: there, eight bytes at a time.
inline bool SameBytes(const void* a, const void* b, size_t size)
{
#if defined(__EMSCRIPTEN__)
	const unsigned char* x = static_cast<const unsigned char*>(a);
	const unsigned char* y = static_cast<const unsigned char*>(b);
	size_t i = 0;
	for (; i + 8 <= size; i += 8) {
		uint64_t u, v;
		std::memcpy(&u, x + i, 8);
		std::memcpy(&v, y + i, 8);
		if (u != v)
			return false;
	}
	for (; i < size; i++) {
		if (x[i] != y[i])
			return false;
	}
	return true;
#else
	return std::memcmp(a, b, size) == 0;
#endif
}

// A few multiplications a step: the hash only picks the slots a patch may sit in, and a patch
// found there is compared whole.
inline uint64_t Chain(uint64_t hash, uint64_t w0, uint64_t w1, uint64_t w2)
{
	hash = (hash ^ w0) * 0x9e3779b97f4a7c15ull;
	hash = (hash ^ w1 ^ (w2 << 29 | w2 >> 35)) * 0xc2b2ae3d27d4eb4full;
	return hash ^ (hash >> 31);
}

}  // namespace

// What Append() did not take. A filled rectangle of the same owner over the whole waiting
// patch starts it anew when all so far lies inside the patch (nothing of it still shows);
// one inside it is taken.
// Anything else draws the waiting patch, and a filled rectangle may begin the next one.
void Patches::Offer(const void* owner, const Canvas& canvas, Shape shape, float a, float b, float c,
	float d, uint32_t color, Damage& changed)
{
	int32_t corners[4];
	const bool wholeRect = shape == Shape::kFillRect && Whole(a, b, c, d, corners);
	if (fCount != 0) {
		if (wholeRect && owner == fOwner && fCount < kMaxSteps) {
			if (corners[0] == fLeft && corners[1] == fTop && corners[2] == fRight
				&& corners[3] == fBottom && _AllInside()) {
				fTaken[0].color = color;
				fCount = 1;
				return;
			}
			if (corners[0] >= fLeft && corners[1] >= fTop && corners[2] <= fRight
				&& corners[3] <= fBottom) {
				fTaken[fCount++] = Taken{a, b, c, d, color, shape};
				return;
			}
		}
		_Draw(changed);
	}
	if (wholeRect && _Begin(owner, canvas, corners, color))
		return;
	const IntRect touched = DrawShape(canvas, shape, a, b, c, d, color);
	Forget(touched);
	changed.Add(touched);
}

bool Patches::_Begin(
	const void* owner, const Canvas& canvas, const int32_t* corners, uint32_t color)
{
	const int32_t left = corners[0], top = corners[1], right = corners[2], bottom = corners[3];
	if (canvas.surface == nullptr || left > right || top > bottom)
		return false;
	const int64_t scale = canvas.scale > 1 ? canvas.scale : 1;
	const int64_t l = int64_t(left) * scale + canvas.originX;
	const int64_t t = int64_t(top) * scale + canvas.originY;
	const int64_t r = int64_t(right) * scale + scale - 1 + canvas.originX;
	const int64_t b = int64_t(bottom) * scale + scale - 1 + canvas.originY;
	// A patch partly clipped away would be remembered without the pixels it could not draw.
	const IntRect drawable = canvas.clip.Intersect(canvas.surface->Bounds());
	if (l < drawable.left || t < drawable.top || r > drawable.right || b > drawable.bottom)
		return false;
	fOwner = owner;
	fCanvas = canvas;
	fLeft = left;
	fTop = top;
	fRight = right;
	fBottom = bottom;
	fArea = IntRect{int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
	fTaken[0] =
		Taken{float(left), float(top), float(right), float(bottom), color, Shape::kFillRect};
	fCount = 1;
	return true;
}

// Whether a shape is a step of the patch: whole coordinates, drawing something, and reaching
// no pixel outside the patch (an ellipse stays within the blocks of its bounding box at any
// scale).
bool Patches::_Inside(const Taken& taken) const
{
	int32_t v[4];
	if (!Whole(taken.a, taken.b, taken.c, taken.d, v))
		return false;
	int32_t left, top, right, bottom;
	if (IsEllipse(taken.shape)) {
		if (v[2] < 0 || v[3] < 0)
			return false;
		left = v[0] - v[2];
		top = v[1] - v[3];
		right = v[0] + v[2];
		bottom = v[1] + v[3];
	} else {
		// Rectangles with their corners swapped draw nothing.
		if (taken.shape != Shape::kLine && (v[0] > v[2] || v[1] > v[3]))
			return false;
		left = std::min(v[0], v[2]);
		top = std::min(v[1], v[3]);
		right = std::max(v[0], v[2]);
		bottom = std::max(v[1], v[3]);
	}
	return left >= fLeft && top >= fTop && right <= fRight && bottom <= fBottom;
}

// Whether every shape taken so far lies inside the patch.
bool Patches::_AllInside() const
{
	for (size_t i = 1; i < fCount; i++) {
		if (!_Inside(fTaken[i]))
			return false;
	}
	return true;
}

// The steps relative to the patch's corner, and their hashes; returns how many steps the
// patch has: all, or up to the first shape that is not one (those are checked only when no
// slot holds the patch as it came, as a patch remembered holds steps only).
size_t Patches::_Relate(Slot** found)
{
	const float left = float(fLeft);
	const float top = float(fTop);
	uint64_t hash = uint64_t(fCanvas.scale) * 0x100000001b3ull;
	for (size_t i = 0; i < fCount; i++) {
		const Taken& t = fTaken[i];
		const bool ellipse = IsEllipse(t.shape);
		Step& step = fSteps[i];
		step.a = t.a - left;
		step.b = t.b - top;
		step.c = ellipse ? t.c : t.c - left;
		step.d = ellipse ? t.d : t.d - top;
		step.color = t.color;
		step.shape = uint32_t(t.shape);
		hash = Chain(hash, Bits(step.a, step.b), Bits(step.c, step.d),
			uint64_t(step.color) | uint64_t(step.shape) << 32);
		fHashes[i] = hash;
	}
	*found = _Find(fHashes[fCount - 1], fCount);
	if (*found != nullptr)
		return fCount;
	size_t steps = 1;
	while (steps < fCount && _Inside(fTaken[steps]))
		steps++;
	if (steps < fCount && steps > 1)
		*found = _Find(fHashes[steps - 1], steps);
	return steps;
}

void Patches::_Draw(Damage& changed)
{
	const size_t count = fCount;
	Slot* slot = nullptr;
	// Too large to keep the pixels of: the rectangle alone is the patch.
	const bool large = fArea.Width() > kMaxSide || fArea.Height() > kMaxSide;
	const size_t steps = large ? 1 : _Relate(&slot);
	fCount = 0;

	_Prepare(*fCanvas.surface);
	const IntRect area = fArea;
	Place& place = _PlaceFor(area);
	const size_t width = size_t(area.Width());
	Surface& surface = *fCanvas.surface;
	if (steps == 1) {
		// A rectangle alone is filled sooner than copied, and not remembered.
		const uint32_t color = fTaken[0].color;
		if (_StillThere(place, kFill, color)) {
			fInPlace++;
		} else {
			FillRect(fCanvas, float(fLeft), float(fTop), float(fRight), float(fBottom), color);
			_Put(place, kFill, color);
			_Changed(area, changed);
		}
	} else if (slot != nullptr) {
		slot->lastUse = ++fClock;
		const uint32_t index = uint32_t(slot - fSlots.data());
		if (_StillThere(place, index, slot->generation)) {
			fInPlace++;
		} else {
			CopyRows(surface.Row(area.top) + area.left, surface.Pitch(), slot->pixels.data(), width,
				size_t(area.Height()));
			_Put(place, index, slot->generation);
			_Changed(area, changed);
			fCopied++;
		}
	} else {
		for (size_t i = 0; i < steps; i++) {
			const Taken& t = fTaken[i];
			DrawShape(fCanvas, t.shape, t.a, t.b, t.c, t.d, t.color);
		}
		const uint64_t hash = fHashes[steps - 1];
		Slot& fresh = _Victim(hash);
		fresh.hash = hash;
		fresh.lastUse = ++fClock;
		fresh.generation++;
		fresh.scale = fCanvas.scale;
		fresh.count = steps;
		std::copy_n(fSteps.begin(), steps, fresh.steps.begin());
		fresh.pixels.resize(width * size_t(area.Height()));
		uint32_t* to = fresh.pixels.data();
		for (int32_t y = area.top; y <= area.bottom; y++, to += width)
			CopyRun(to, surface.Row(y) + area.left, width);
		_Put(place, uint32_t(&fresh - fSlots.data()), fresh.generation);
		_Changed(area, changed);
	}
	// The rest as they came, in their order.
	for (size_t i = steps; i < count; i++) {
		const Taken& t = fTaken[i];
		const IntRect touched = DrawShape(fCanvas, t.shape, t.a, t.b, t.c, t.d, t.color);
		Forget(touched);
		changed.Add(touched);
	}
}

float Patches::OfferText(const void* owner, const std::string& key,
	const std::function<IntRect(float* advance)>& draw, Damage& changed)
{
	const bool onFill = fCount == 1 && owner == fOwner;
	const IntRect area = fArea;
	const uint32_t fill = fTaken[0].color;
	if (onFill) {
		_Prepare(*fCanvas.surface);
		const Label& label = _LabelFor(area);
		if (label.stamp != 0 && label.fill == fill && label.key == key
			&& _AllStamped(area, label.stamp)) {
			fCount = 0;
			fInPlace++;
			return label.advance;
		}
	}
	if (fCount != 0)
		_Draw(changed);
	float advance = 0;
	const IntRect touched = draw(&advance);
	Forget(touched);
	changed.Add(touched);
	if (!onFill)
		return advance;
	if (!touched.IsEmpty()
		&& (touched.left < area.left || touched.top < area.top || touched.right > area.right
			|| touched.bottom > area.bottom)) {
		// Text reaching past its fill depends on what lay beside it.
		_LabelFor(area).stamp = 0;
		return advance;
	}
	// The fill and its text as one drawing; the label is looked up only now, as stamping may
	// forget every label.
	_Stamp(area);
	_LabelFor(area) = Label{area, fill, key, advance, fSequence};
	return advance;
}

// The label of exactly that area: drawn before, or an unused one (the oldest, when all are).
Patches::Label& Patches::_LabelFor(const IntRect& area)
{
	for (Label& label : fLabels) {
		if (label.area == area)
			return label;
	}
	if (fLabels.size() == kMaxLabels) {
		auto oldest = std::min_element(fLabels.begin(), fLabels.end(),
			[](const Label& a, const Label& b) { return a.stamp < b.stamp; });
		fLabels.erase(oldest);
	}
	fLabels.push_back(Label{area, 0, std::string(), 0, 0});
	return fLabels.back();
}

void Patches::ForgetAll()
{
	fLabels.clear();
	fPlaces.clear();
	std::fill(fPlaceOf.begin(), fPlaceOf.end(), 0u);
	std::fill(fStamps.begin(), fStamps.end(), 0u);
	fSequence = 0;
}

// Tiles for the surface patches are drawn on: a new surface forgets every place.
void Patches::_Prepare(const Surface& surface)
{
	const int32_t across = (surface.Width() + (1 << kTileShift) - 1) >> kTileShift;
	const int32_t down = (surface.Height() + (1 << kTileShift) - 1) >> kTileShift;
	if (&surface == fPlacesSurface && across == fTilesAcross && down == fTilesDown)
		return;
	fPlacesSurface = &surface;
	fTilesAcross = across;
	fTilesDown = down;
	fStamps.assign(size_t(across) * size_t(down), 0u);
	fPlaceOf.assign(size_t(across) * size_t(down), 0u);
	fPlaces.clear();
	fLabels.clear();
	fSequence = 0;
}

void Patches::_Stamp(const IntRect& rect)
{
	if (rect.IsEmpty())
		return;
	const int32_t left = std::max(rect.left >> kTileShift, 0);
	const int32_t top = std::max(rect.top >> kTileShift, 0);
	const int32_t right = std::min(rect.right >> kTileShift, fTilesAcross - 1);
	const int32_t bottom = std::min(rect.bottom >> kTileShift, fTilesDown - 1);
	if (left > right || top > bottom)
		return;
	if (fSequence == ~uint32_t(0))
		ForgetAll();
	const uint32_t stamp = ++fSequence;
	uint32_t* row = fStamps.data() + size_t(top) * size_t(fTilesAcross);
	for (int32_t y = top; y <= bottom; y++, row += fTilesAcross)
		SetStamps(row, left, right, stamp);
}

Patches::Place& Patches::_PlaceFor(const IntRect& area)
{
	const size_t tile =
		size_t(area.top >> kTileShift) * size_t(fTilesAcross) + size_t(area.left >> kTileShift);
	if (fPlaceOf[tile] == 0) {
		if (fPlaces.size() == kMaxPlaces) {
			fPlaces.clear();
			std::fill(fPlaceOf.begin(), fPlaceOf.end(), 0u);
		}
		fPlaces.push_back(Place{area, 0, 0, 0});
		fPlaceOf[tile] = uint32_t(fPlaces.size());
	}
	Place& place = fPlaces[fPlaceOf[tile] - 1];
	// Another patch began in the same tile: this one takes over its note.
	if (!(place.area == area))
		place = Place{area, 0, 0, 0};
	return place;
}

void Patches::_Changed(const IntRect& area, Damage& changed)
{
	if (!fRun.IsEmpty() && area.left == fRun.left && area.right == fRun.right
		&& area.top == fRun.bottom + 1) {
		fRun.bottom = area.bottom;
		return;
	}
	if (!fRun.IsEmpty())
		changed.Add(fRun);
	fRun = area;
}

// The patch is there when it was put there and nothing has drawn on its tiles since.
bool Patches::_StillThere(const Place& place, uint32_t slot, uint32_t generation) const
{
	if (place.stamp == 0 || place.slot != slot || place.generation != generation)
		return false;
	return _AllStamped(place.area, place.stamp);
}

// Whether every tile of the area bears that stamp: nothing has drawn there since.
bool Patches::_AllStamped(const IntRect& area, uint32_t stamp) const
{
	const int32_t first = area.left >> kTileShift;
	const int32_t last = area.right >> kTileShift;
	for (int32_t y = area.top >> kTileShift; y <= area.bottom >> kTileShift; y++) {
		const uint32_t* row = fStamps.data() + size_t(y) * size_t(fTilesAcross);
		if (!AllStamped(row, first, last, stamp))
			return false;
	}
	return true;
}

// The place's area was drawn with the patch: noted, and its tiles stamped.
void Patches::_Put(Place& place, uint32_t slot, uint32_t generation)
{
	_Stamp(place.area);
	place.slot = slot;
	place.generation = generation;
	place.stamp = fSequence;
}

// Each patch has two slots it may sit in.
Patches::Slot* Patches::_Find(uint64_t hash, size_t count)
{
	if (fSlots.empty())
		return nullptr;
	const size_t first = size_t(hash % kSlots) & ~size_t(1);
	for (size_t i = first; i < first + 2; i++) {
		Slot& slot = fSlots[i];
		if (slot.hash == hash && slot.lastUse != 0 && slot.scale == fCanvas.scale
			&& slot.count == count
			&& SameBytes(slot.steps.data(), fSteps.data(), count * sizeof(Step))) {
			return &slot;
		}
	}
	return nullptr;
}

// The slot a new patch takes: the empty or the longer unused of its two.
Patches::Slot& Patches::_Victim(uint64_t hash)
{
	if (fSlots.empty())
		fSlots.resize(kSlots);
	const size_t first = size_t(hash % kSlots) & ~size_t(1);
	Slot& a = fSlots[first];
	Slot& b = fSlots[first + 1];
	return a.lastUse <= b.lastUse ? a : b;
}

}  // namespace kit
