// The pointer's arrow: one cursor of the theme in a buffer of its own.
#include "wayland/PointerArrow.h"

#include <X11/Xcursor/Xcursor.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kit {

// Obtains the left_ptr cursor as a wl_buffer with its hotspot. Load drops the previous arrow,
// tries the theme's image, copied into a memfd shared with the compositor, and turns to
// wayland-cursor's arrow if that yields no buffer. fOwnBuffer records which route supplied it, so
// Destroy frees the buffer itself or leaves it to the theme in fBuiltIn.
PointerArrow::~PointerArrow()
{
	Destroy();
}

// Pointers are reset as they are freed, so calling this again, as the destructor does, frees
// nothing twice.
void PointerArrow::Destroy()
{
	if (fOwnBuffer && fBuffer != nullptr)
		wl_buffer_destroy(fBuffer);
	fBuffer = nullptr;
	fOwnBuffer = false;
	if (fBuiltIn != nullptr)
		wl_cursor_theme_destroy(fBuiltIn);
	fBuiltIn = nullptr;
}

bool PointerArrow::Load(wl_shm* shm, int32_t size)
{
	Destroy();
	return _LoadFromTheme(shm, size) || _LoadBuiltIn(shm, size);
}

bool PointerArrow::_LoadFromTheme(wl_shm* shm, int32_t size)
{
	XcursorImage* image = XcursorLibraryLoadImage("left_ptr", std::getenv("XCURSOR_THEME"), size);
	if (image == nullptr)
		return false;
	const int32_t width = int32_t(image->width);
	const int32_t height = int32_t(image->height);
	const size_t bytes = size_t(width) * size_t(height) * sizeof(uint32_t);
	const int fd = memfd_create("morvax-pointer", MFD_CLOEXEC);
	void* memory = MAP_FAILED;
	if (fd >= 0 && ftruncate(fd, off_t(bytes)) == 0)
		memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	if (memory != MAP_FAILED) {
		// Xcursor's pixels are premultiplied ARGB in the machine's order, as wl_shm's ARGB8888.
		std::memcpy(memory, image->pixels, bytes);
		munmap(memory, bytes);
		wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
		// The stride is in bytes: a 24-pixel-wide image has rows of 96.
		fBuffer = wl_shm_pool_create_buffer(
			pool, 0, width, height, width * int32_t(sizeof(uint32_t)), WL_SHM_FORMAT_ARGB8888);
		// The buffer keeps the pool's memory alive, so the pool can go at once.
		wl_shm_pool_destroy(pool);
		fOwnBuffer = true;
		fHotspotX = int32_t(image->xhot);
		fHotspotY = int32_t(image->yhot);
	}
	// Reached on success and failure alike; libwayland duplicates the descriptor when it queues
	// the request.
	if (fd >= 0)
		close(fd);
	XcursorImageDestroy(image);
	return fBuffer != nullptr;
}

bool PointerArrow::_LoadBuiltIn(wl_shm* shm, int32_t size)
{
	// No theme file to read: the library falls back on the arrows it carries.
	fBuiltIn = wl_cursor_theme_load("morvax-no-theme", size, shm);
	wl_cursor* cursor =
		fBuiltIn != nullptr ? wl_cursor_theme_get_cursor(fBuiltIn, "left_ptr") : nullptr;
	// On failure a loaded theme stays in fBuiltIn until the next Destroy.
	if (cursor == nullptr || cursor->image_count == 0)
		return false;
	wl_cursor_image* image = cursor->images[0];
	fBuffer = wl_cursor_image_get_buffer(image);
	fHotspotX = int32_t(image->hotspot_x);
	fHotspotY = int32_t(image->hotspot_y);
	return fBuffer != nullptr;
}

}  // namespace kit
