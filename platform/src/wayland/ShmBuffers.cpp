// A Wayland window's picture in shared memory: buffers the compositor reads, lent in turn to
// the window to draw in, each brought up to date with only the rectangles it has missed.
#include "wayland/ShmBuffers.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit {

ShmBuffers::~ShmBuffers()
{
	Destroy();
}

void ShmBuffers::Destroy()
{
	for (Buffer& buffer : fBuffers) {
		if (buffer.buffer != nullptr)
			wl_buffer_destroy(buffer.buffer);
		buffer = Buffer();
	}
	if (fMemory != nullptr)
		munmap(fMemory, fSize);
	fMemory = nullptr;
	fSize = 0;
	fWidth = 0;
	fHeight = 0;
	fBufferWidth = 0;
	fBufferHeight = 0;
	fNewest = -1;
	fLent = -1;
	fReady = -1;
	fCommitDamage.Clear();
}

bool ShmBuffers::Allocate(wl_shm* shm, int32_t width, int32_t height, int32_t unit,
	const wl_buffer_listener* listener, void* data, std::string* error)
{
	Destroy();
	unit = unit > 0 ? unit : 1;
	const int32_t bufferWidth = (width + unit - 1) / unit * unit;
	const int32_t bufferHeight = (height + unit - 1) / unit * unit;
	const size_t stride = size_t(bufferWidth) * sizeof(uint32_t);
	const size_t one = stride * size_t(bufferHeight);
	const size_t size = one * kCount;
	int fd = memfd_create("morvax-window", MFD_CLOEXEC | MFD_ALLOW_SEALING);
	if (fd < 0) {
		*error = std::string("no shared memory for the window's picture (memfd_create: ")
			+ std::strerror(errno) + ")";
		return false;
	}
	if (ftruncate(fd, off_t(size)) != 0) {
		*error = std::string("no shared memory for the window's picture (ftruncate: ")
			+ std::strerror(errno) + ")";
		close(fd);
		return false;
	}
	// The compositor maps the same file: it must not shrink under it.
	fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
	void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	if (memory == MAP_FAILED) {
		*error = std::string("no shared memory for the window's picture (mmap: ")
			+ std::strerror(errno) + ")";
		close(fd);
		return false;
	}
	wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
	for (int i = 0; i < kCount; i++) {
		Buffer& buffer = fBuffers[i];
		buffer.buffer = wl_shm_pool_create_buffer(pool, int32_t(one * size_t(i)), bufferWidth,
			bufferHeight, int32_t(stride), WL_SHM_FORMAT_XRGB8888);
		wl_buffer_add_listener(buffer.buffer, listener, data);
		buffer.pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(memory) + one * size_t(i));
		buffer.stale.SetBounds(IntRect{0, 0, width - 1, height - 1});
	}
	// White, as a new window is, and in the strip that rounds the buffer up to its scale; the
	// last buffer's pages only once it is first lent.
	std::memset(memory, 0xff, one * (kCount - 1));
	for (int i = 0; i < kCount - 1; i++)
		fBuffers[i].touched = true;
	// The buffers keep the pool's memory; the pool and the file are no longer needed here.
	wl_shm_pool_destroy(pool);
	close(fd);
	fMemory = memory;
	fSize = size;
	fWidth = width;
	fHeight = height;
	fBufferWidth = bufferWidth;
	fBufferHeight = bufferHeight;
	fCommitDamage.SetBounds(IntRect{0, 0, bufferWidth - 1, bufferHeight - 1});
	// The first commit shows the whole buffer, the white strip with it.
	fCommitDamage.AddAll();
	return true;
}

uint32_t* ShmBuffers::Lend()
{
	if (fMemory == nullptr)
		return nullptr;
	if (fLent >= 0)
		return fBuffers[fLent].pixels;
	// The ready one holds the newest frame and is not yet the compositor's; else the newest
	// if the compositor let go of it, else any it does not hold, those already in use first.
	int target = fReady;
	if (target < 0 && fNewest >= 0 && !fBuffers[fNewest].held)
		target = fNewest;
	for (int pass = 0; pass < 2 && target < 0; pass++) {
		for (int i = 0; i < kCount && target < 0; i++) {
			const Buffer& buffer = fBuffers[i];
			if (!buffer.held && buffer.touched == (pass == 0))
				target = i;
		}
	}
	if (target < 0)
		return nullptr;
	Buffer& buffer = fBuffers[target];
	if (!buffer.touched) {
		std::memset(buffer.pixels, 0xff, size_t(fBufferWidth) * size_t(fBufferHeight) * 4);
		buffer.touched = true;
	}
	if (target != fNewest && fNewest >= 0) {
		const Buffer& newest = fBuffers[fNewest];
		for (const IntRect& rect : buffer.stale.Rects())
			CopyArea(
				buffer.pixels, size_t(fBufferWidth), newest.pixels, size_t(fBufferWidth), rect);
	}
	buffer.stale.Clear();
	fLent = target;
	return buffer.pixels;
}

void ShmBuffers::Return(const std::vector<IntRect>& changed)
{
	if (fLent < 0)
		return;
	const int returned = fLent;
	fLent = -1;
	const IntRect bounds{0, 0, fWidth - 1, fHeight - 1};
	bool any = false;
	for (const IntRect& rect : changed) {
		const IntRect area = rect.Intersect(bounds);
		if (area.IsEmpty())
			continue;
		any = true;
		fCommitDamage.Add(area);
		for (int i = 0; i < kCount; i++) {
			if (i != returned)
				fBuffers[i].stale.Add(area);
		}
	}
	// Unchanged, it holds the newest frame all the same: it was brought up to date.
	fNewest = returned;
	if (any || fReady == returned || !fCommitDamage.IsEmpty())
		fReady = returned;
}

wl_buffer* ShmBuffers::Take(std::vector<IntRect>* damage)
{
	if (!HasReady())
		return nullptr;
	Buffer& buffer = fBuffers[fReady];
	buffer.held = true;
	fReady = -1;
	*damage = fCommitDamage.Rects();
	fCommitDamage.Clear();
	return buffer.buffer;
}

void ShmBuffers::Released(wl_buffer* released)
{
	for (Buffer& buffer : fBuffers) {
		if (buffer.buffer == released)
			buffer.held = false;
	}
}

void ShmBuffers::Forget()
{
	// The buffers still hold the frame: only the compositor must be shown all of it again.
	fCommitDamage.AddAll();
}

}  // namespace kit
