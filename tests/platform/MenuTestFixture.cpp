// A small window with a menu bar and a recording view, run on the headless display.
#include "MenuTestFixture.h"

#include <Alert.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Puts up a window whose view and hooks write down what reaches them, and lets tests drive it and
// read the records back. MenuFixture::SetUp builds the drivers, the application and the window in
// that order and then starts the loop; the menu items' messages end in fDelivered, input in the
// view's counters and fKeys. The records are plain fields that belong to the window's thread, so
// the fixture's readers go through RunOnWindow. TearDown must stop the loop before it frees the
// application.
RecordingView::RecordingView(BRect frame)
	: BView(frame, "recorder", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED)
{}

void RecordingView::AttachedToWindow()
{
	// Key events go to the focus view; without this fKeys would stay empty.
	MakeFocus(true);
}

// Stripes, so that a pixel put back in the wrong place shows.
void RecordingView::Draw(BRect updateRect)
{
	(void)updateRect;
	BRect bounds = Bounds();
	for (float y = 0; y <= bounds.bottom; y += 4) {
		// A BRect includes its last row, so y + 3 fills four: rows 0 to 3 are yellow, rows 4 to 7
		// blue (4 / 4 = 1, odd).
		SetHighColor(int32(y / 4) % 2 == 0 ? make_color(250, 240, 10) : make_color(10, 90, 250));
		FillRect(BRect(0, y, bounds.right, y + 3));
	}
}

void RecordingView::MouseDown(BPoint)
{
	fMouseDowns++;
}

void RecordingView::MouseUp(BPoint)
{
	fMouseUps++;
}

void RecordingView::MouseMoved(BPoint, uint32, const BMessage*)
{
	fMouseMoves++;
}

void RecordingView::KeyDown(const char* bytes, int32 numBytes)
{
	fKeys.push_back(std::string(bytes, size_t(numBytes)));
}

void RecordingView::Pulse()
{
	fPulses++;
}

RecordingWindow::RecordingWindow()
	: BWindow(BRect(100, 100, 420, 420), "Menus", B_TITLED_WINDOW, B_NOT_ZOOMABLE | B_NOT_RESIZABLE)
{
	SetPulseRate(1000000);
	BMenuBar* bar = new BMenuBar(Bounds(), "menu_bar");
	AddChild(bar);

	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Open", new BMessage(CMD_OPEN), 'O'));
	file->AddItem(new BMenuItem("Save as", new BMessage(CMD_SAVE), 'S', B_SHIFT_KEY));
	file->AddSeparatorItem();
	BMenuItem* locked = new BMenuItem("Locked", new BMessage(CMD_LOCKED), 'L');
	locked->SetEnabled(false);
	file->AddItem(locked);
	file->AddItem(new BMenuItem("Plain", new BMessage(CMD_PLAIN)));
	bar->AddItem(file);

	BMenu* help = new BMenu("Help");
	help->AddItem(new BMenuItem("About", new BMessage(CMD_ABOUT), 'H'));
	bar->AddItem(help);

	BRect frame = Bounds();
	// Row 0 of the view is row 20 of the window, so points must be shifted by that between the
	// two.
	frame.top = 20;
	fView = new RecordingView(frame);
	AddChild(fView);
}

void RecordingWindow::MessageReceived(BMessage* message)
{
	// Tested before the 'T' check below: 'TAlr' starts with 'T' too and would be recorded instead
	// of running the alert.
	if (message->what == CMD_SHOW_ALERT) {
		const char* labels[3] = {nullptr, nullptr, nullptr};
		for (size_t i = 0; i < fAlertButtons.size() && i < 3; i++)
			labels[i] = fAlertButtons[i].c_str();
		BAlert* alert = new BAlert("Note", fAlertText.c_str(), labels[0], labels[1], labels[2],
			B_WIDTH_AS_USUAL, B_INFO_ALERT);
		for (const auto& [index, key] : fAlertShortcuts)
			alert->SetShortcut(index, key);
		// Blocks the window's thread until a button is chosen and gives that button's index. The
		// alert deletes itself, so it is not touched afterwards.
		int32 result = alert->Go();
		if (fAlertResult != nullptr)
			fAlertResult->store(result);
		return;
	}
	if ((message->what >> 24) == 'T') {
		// Copied now, as the looper deletes the message after dispatch. The source is kept as a
		// bare address and does not keep its object alive.
		Delivered d{message->what, -1, nullptr, message->HasField("when")};
		message->FindInt32("index", &d.index);
		message->FindPointer("source", &d.source);
		fDelivered.push_back(d);
		return;
	}
	BWindow::MessageReceived(message);
}

void RecordingWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_PULSE)
		fDispatchedPulses++;
	BWindow::DispatchMessage(message, handler);
}

void RecordingWindow::WindowActivated(bool active)
{
	fHooks.push_back(active ? "active" : "inactive");
}

void RecordingWindow::Minimize(bool minimize)
{
	fHooks.push_back(minimize ? "minimize" : "restore");
	BWindow::Minimize(minimize);
}

void RecordingWindow::MenusBeginning()
{
	fHooks.push_back("menus");
}

void RecordingWindow::MenusEnded()
{
	fHooks.push_back("menus ended");
}

void MenuFixture::SetUp()
{
	fDriver = std::make_unique<kit::testing::HeadlessDriver>();
	fMenus = std::make_unique<kit::testing::MenuDriver>(*fDriver);
	fApp = std::make_unique<BApplication>("application/x-vnd.Morvax-MenuTest");
	fWindow = new RecordingWindow;
	// Set before Show() lets the window run, so that an alert finds where to store its answer.
	fWindow->fAlertResult = &fAlertResult;
	fWindow->Show();
	fDriver->Start(fApp.get());
	ASSERT_NE(fDriver->FindWindow("Menus"), nullptr);
}

void MenuFixture::TearDown()
{
	if (HasFailure() && fDriver->IsRunning() && fDriver->FindWindow("Menus") != nullptr) {
		const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(info->test_suite_name()) + "." + info->name();
		// A parameterized test has slashes in its name, which a path would take for folders:
		// "Table/Cases.Works/One" becomes "Table_Cases.Works_One".
		for (char& c : name) {
			if (c == '/')
				c = '_';
		}
		fDriver->SavePng(fWindow, ::testing::TempDir() + name + ".png");
	}
	// An application whose loop still runs must not be deleted under it: stop here, as the
	// driver itself does.
	if (fDriver->IsRunning() && !fDriver->Quit()) {
		fprintf(stderr, "MenuFixture: the application did not quit\n");
		abort();
	}
	// The menu driver was built on *fDriver, so it goes before the driver.
	fApp.reset();
	fMenus.reset();
	fDriver.reset();
}

std::vector<Delivered> MenuFixture::Received()
{
	std::vector<Delivered> delivered;
	fDriver->RunOnWindow(fWindow, [&] { delivered = fWindow->fDelivered; });
	return delivered;
}

std::vector<uint32> MenuFixture::Commands()
{
	std::vector<uint32> commands;
	for (const Delivered& d : Received())
		commands.push_back(d.what);
	return commands;
}

int32 MenuFixture::Pulses()
{
	int32 pulses = 0;
	fDriver->RunOnWindow(fWindow, [&] { pulses = fWindow->fView->fPulses; });
	return pulses;
}

std::vector<std::string> MenuFixture::Keys()
{
	std::vector<std::string> keys;
	fDriver->RunOnWindow(fWindow, [&] { keys = fWindow->fView->fKeys; });
	return keys;
}

int32 MenuFixture::PointerEvents()
{
	int32 count = 0;
	fDriver->RunOnWindow(fWindow, [&] {
		count =
			fWindow->fView->fMouseDowns + fWindow->fView->fMouseUps + fWindow->fView->fMouseMoves;
	});
	return count;
}

// Leaves fDispatchedPulses, the alert's settings and fAlertResult as they are; a test that counts
// dispatched pulses has to take a difference.
void MenuFixture::ClearRecords()
{
	fDriver->RunOnWindow(fWindow, [&] {
		fWindow->fDelivered.clear();
		fWindow->fHooks.clear();
		fWindow->fView->fKeys.clear();
		fWindow->fView->fMouseDowns = 0;
		fWindow->fView->fMouseUps = 0;
		fWindow->fView->fMouseMoves = 0;
		fWindow->fView->fPulses = 0;
	});
}

kit::Surface MenuFixture::Screen() const
{
	return fDriver->Screenshot(fWindow);
}

bool SameSurface(const kit::Surface& a, const kit::Surface& b)
{
	if (a.Width() != b.Width() || a.Height() != b.Height())
		return false;
	// The sizes match by now, so the read stays inside both buffers. It covers four bytes a pixel,
	// alpha included.
	return memcmp(a.Data(), b.Data(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}
