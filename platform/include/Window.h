// A window: a frame on the screen, a tree of views, and its own thread that calls their hooks.
#ifndef _WINDOW_H
#define _WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

class BMenuBar;
class BView;

namespace kit {
class WindowPort;
struct Inside;
}  // namespace kit

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	// The first Show() starts the window's thread; the window is hidden until then.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	virtual void Quit();

	// Hook: the window has come to the front and has the keyboard, or has lost it.
	virtual void WindowActivated(bool active);
	bool IsActive() const;
	// Minimises the window (true) or brings it back; also the hook the system calls when
	// the user does either, so an override calls the inherited version.
	virtual void Minimize(bool minimize);
	bool IsMinimized() const;

	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* CurrentFocus() const;

	// The content area: Frame() in screen coordinates, Bounds() from (0, 0).
	BRect Frame() const;
	BRect Bounds() const;
	const char* Title() const;
	window_type Type() const;
	uint32 Flags() const;

	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	BMenuBar* KeyMenuBar() const;
	void SetKeyMenuBar(BMenuBar* bar);
	// Hooks around the use of the menus: before one opens or a shortcut is looked up (the
	// moment to bring items up to date), and once they are put away again.
	virtual void MenusBeginning();
	virtual void MenusEnded();

private:
	friend class kit::WindowPort;
	friend struct kit::Inside;
	// The kit's side of the window: frame buffer, event routing, display link. Inline: every
	// drawing call goes through it.
	kit::WindowPort& Port() const { return *fPort; }

	kit::WindowPort* fPort;
};

#endif
