// A small modal window with a message, an icon and up to three buttons.
//
// Go() blocks its caller until a button is pressed. Called from a window's thread it also
// makes that window modal-blocked (WindowPort::BeginModal): the window's thread is held in
// Go(), so it handles no command, key, pointer event or pulse, and the input the user aims at
// it meanwhile is dropped rather than kept for later; its last frame stays on the screen.
// A close request to that window is the exception: it is kept, and it closes the alert as if
// cancelled (Go() answers -1), so that the window then takes it.
// The alert ends on its own thread (a pressed button, the application quitting or the
// blocked window closing asks it to quit) and is deleted there; Go() returns once it is gone.
//
// Supports: one to three buttons, left to right with the last the default; the three button
// width modes; word-wrapped text; an icon per kind, drawn with the kit's shapes; click,
// the keyboard focus on a button (the default one first; Tab and Shift+Tab round, Left and
// Right), Space (the focused button), Enter (the default button), button shortcuts
// (SetShortcut), and Escape (the first button unless a button has it as its shortcut);
// placed over the middle of the calling window.
// Not yet: B_OFFSET_SPACING, the asynchronous Go(invoker).
#include <Alert.h>

#include "interface/AlertData.h"
#include "interface/AlertView.h"
#include "interface/Inside.h"
#include "interface/WindowPort.h"

#include <Message.h>

namespace {

const uint32 kAlertFlags =
	B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS;

BRect AlertFrame(const char* text, const char* button0, const char* button1, const char* button2,
	button_width width, alert_type type)
{
	kit::AlertData data = kit::AlertData::Compute(text, button0, button1, button2, width, type);
	return kit::AlertData::FrameOver(data, kit::AlertData::CallingWindow());
}

}  // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	: BWindow(AlertFrame(text, button0, button1, button2, width, type), title, B_MODAL_WINDOW,
		kAlertFlags),
	  fData(
		  new kit::AlertData(kit::AlertData::Compute(text, button0, button1, button2, width, type)))
{
	fData->wait = std::make_shared<kit::AlertWait>();
	AddChild(new kit::AlertView(Bounds(), fData));
}

BAlert::~BAlert()
{
	std::shared_ptr<kit::AlertWait> wait = fData->wait;
	wait->ReleaseCaller();
	{
		std::lock_guard<std::mutex> lock(wait->mutex);
		wait->gone = true;
	}
	wait->changed.notify_all();
	delete fData;
	fData = nullptr;
}

int32 BAlert::Go()
{
	// The object may be gone as soon as it is shown; keep what the answer comes through.
	std::shared_ptr<kit::AlertWait> wait = fData->wait;
	BWindow* caller = kit::AlertData::CallingWindow();
	// Shown first, so that whoever sees the caller held already finds the alert on the
	// screen.
	Show();
	if (caller != nullptr) {
		std::lock_guard<std::mutex> lock(wait->mutex);
		if (!wait->released) {
			wait->caller = caller;
			wait->alert = this;
			kit::PortOf(caller).BeginModal(this);
		}
	}
	std::unique_lock<std::mutex> lock(wait->mutex);
	wait->changed.wait(lock, [&] { return wait->gone; });
	return wait->result;
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < CountButtons())
		fData->buttons[size_t(index)].shortcut = key;
}

char BAlert::Shortcut(int32 index) const
{
	if (index < 0 || index >= CountButtons())
		return 0;
	return fData->buttons[size_t(index)].shortcut;
}

int32 BAlert::CountButtons() const
{
	return int32(fData->buttons.size());
}

const char* BAlert::ButtonLabel(int32 index) const
{
	if (index < 0 || index >= CountButtons())
		return NULL;
	return fData->buttons[size_t(index)].label.c_str();
}

const char* BAlert::Text() const
{
	return fData->text.c_str();
}

alert_type BAlert::Type() const
{
	return fData->type;
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what != kit::kAlertButtonPressed) {
		BWindow::MessageReceived(message);
		return;
	}
	int32 which = -1;
	if (message->FindInt32("which", &which) != B_OK || which < 0 || which >= CountButtons())
		return;
	{
		// The first answer counts; a second press already queued finds the alert closing.
		std::lock_guard<std::mutex> lock(fData->wait->mutex);
		if (fData->wait->answered)
			return;
		fData->wait->answered = true;
		fData->wait->result = which;
	}
	fData->wait->ReleaseCaller();
	PostMessage(B_QUIT_REQUESTED);
}

// Asked when the application quits or the window it blocks is closed: the alert agrees, and
// Go() answers -1.
bool BAlert::QuitRequested()
{
	fData->wait->ReleaseCaller();
	return true;
}

kit::AlertData& BAlert::Data() const
{
	return *fData;
}
