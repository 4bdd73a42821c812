// A looper: a message queue and the thread that empties it, one message at a time.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <OS.h>

namespace kit {
class LooperLock;
class LooperQueue;
}  // namespace kit

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = NULL);
	virtual ~BLooper();

	// Copies the message into the queue; the caller keeps its own.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual bool QuitRequested();
	virtual void Quit();

	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// The message being handled, inside a hook; NULL elsewhere.
	BMessage* CurrentMessage() const;
	thread_id Thread() const;

protected:
	kit::LooperQueue& Queue() const;
	kit::LooperLock& RecursiveLock() const;
	void SetCurrentMessage(BMessage* message);
	void SetThread(thread_id thread);
	// Makes this looper the one a handler (a window's view) reports as its own.
	void AdoptHandler(BHandler* handler, bool adopt);

private:
	kit::LooperQueue* fQueue;
	kit::LooperLock* fLock;
	BMessage* fCurrentMessage;
	thread_id fThread;
};

#endif
