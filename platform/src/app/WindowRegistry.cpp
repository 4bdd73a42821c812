// The windows alive, and the threads of those that have gone.
#include "app/WindowRegistry.h"

#include <algorithm>
#include <chrono>

namespace kit {

// Keeps a locked list of raw window pointers it does not own, and a second list of threads handed
// in when windows leave. Remove moves a window's entry out and its thread in under one lock, then
// wakes WaitEmpty and WaitGone. Once either wait sees the window gone, TakeFinished can therefore
// already return its thread.
void WindowRegistry::Add(RegisteredWindow* window)
{
	std::lock_guard<RankedMutex> lock(fLock);
	fWindows.push_back(window);
}

bool WindowRegistry::Remove(RegisteredWindow* window, kit::Thread thread)
{
	bool wasThere = false;
	{
		std::lock_guard<RankedMutex> lock(fLock);
		auto it = std::find(fWindows.begin(), fWindows.end(), window);
		if (it != fWindows.end()) {
			fWindows.erase(it);
			wasThere = true;
		}
		// Kept even when the window was not found, so a joinable thread handed in still reaches
		// TakeFinished.
		if (thread.joinable())
			fFinished.push_back(std::move(thread));
	}
	// Both waits share this condition with different predicates, so waking just one waiter could
	// pick the wrong one.
	fChanged.notify_all();
	return wasThere;
}

// The lock ends with the call, so a returned pointer may outlive its window.
std::vector<BWindow*> WindowRegistry::Snapshot() const
{
	std::lock_guard<RankedMutex> lock(fLock);
	std::vector<BWindow*> windows;
	windows.reserve(fWindows.size());
	for (RegisteredWindow* window : fWindows)
		windows.push_back(window->Window());
	return windows;
}

bool WindowRegistry::Contains(const BWindow* window) const
{
	std::lock_guard<RankedMutex> lock(fLock);
	return _ContainsLocked(window);
}

BWindow* WindowRegistry::FindByThread(thread_id thread) const
{
	std::lock_guard<RankedMutex> lock(fLock);
	for (RegisteredWindow* window : fWindows) {
		if (window->Thread() == thread)
			return window->Window();
	}
	return nullptr;
}

void WindowRegistry::WithLocked(
	const std::function<void(const std::vector<RegisteredWindow*>&)>& fn) const
{
	std::lock_guard<RankedMutex> lock(fLock);
	fn(fWindows);
}

bool WindowRegistry::WaitEmpty(bigtime_t timeout) const
{
	RankedLock lock(fLock);
	return fChanged.wait_for(
		lock, std::chrono::microseconds(timeout), [&] { return fWindows.empty(); });
}

void WindowRegistry::WaitGone(const BWindow* window) const
{
	RankedLock lock(fLock);
	// Returns at once for a window that was never added.
	fChanged.wait(lock, [&] { return !_ContainsLocked(window); });
}

std::vector<kit::Thread> WindowRegistry::TakeFinished()
{
	std::lock_guard<RankedMutex> lock(fLock);
	std::vector<kit::Thread> threads;
	// The swap empties the list, so each thread is handed out once.
	threads.swap(fFinished);
	return threads;
}

// The caller must hold fLock.
bool WindowRegistry::_ContainsLocked(const BWindow* window) const
{
	return std::any_of(fWindows.begin(), fWindows.end(),
		[window](RegisteredWindow* registered) { return registered->Window() == window; });
}

}  // namespace kit
