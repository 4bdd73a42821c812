// A Wayland window's picture in shared memory: two buffers the compositor reads, each brought
// up to date with only the rectangles it has missed.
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
	fReady = -1;
	fCommitDamage.Clear();
	fKept = Surface();
	fHasKept = false;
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
	// White where no frame pixel comes: the strip that rounds the buffer up to its scale.
	std::memset(memory, 0xff, size);
	wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
	for (int i = 0; i < kCount; i++) {
		Buffer& buffer = fBuffers[i];
		buffer.buffer = wl_shm_pool_create_buffer(pool, int32_t(one * size_t(i)), bufferWidth,
			bufferHeight, int32_t(stride), WL_SHM_FORMAT_XRGB8888);
		wl_buffer_add_listener(buffer.buffer, listener, data);
		buffer.pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(memory) + one * size_t(i));
		buffer.stale.SetBounds(IntRect{0, 0, width - 1, height - 1});
		buffer.stale.AddAll();
	}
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

bool ShmBuffers::Write(const Surface& frame, const std::vector<IntRect>& changed)
{
	if (fMemory == nullptr || frame.Width() != fWidth || frame.Height() != fHeight)
		return false;
	for (Buffer& buffer : fBuffers) {
		for (const IntRect& rect : changed)
			buffer.stale.Add(rect);
	}
	int target = fReady;
	for (int i = 0; i < kCount && target < 0; i++) {
		if (!fBuffers[i].held)
			target = i;
	}
	if (target < 0) {
		if (!fHasKept) {
			fKept = frame;
		} else {
			for (const IntRect& rect : changed) {
				CopyArea(fKept.Data(), size_t(fWidth), frame.Data(), size_t(frame.Width()),
					rect.Intersect(frame.Bounds()));
			}
		}
		fHasKept = true;
		return false;
	}
	Buffer& buffer = fBuffers[target];
	for (const IntRect& rect : buffer.stale.Rects()) {
		CopyArea(buffer.pixels, size_t(fBufferWidth), frame.Data(), size_t(frame.Width()), rect);
		fCommitDamage.Add(rect);
	}
	buffer.stale.Clear();
	fReady = target;
	// The frame written is the newest: whatever was kept aside is older.
	fHasKept = false;
	return true;
}

bool ShmBuffers::WriteKept()
{
	if (!fHasKept)
		return false;
	return Write(fKept, {});
}

wl_buffer* ShmBuffers::Take(std::vector<IntRect>* damage)
{
	if (fReady < 0)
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
	for (Buffer& buffer : fBuffers)
		buffer.stale.AddAll();
	fCommitDamage.AddAll();
}

}  // namespace kit
