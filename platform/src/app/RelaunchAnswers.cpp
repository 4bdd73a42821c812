// Relaunch answers: tickets stamped on B_SILENT_RELAUNCH requests, answered in order.
#include "app/RelaunchAnswers.h"

#include <AppDefs.h>
#include <Message.h>

#include <algorithm>
#include <chrono>

namespace kit {

namespace {

const char kTicket[] = "_kit:relaunch";
// Below the later start's own patience, so that it hears "no" rather than nothing.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(1500);

}  // namespace

void RelaunchAnswers::SetOpen(bool open)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fOpen = open;
	}
	fChanged.notify_all();
}

bool RelaunchAnswers::Ask(const std::function<bool(BMessage* request)>& post)
{
	uint64_t ticket;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fOpen)
			return false;
		ticket = ++fAsked;
	}
	BMessage request(B_SILENT_RELAUNCH);
	request.AddInt64(kTicket, int64(ticket));
	if (!post(&request))
		return false;
	std::unique_lock<std::mutex> lock(fLock);
	fChanged.wait_for(lock, kAnswerTimeout, [&] { return fAnswered >= ticket || !fOpen; });
	return fAnswered >= ticket && fCameForward;
}

void RelaunchAnswers::Answer(const BMessage* request, bool windowShown)
{
	int64 ticket = 0;
	if (request->FindInt64(kTicket, &ticket) != B_OK)
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fAnswered = std::max(fAnswered, uint64_t(ticket));
		fCameForward = windowShown;
	}
	fChanged.notify_all();
}

}  // namespace kit
