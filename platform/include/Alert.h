// A small modal window with a message, an icon and up to three buttons.
#ifndef _ALERT_H
#define _ALERT_H

#include <Window.h>

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_spacing {
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING
};

enum button_width {
	B_WIDTH_AS_USUAL = 0,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

namespace kit {
struct AlertData;
struct Inside;
}  // namespace kit

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = NULL,
		const char* button2 = NULL, button_width width = B_WIDTH_AS_USUAL,
		alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// Shows the alert and blocks until a button is pressed; returns its index, or -1 when
	// the application quits first. The alert deletes itself before Go() returns.
	int32 Go();

	// A key that presses the button as Enter presses the default one; Escape, for a Cancel
	// that is not the first button.
	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	int32 CountButtons() const;
	const char* ButtonLabel(int32 index) const;
	const char* Text() const;
	alert_type Type() const;

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	friend struct kit::Inside;
	kit::AlertData& Data() const;
	kit::AlertData* fData;
};

#endif
