// The application object: the main thread's message loop and the owner of every window.
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <Looper.h>
#include <Roster.h>

class BWindow;

namespace kit {
class AppContext;
}

class BApplication : public BLooper {
public:
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	// Runs the message loop on the calling thread; returns once the application has quit.
	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();
	virtual void MessageReceived(BMessage* message);
	virtual void ReadyToRun();

	status_t GetAppInfo(app_info* info) const;
	status_t InitCheck() const;

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

private:
	friend class kit::AppContext;
	status_t fInitError;
	kit::AppContext* fContext;
};

extern BApplication* be_app;

#endif
