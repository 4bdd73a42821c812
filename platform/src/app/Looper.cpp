// A looper: a message queue and the thread that empties it.
//
// BLooper itself starts no thread: the application's loop is the display's Run() and each
// window runs its own (see WindowPort). A plain BLooper is a queue that nobody empties.
#include <Looper.h>

#include "app/LooperLock.h"
#include "app/LooperQueue.h"

#include <Message.h>

BLooper::BLooper(const char* name)
	: BHandler(name),
	  fQueue(new kit::LooperQueue),
	  fLock(new kit::LooperLock),
	  fCurrentMessage(NULL),
	  fThread(-1)
{
	AdoptHandler(this, true);
}

BLooper::~BLooper()
{
	delete fLock;
	delete fQueue;
}

status_t BLooper::PostMessage(uint32 command)
{
	return fQueue->Post(std::make_unique<BMessage>(command));
}

status_t BLooper::PostMessage(BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	return fQueue->Post(std::make_unique<BMessage>(*message));
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == NULL)
		handler = this;
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

bool BLooper::QuitRequested()
{
	return true;
}

void BLooper::Quit()
{
	std::lock_guard<kit::RankedMutex> lock(fQueue->Mutex());
	fQueue->CloseLocked();
}

bool BLooper::Lock()
{
	fLock->Lock(find_thread(NULL));
	return true;
}

void BLooper::Unlock()
{
	fLock->Unlock();
}

bool BLooper::IsLocked() const
{
	return fLock->IsLockedBy(find_thread(NULL));
}

BMessage* BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}

thread_id BLooper::Thread() const
{
	return fThread;
}

kit::LooperQueue& BLooper::Queue() const
{
	return *fQueue;
}

kit::LooperLock& BLooper::RecursiveLock() const
{
	return *fLock;
}

void BLooper::SetCurrentMessage(BMessage* message)
{
	fCurrentMessage = message;
}

void BLooper::SetThread(thread_id thread)
{
	fThread = thread;
}

void BLooper::AdoptHandler(BHandler* handler, bool adopt)
{
	if (handler != NULL)
		handler->fLooper = adopt ? this : NULL;
}
