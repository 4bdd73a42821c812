// A looper's message queue.
#include "app/LooperQueue.h"

#include <Message.h>

#include <algorithm>

namespace kit {

status_t LooperQueue::Post(std::unique_ptr<BMessage> message, BHandler* target)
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

status_t LooperQueue::PostInput(std::unique_ptr<BMessage> message, uint32 fold, bool keep)
{
	std::function<void()> hook;
	{
		std::lock_guard<RankedMutex> lock(fMutex);
		if (fClosed)
			return B_ERROR;
		if (fold != 0 && !fItems.empty() && fItems.back().input && fItems.back().fold == fold) {
			// The looper has not seen the older one yet: it only ever needs the newer.
			fItems.back().message = std::move(message);
			return B_OK;
		}
		if (fInputCount >= kMaxInput) {
			auto oldest = std::find_if(fItems.begin(), fItems.end(),
				[](const Item& item) { return item.input && !item.keep; });
			if (oldest != fItems.end()) {
				fItems.erase(oldest);
				fInputCount--;
			}
		}
		fItems.push_back(Item{std::move(message), nullptr, true, keep, fold});
		fInputCount++;
		hook = fWakeHook;
		fCondition.notify_all();
	}
	if (hook)
		hook();
	return B_OK;
}

bool LooperQueue::PopLocked(Item* item)
{
	if (fItems.empty())
		return false;
	*item = std::move(fItems.front());
	fItems.pop_front();
	if (item->input)
		fInputCount--;
	return true;
}

void LooperQueue::CloseLocked()
{
	fClosed = true;
	fItems.clear();
	fInputCount = 0;
}

void LooperQueue::SetWakeHook(std::function<void()> hook)
{
	std::lock_guard<RankedMutex> lock(fMutex);
	fWakeHook = std::move(hook);
}

}  // namespace kit
