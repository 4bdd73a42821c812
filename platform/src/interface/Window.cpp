// A window: its views, its pulse rate and the way it shows and quits.
//
// A new window is hidden and locked by the thread that builds it; the first Show() starts
// its thread (see WindowPort) and unlocks it. Quitting hides it, detaches and deletes its
// views, ends its thread and deletes the window. Its state is the port's; this is the
// platform's face of it.
#include <Window.h>

#include "interface/Inside.h"
#include "interface/ViewState.h"
#include "interface/WindowPort.h"

#include <Application.h>
#include <MenuBar.h>
#include <Message.h>
#include <View.h>

#include <algorithm>

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
	: BLooper(title != NULL ? title : ""), fPort(NULL)
{
	(void)workspace;
	Lock();
	fPort = new kit::WindowPort(this, frame, type, flags);
	fPort->Register();
}

BWindow::~BWindow()
{
	delete fPort;
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_MOUSE_MOVED:
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_KEY_DOWN:
		case B_KEY_UP:
			if (!fPort->IsBlockedByModal())
				fPort->DispatchInput(message);
			return;
		case B_WINDOW_ACTIVATED: {
			// Told once per change: the display may repeat itself.
			bool active = false;
			if (message->FindBool("active", &active) != B_OK || !fPort->SetActive(active))
				return;
			// An open menu closes when the window loses the keyboard.
			fPort->DispatchInput(message);
			WindowActivated(active);
			return;
		}
		case B_MINIMIZE: {
			bool minimize = false;
			if (message->FindBool("minimize", &minimize) != B_OK)
				return;
			fPort->NoteDisplayMinimized(minimize);
			Minimize(minimize);
			return;
		}
		case B_PULSE: fPort->PulseViews(); return;
	}
	if (handler == NULL || handler == this) {
		BLooper::DispatchMessage(message, this);
		return;
	}
	handler->MessageReceived(message);
}

void BWindow::Show()
{
	if (fPort->Show())
		Unlock();
}

void BWindow::Hide()
{
	fPort->Hide();
}

bool BWindow::IsHidden() const
{
	return fPort->IsHidden();
}

void BWindow::Quit()
{
	fPort->Quit();
}

void BWindow::AddChild(BView* view)
{
	if (view == NULL || kit::StateOf(view).window != NULL)
		return;
	kit::StateOf(view).window = this;
	fPort->AddView(view);
	AdoptHandler(view, true);
	view->AttachedToWindow();
	if (fPort->IsStarted())
		fPort->RequestUpdate(view);
}

bool BWindow::RemoveChild(BView* view)
{
	const std::vector<BView*>& views = fPort->Views();
	if (std::find(views.begin(), views.end(), view) == views.end())
		return false;
	view->DetachedFromWindow();
	fPort->RemoveView(view);
	kit::StateOf(view).window = NULL;
	AdoptHandler(view, false);
	return true;
}

int32 BWindow::CountChildren() const
{
	return int32(fPort->Views().size());
}

BView* BWindow::ChildAt(int32 index) const
{
	const std::vector<BView*>& views = fPort->Views();
	if (index < 0 || size_t(index) >= views.size())
		return NULL;
	return views[size_t(index)];
}

BView* BWindow::CurrentFocus() const
{
	return fPort->Focus();
}

BRect BWindow::Frame() const
{
	return fPort->Frame();
}

BRect BWindow::Bounds() const
{
	BRect frame = fPort->Frame();
	return BRect(0, 0, frame.Width(), frame.Height());
}

const char* BWindow::Title() const
{
	return fPort->Title();
}

window_type BWindow::Type() const
{
	return fPort->Type();
}

uint32 BWindow::Flags() const
{
	return fPort->Flags();
}

// A different rate restarts the period from now; the same rate again changes nothing; 0
// stops the pulses and a negative rate is ignored.
void BWindow::SetPulseRate(bigtime_t rate)
{
	fPort->SetPulseRate(rate);
}

bigtime_t BWindow::PulseRate() const
{
	return fPort->PulseRate();
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fPort->KeyMenuBar();
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fPort->SetKeyMenuBar(bar);
}

void BWindow::MenusBeginning() {}

void BWindow::MenusEnded() {}

void BWindow::WindowActivated(bool active)
{
	(void)active;
}

bool BWindow::IsActive() const
{
	return fPort->IsActive();
}

void BWindow::Minimize(bool minimize)
{
	fPort->SetMinimized(minimize);
}

bool BWindow::IsMinimized() const
{
	return fPort->IsMinimized();
}
