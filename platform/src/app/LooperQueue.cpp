// A looper's message queue.
#include "app/LooperQueue.h"

#include <Message.h>

namespace kit {

status_t
LooperQueue::Post(std::unique_ptr<BMessage> message, BHandler* target)
{
	std::function<void()> hook;
	{
		std::lock_guard<RankedMutex> lock(fMutex);
		if (fClosed)
			return B_ERROR;
		fItems.push_back(Item{std::move(message), target});
		hook = fWakeHook;
		// Notified under the lock: once it is released the looper may handle the message,
		// quit and take this queue with it.
		fCondition.notify_all();
	}
	if (hook)
		hook();
	return B_OK;
}


bool
LooperQueue::PopLocked(Item* item)
{
	if (fItems.empty())
		return false;
	*item = std::move(fItems.front());
	fItems.pop_front();
	return true;
}


void
LooperQueue::CloseLocked()
{
	fClosed = true;
	fItems.clear();
}


void
LooperQueue::SetWakeHook(std::function<void()> hook)
{
	std::lock_guard<RankedMutex> lock(fMutex);
	fWakeHook = std::move(hook);
}

}  // namespace kit
