// The pointer's arrow over the kit's Wayland windows: the cursor theme's "left_ptr" at one
// size, read alone (Xcursor's lookup: XCURSOR_THEME, else the default theme, on XCURSOR_PATH)
// into a shared-memory buffer of its own; the arrow built into wayland-cursor where no theme
// has one. Reading the whole theme instead, as wayland-cursor does, took 38 ms and about
// 2.7 MiB for Adwaita's 124 cursors; the one file takes a tenth of a millisecond.
#ifndef KIT_WAYLAND_POINTER_ARROW_H
#define KIT_WAYLAND_POINTER_ARROW_H

#include <cstdint>

struct wl_buffer;
struct wl_cursor_theme;
struct wl_shm;

namespace kit {

class PointerArrow {
public:
	PointerArrow() = default;
	~PointerArrow();

	PointerArrow(const PointerArrow&) = delete;
	PointerArrow& operator=(const PointerArrow&) = delete;

	// The arrow at that size in pixels, the one before gone; false when there is none, or
	// no shared memory for it.
	bool Load(wl_shm* shm, int32_t size);
	// Before the connection closes.
	void Destroy();

	wl_buffer* Buffer() const { return fBuffer; }
	// Where it points, in the image's pixels.
	int32_t HotspotX() const { return fHotspotX; }
	int32_t HotspotY() const { return fHotspotY; }

private:
	bool _LoadFromTheme(wl_shm* shm, int32_t size);
	bool _LoadBuiltIn(wl_shm* shm, int32_t size);

	wl_buffer* fBuffer = nullptr;
	bool fOwnBuffer = false;  // else the built-in theme's, which goes with it
	wl_cursor_theme* fBuiltIn = nullptr;
	int32_t fHotspotX = 0;
	int32_t fHotspotY = 0;
};

}  // namespace kit

#endif
