// VirtualKeyboard: a keyboard of the harness's own on a wlroots compositor's seat
// (zwp_virtual_keyboard_v1), which sends keys straight to the compositor as XTest does to an X
// server: no other process relays them. Keys are named by their X key symbols and found in a
// US keymap, which the keyboard hands the compositor; Shift, Control and Alt held through it
// reach the focused client as modifiers.
#ifndef MORVAX_TESTS_VIRTUAL_KEYBOARD_H
#define MORVAX_TESTS_VIRTUAL_KEYBOARD_H

#include <cstdint>
#include <string>
#include <unordered_map>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

class VirtualKeyboard {
public:
	// Connects to the compositor's socket (a path); check Error() afterwards.
	explicit VirtualKeyboard(const std::string& socketPath);
	~VirtualKeyboard();

	VirtualKeyboard(const VirtualKeyboard&) = delete;
	VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

	const std::string& Error() const { return fError; }

	// Presses or releases the key of that symbol and sends it at once; false if the keymap
	// has no such key or the compositor has gone.
	bool Key(uint32_t keysym, bool down);

	void OnGlobal(wl_registry* registry, uint32_t name, const char* interface);

private:
	bool _UploadKeymap();
	uint32_t _KeycodeOf(uint32_t keysym) const;

	wl_display* fDisplay = nullptr;
	wl_registry* fRegistry = nullptr;
	wl_seat* fSeat = nullptr;
	zwp_virtual_keyboard_manager_v1* fManager = nullptr;
	zwp_virtual_keyboard_v1* fKeyboard = nullptr;
	xkb_context* fContext = nullptr;
	xkb_keymap* fKeymap = nullptr;
	xkb_state* fState = nullptr;
	mutable std::unordered_map<uint32_t, uint32_t> fCodes;  // key symbol to key code, as found
	std::string fError;
};

#endif
