// The inside of a BAlert: its laid-out text and buttons, and what Go() waits on.
#ifndef KIT_INTERFACE_ALERT_DATA_H
#define KIT_INTERFACE_ALERT_DATA_H

#include <Alert.h>
#include <Rect.h>

#include "support/Threads.h"
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BWindow;

namespace kit {

// Shared by Go() and the alert's own thread; it outlives the alert, which is gone when Go()
// reads the answer.
struct AlertWait {
	std::mutex mutex;
	ConditionVariable changed;
	bool answered = false;
	bool gone = false;
	int32 result = -1;  // stays -1 when the alert closes without a button (the app quits)
	BWindow* caller = nullptr;  // held by Go() until released
	BWindow* alert = nullptr;  // what holds it
	bool released = false;

	// Ends the caller's modal block, once. The alert calls it as soon as its answer is
	// settled, before it goes away: from then on the caller counts as busy (it is about to
	// return from Go()), never as a window held with nothing to do.
	void ReleaseCaller();
};

struct AlertData {
	struct Button {
		std::string label;
		BRect frame;  // in the alert's content coordinates
		char shortcut = 0;
	};

	std::string text;
	alert_type type = B_INFO_ALERT;
	std::vector<std::string> lines;  // the text wrapped to the alert's width
	std::vector<Button> buttons;  // index order, left to right; the last is the default
	int32 width = 0;  // content pixels
	int32 height = 0;
	float textLeft = 0;
	float textTop = 0;
	int32 lineHeight = 0;
	float ascent = 0;
	std::shared_ptr<AlertWait> wait;

	static constexpr float kFontSize = 12;
	static constexpr int32 kMinWidth = 310;
	static constexpr int32 kStripeWidth = 30;
	static constexpr int32 kIconLeft = 18;
	static constexpr int32 kIconTop = 6;
	static constexpr int32 kIconSize = 32;
	static constexpr int32 kDefaultRing = 3;  // the default button's ring, outside its frame

	// Measures and wraps everything at the default font.
	static AlertData Compute(const char* text, const char* button0, const char* button1,
		const char* button2, button_width widthMode, alert_type type);
	// Where the alert goes on the screen: centred over the window it is called from; near
	// the top left of the screen without one.
	static BRect FrameOver(const AlertData& data, const BWindow* caller);
	// The window whose thread is calling, or null (a thread that is no window's).
	static BWindow* CallingWindow();
	// Greedy word wrap at the default font; a word wider than the line is cut between
	// characters. Line breaks in the text are kept.
	static std::vector<std::string> Wrap(const std::string& text, float width);
};

}  // namespace kit

#endif
