// What an alert shows: the grey face with its stripe and icon, the text, and the buttons.
#ifndef KIT_INTERFACE_ALERT_VIEW_H
#define KIT_INTERFACE_ALERT_VIEW_H

#include <View.h>

namespace kit {

struct AlertData;

// Message from the view to its alert: button "which" was pressed.
enum {
	kAlertButtonPressed = '_ALB'
};

class AlertView : public BView {
public:
	// The data belongs to the alert and lives as long as the view is in it.
	AlertView(BRect frame, const AlertData* data);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	// Tab and Shift+Tab move the keyboard focus along the buttons (round), Left and Right too
	// (up to the ends); Space presses the focused button, Enter the default (last) one,
	// Escape the first, and a button's own shortcut that button.
	void KeyDown(const char* bytes, int32 numBytes) override;
	// The button with the keyboard focus; the default one until a key moves it.
	int32 FocusedButton() const { return fFocused; }

private:
	void _Focus(int32 index);
	int32 _ButtonAt(BPoint where) const;
	void _Press(int32 index);
	void _DrawIcon();
	void _DrawButton(int32 index);

	const AlertData* fData;
	int32 fTracking = -1;  // the button the pointer went down on
	bool fTrackingInside = false;
	int32 fFocused = -1;
};

}  // namespace kit

#endif
