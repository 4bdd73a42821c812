// A window's framebuffer shared with the X server, put over the kit's own XCB connection.
#include "sdl/X11Framebuffer.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kit {

struct X11Connection::Details {
	xcb_connection_t* connection = nullptr;
};

namespace {

template <typename Reply>
struct Freed {
	void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, Freed<Reply>>;

// Errors of requests nobody checks (a put to a window that has just gone) come back as events
// on this connection; nothing else does, since it asks for none.
void DropEvents(xcb_connection_t* connection)
{
	while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
		std::free(event);
}

const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
	for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
		for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
			 xcb_depth_next(&depths)) {
			for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
				 xcb_visualtype_next(&visuals)) {
				if (visuals.data->visual_id == id)
					return visuals.data;
			}
		}
	}
	return nullptr;
}

uint8_t BitsPerPixel(const xcb_setup_t* setup, uint8_t depth)
{
	for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
		 xcb_format_next(&formats)) {
		if (formats.data->depth == depth)
			return formats.data->bits_per_pixel;
	}
	return 0;
}

bool IsLittleEndian()
{
	const uint32_t one = 1;
	uint8_t first;
	std::memcpy(&first, &one, 1);
	return first == 1;
}

}  // namespace

X11Connection::X11Connection(std::unique_ptr<Details> details) : fDetails(std::move(details)) {}

X11Connection::~X11Connection()
{
	xcb_disconnect(fDetails->connection);
}

std::shared_ptr<X11Connection> X11Connection::Open(const char* displayName, std::string* error)
{
	auto details = std::make_unique<Details>();
	details->connection = xcb_connect(displayName, nullptr);
	// A connection that failed is still an object to disconnect.
	std::shared_ptr<X11Connection> result(new X11Connection(std::move(details)));
	xcb_connection_t* connection = result->Get().connection;
	if (xcb_connection_has_error(connection) != 0) {
		*error = "cannot open a second connection to the X server";
		return nullptr;
	}
	const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
	if (shm == nullptr || !shm->present) {
		*error = "the X server has no shared memory (MIT-SHM)";
		return nullptr;
	}
	return result;
}

X11Framebuffer::X11Framebuffer(std::shared_ptr<X11Connection> connection, uint32_t window)
	: fConnection(std::move(connection)), fWindow(window)
{}

X11Framebuffer::~X11Framebuffer()
{
	xcb_connection_t* connection = fConnection->Get().connection;
	if (fSegment != 0)
		xcb_shm_detach(connection, fSegment);
	if (fContext != 0)
		xcb_free_gc(connection, fContext);
	// Once the server has let go of the memory; the window may be gone by now, which makes
	// errors, not harm.
	ReplyPtr<xcb_get_input_focus_reply_t>(
		xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
	DropEvents(connection);
	if (fMemory != nullptr)
		shmdt(fMemory);
}

std::unique_ptr<X11Framebuffer> X11Framebuffer::Open(std::shared_ptr<X11Connection> connection,
	uint32_t window, int32_t width, int32_t height, std::string* error)
{
	if (width <= 0 || height <= 0) {
		*error = "a framebuffer needs a width and a height";
		return nullptr;
	}
	std::unique_ptr<X11Framebuffer> framebuffer(new X11Framebuffer(std::move(connection), window));
	if (!framebuffer->_Attach(width, height, error))
		return nullptr;
	return framebuffer;
}

bool X11Framebuffer::_Attach(int32_t width, int32_t height, std::string* error)
{
	xcb_connection_t* connection = fConnection->Get().connection;
	const xcb_setup_t* setup = xcb_get_setup(connection);

	// The kit's pixels are 0xAARRGGBB words: the window must take exactly those, and
	// leave the alpha byte unread (24 bits deep), as a window with alpha would show it.
	auto attributesCookie = xcb_get_window_attributes(connection, fWindow);
	auto geometryCookie = xcb_get_geometry(connection, fWindow);
	ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
		xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
	ReplyPtr<xcb_get_geometry_reply_t> geometry(
		xcb_get_geometry_reply(connection, geometryCookie, nullptr));
	if (attributes == nullptr || geometry == nullptr) {
		*error = "the X server does not know the window";
		return false;
	}
	const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
	fDepth = geometry->depth;
	// SDL may give the window a DirectColor visual, whose colour map it keeps the identity.
	if (visual == nullptr
		|| (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR
			&& visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
		|| visual->red_mask != 0xff0000 || visual->green_mask != 0x00ff00
		|| visual->blue_mask != 0x0000ff || fDepth != 24 || BitsPerPixel(setup, fDepth) != 32
		|| (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != IsLittleEndian()) {
		*error = "the window's pixels are not 32-bit XRGB";
		return false;
	}

	const size_t bytes = size_t(width) * size_t(height) * sizeof(uint32_t);
	const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
	if (id < 0) {
		*error = std::string("no shared memory for the window: ") + std::strerror(errno);
		return false;
	}
	void* memory = shmat(id, nullptr, 0);
	if (memory == reinterpret_cast<void*>(-1)) {
		*error = std::string("cannot map the window's shared memory: ") + std::strerror(errno);
		shmctl(id, IPC_RMID, nullptr);
		return false;
	}
	const uint32_t segment = xcb_generate_id(connection);
	// Read-only for the server: it only ever takes pixels from it.
	xcb_generic_error_t* failed =
		xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 1));
	// Removed now, while both ends hold it: it goes away with the last of them, crash or not.
	shmctl(id, IPC_RMID, nullptr);
	if (failed != nullptr) {
		std::free(failed);
		shmdt(memory);
		// A server on another machine cannot see this one's memory.
		*error = "the X server cannot share memory with this program";
		return false;
	}
	fMemory = memory;
	fSegment = segment;
	fPixels = static_cast<uint32_t*>(memory);
	fWidth = width;
	fHeight = height;
	// White until the first frame, as every other path shows a new window.
	std::fill(fPixels, fPixels + size_t(width) * size_t(height), 0xffffffffU);

	fContext = xcb_generate_id(connection);
	const uint32_t noExposures = 0;
	xcb_create_gc(connection, fContext, fWindow, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
	return true;
}

void X11Framebuffer::Put(const std::vector<IntRect>& rects)
{
	xcb_connection_t* connection = fConnection->Get().connection;
	const IntRect reach{0, 0, fWidth - 1, fHeight - 1};
	bool put = false;
	for (const IntRect& rect : rects) {
		const IntRect area = rect.Intersect(reach);
		if (area.IsEmpty())
			continue;
		xcb_shm_put_image(connection, fWindow, fContext, uint16_t(fWidth), uint16_t(fHeight),
			uint16_t(area.left), uint16_t(area.top), uint16_t(area.Width()),
			uint16_t(area.Height()), int16_t(area.left), int16_t(area.top), fDepth,
			XCB_IMAGE_FORMAT_Z_PIXMAP, 0, fSegment, 0);
		put = true;
	}
	if (!put)
		return;
	// One round trip: the server has copied the pixels when it answers.
	ReplyPtr<xcb_get_input_focus_reply_t>(
		xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
	DropEvents(connection);
}

}  // namespace kit
