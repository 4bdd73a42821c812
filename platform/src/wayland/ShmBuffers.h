// A Wayland window's picture in shared memory: two buffers the compositor reads, each brought
// up to date with only the rectangles it has missed.
#ifndef KIT_WAYLAND_SHM_BUFFERS_H
#define KIT_WAYLAND_SHM_BUFFERS_H

#include "render/Damage.h"
#include "render/Surface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_buffer_listener;
struct wl_shm;

namespace kit {

// Not locked: the window's state lock guards it. Each buffer is either held by the compositor
// (attached and not yet released), ready (written, waiting for the next commit) or free.
class ShmBuffers {
public:
	ShmBuffers() = default;
	~ShmBuffers();
	ShmBuffers(const ShmBuffers&) = delete;
	ShmBuffers& operator=(const ShmBuffers&) = delete;

	// Two buffers for frames of that size in one memfd, the old ones gone; the compositor's
	// release of either goes to the listener, with data. Each buffer is as large as the frame
	// rounded up to a multiple of unit (the buffer's scale, which must divide its size), the
	// strip past the frame white. False, with the reason, when the shared memory cannot be
	// had.
	bool Allocate(wl_shm* shm, int32_t width, int32_t height, int32_t unit,
		const wl_buffer_listener* listener, void* data, std::string* error);
	void Destroy();
	// The frame's size, and the buffers'.
	int32_t Width() const { return fWidth; }
	int32_t Height() const { return fHeight; }
	int32_t BufferWidth() const { return fBufferWidth; }
	int32_t BufferHeight() const { return fBufferHeight; }

	// Copies the frame's changed rectangles, and whatever the buffer written to missed of
	// earlier frames, into the ready buffer or a free one. False when the compositor holds
	// both: the frame is then kept aside until one comes free (WriteKept).
	bool Write(const Surface& frame, const std::vector<IntRect>& changed);
	// Puts the frame kept aside into a free buffer; false when none was kept or none is free.
	bool WriteKept();
	bool HasReady() const { return fReady >= 0; }
	// The ready buffer, now held by the compositor, and the rectangles that changed in it
	// since the buffer committed before it; null when none is ready.
	wl_buffer* Take(std::vector<IntRect>* damage);
	// The compositor let go of a buffer.
	void Released(wl_buffer* buffer);
	// What the screen showed is gone (the window was unmapped): every buffer is stale whole.
	void Forget();

private:
	struct Buffer {
		wl_buffer* buffer = nullptr;
		uint32_t* pixels = nullptr;
		bool held = false;
		Damage stale;  // what this buffer lacks of the newest frame
	};
	static constexpr int kCount = 2;

	Buffer fBuffers[kCount];
	void* fMemory = nullptr;
	size_t fSize = 0;
	int32_t fWidth = 0;
	int32_t fHeight = 0;
	int32_t fBufferWidth = 0;
	int32_t fBufferHeight = 0;
	int fReady = -1;
	Damage fCommitDamage;  // of the ready buffer, since the last commit; in buffer pixels
	// The newest frame, while both buffers were held when it came. Rare: the compositor lets
	// go of the buffer before last soon after a commit, and the next frame waits for the
	// compositor's frame callback anyway.
	Surface fKept;
	bool fHasKept = false;
};

}  // namespace kit

#endif
