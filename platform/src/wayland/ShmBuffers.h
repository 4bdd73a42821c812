// A Wayland window's picture in shared memory: buffers the compositor reads, lent in turn to
// the window to draw in, each brought up to date with only the rectangles it has missed.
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

// Not locked: the window's state lock guards it. Each buffer is held by the compositor
// (attached and not yet released), lent to the window, ready (given back, waiting for the next
// commit) or free. One of them holds the newest frame; the others know what they lack of it.
//
// Three buffers: the compositor holds the one it shows and, for a while after a commit, the
// one before it, and the window draws its next frame in a third rather than wait or keep a
// frame of its own (a kept frame costs as much memory, and a copy of it into a buffer once one
// comes free). The third's pages are touched only when it is first needed.
class ShmBuffers {
public:
	ShmBuffers() = default;
	~ShmBuffers();
	ShmBuffers(const ShmBuffers&) = delete;
	ShmBuffers& operator=(const ShmBuffers&) = delete;

	// Buffers for frames of that size in one memfd, the old ones gone; the compositor's
	// release of any goes to the listener, with data. Each buffer is as large as the frame
	// rounded up to a multiple of unit (the buffer's scale, which must divide its size), all
	// white at first. False, with the reason, when the shared memory cannot be had.
	bool Allocate(wl_shm* shm, int32_t width, int32_t height, int32_t unit,
		const wl_buffer_listener* listener, void* data, std::string* error);
	void Destroy();
	// The frame's size, and the buffers'.
	int32_t Width() const { return fWidth; }
	int32_t Height() const { return fHeight; }
	int32_t BufferWidth() const { return fBufferWidth; }
	int32_t BufferHeight() const { return fBufferHeight; }

	// A buffer to draw the next frame in, holding the newest frame: the ready one, else one
	// the compositor does not hold (the missed rectangles copied in first). Null when there
	// are no buffers or the compositor holds them all.
	uint32_t* Lend();
	bool IsLent() const { return fLent >= 0; }
	// The lent buffer back, with the rectangles drawn in it: it holds the newest frame, and is
	// ready to commit when any changed.
	void Return(const std::vector<IntRect>& changed);

	bool HasReady() const { return fReady >= 0 && fReady != fLent; }
	// The ready buffer, now held by the compositor, and the rectangles that changed in it
	// since the buffer committed before it; null when none is ready (or it is lent again).
	wl_buffer* Take(std::vector<IntRect>* damage);
	// The compositor let go of a buffer.
	void Released(wl_buffer* buffer);
	// What the screen showed is gone (the window was unmapped): the next commit shows the
	// whole frame.
	void Forget();

private:
	struct Buffer {
		wl_buffer* buffer = nullptr;
		uint32_t* pixels = nullptr;
		bool held = false;
		bool touched = false;  // its pages made white; the third's wait for its first loan
		Damage stale;  // what this buffer lacks of the newest frame
	};
	static constexpr int kCount = 3;

	Buffer fBuffers[kCount];
	void* fMemory = nullptr;
	size_t fSize = 0;
	int32_t fWidth = 0;
	int32_t fHeight = 0;
	int32_t fBufferWidth = 0;
	int32_t fBufferHeight = 0;
	int fNewest = -1;  // the buffer that holds the newest frame; -1: all are white
	int fLent = -1;
	int fReady = -1;
	Damage fCommitDamage;  // of the ready buffer, since the last commit; in buffer pixels
};

}  // namespace kit

#endif
