// VirtualKeyboard: keys sent straight to a wlroots compositor through its virtual keyboard.
#include "VirtualKeyboard.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Connects to a Wayland compositor, gives it a US keymap through a virtual keyboard, and turns key
// symbols into press and release requests. The constructor needs the registry first, then seat and
// manager, then the keyboard, then its keymap; a failure on the way leaves fError set, and Key
// then sends nothing. Globals reach OnGlobal through the listener below while the first roundtrip
// runs. An xkb state kept on this side follows the keys sent, so that modifier changes can be told
// to the compositor as well.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
	static_cast<VirtualKeyboard*>(data)->OnGlobal(registry, name, interface);
}

// libwayland aborts on an event whose handler is null, so the removal event needs this empty one.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The compositor's key events carry milliseconds of a clock of the sender's choosing.
uint32_t NowMs()
{
	// The cast keeps the low 32 bits, so the time wraps round about every 49.7 days.
	return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
						.count());
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(const std::string& socketPath)
{
	fDisplay = wl_display_connect(socketPath.c_str());
	if (fDisplay == nullptr) {
		fError = "cannot connect to " + socketPath;
		return;
	}
	fRegistry = wl_display_get_registry(fDisplay);
	wl_registry_add_listener(fRegistry, &kRegistryListener, this);
	// fSeat and fManager stay null until this roundtrip has dispatched the registry's
	// announcements to OnGlobal.
	if (wl_display_roundtrip(fDisplay) < 0 || fSeat == nullptr || fManager == nullptr) {
		fError = "the compositor offers no seat or no virtual keyboard";
		return;
	}
	fKeyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(fManager, fSeat);
	// The protocol treats a key sent before any keymap as an error, so the upload has to come
	// first.
	if (!_UploadKeymap())
		return;
	// Requests return nothing themselves; a refusal comes back as a protocol error, which makes
	// this roundtrip negative.
	if (wl_display_roundtrip(fDisplay) < 0)
		fError = "the compositor refused the virtual keyboard";
}

VirtualKeyboard::~VirtualKeyboard()
{
	// The proxies go before the connection they belong to. Any of them may be null when the
	// constructor stopped early; the xkb unref calls below accept null and need no test.
	if (fKeyboard != nullptr)
		zwp_virtual_keyboard_v1_destroy(fKeyboard);
	if (fManager != nullptr)
		zwp_virtual_keyboard_manager_v1_destroy(fManager);
	if (fSeat != nullptr)
		wl_seat_destroy(fSeat);
	if (fRegistry != nullptr)
		wl_registry_destroy(fRegistry);
	if (fDisplay != nullptr)
		wl_display_disconnect(fDisplay);
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	xkb_context_unref(fContext);
}

void VirtualKeyboard::OnGlobal(wl_registry* registry, uint32_t name, const char* interface)
{
	// With several seats the first one announced is kept.
	if (std::strcmp(interface, wl_seat_interface.name) == 0 && fSeat == nullptr) {
		fSeat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
	} else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
		fManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
			wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
	}
}

bool VirtualKeyboard::_UploadKeymap()
{
	fContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
	const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
	fKeymap = fContext != nullptr
		? xkb_keymap_new_from_names(fContext, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
		: nullptr;
	if (fKeymap == nullptr) {
		fError = "no US keymap (xkb-data)";
		return false;
	}
	fState = xkb_state_new(fKeymap);
	char* text = xkb_keymap_get_as_string(fKeymap, XKB_KEYMAP_FORMAT_TEXT_V1);
	// The terminating zero is part of the size, so the receiver can read the mapping as a C
	// string.
	const size_t size = std::strlen(text) + 1;
	const int fd = memfd_create("keymap", MFD_CLOEXEC);
	const bool written = fd >= 0 && write(fd, text, size) == ssize_t(size);
	free(text);
	if (!written) {
		if (fd >= 0)
			close(fd);
		fError = "cannot write the keymap to shared memory";
		return false;
	}
	zwp_virtual_keyboard_v1_keymap(fKeyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
	// libwayland duplicated the descriptor when it queued the request, so this copy can go before
	// anything is flushed.
	close(fd);
	return true;
}

// Looks only at the first layout's unshifted level: "a" is found, "A" is not, and a capital takes
// Shift held around "a". The lowest matching code wins and is remembered in fCodes; 0 stands for
// no key and is not remembered.
uint32_t VirtualKeyboard::_KeycodeOf(uint32_t keysym) const
{
	if (auto known = fCodes.find(keysym); known != fCodes.end())
		return known->second;
	const xkb_keycode_t last = xkb_keymap_max_keycode(fKeymap);
	for (xkb_keycode_t code = xkb_keymap_min_keycode(fKeymap); code <= last; code++) {
		const xkb_keysym_t* syms = nullptr;
		const int count = xkb_keymap_key_get_syms_by_level(fKeymap, code, 0, 0, &syms);
		for (int i = 0; i < count; i++) {
			if (syms[i] == keysym)
				return fCodes[keysym] = code;
		}
	}
	return 0;
}

bool VirtualKeyboard::Key(uint32_t keysym, bool down)
{
	if (fKeyboard == nullptr || !fError.empty())
		return false;
	const uint32_t code = _KeycodeOf(keysym);
	if (code == 0)
		return false;
	// X's key codes are the kernel's plus 8; the compositor speaks the kernel's.
	zwp_virtual_keyboard_v1_key(fKeyboard, NowMs(), code - 8,
		down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
	// The local state changes after the key is sent, so pressing Shift (code 50 here, 42 on the
	// wire) goes out as the key and then the new modifiers. A plain letter changes no effective
	// modifier and sends the key alone.
	const xkb_state_component changed =
		xkb_state_update_key(fState, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
	if ((changed & XKB_STATE_MODS_EFFECTIVE) != 0) {
		zwp_virtual_keyboard_v1_modifiers(fKeyboard,
			xkb_state_serialize_mods(fState, XKB_STATE_MODS_DEPRESSED),
			xkb_state_serialize_mods(fState, XKB_STATE_MODS_LATCHED),
			xkb_state_serialize_mods(fState, XKB_STATE_MODS_LOCKED),
			xkb_state_serialize_layout(fState, XKB_STATE_LAYOUT_EFFECTIVE));
	}
	// Without the flush the requests would wait in the client's buffer. No reply is awaited.
	return wl_display_flush(fDisplay) >= 0;
}
