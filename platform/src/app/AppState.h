// What the kit keeps for the whole process: the windows alive, the application's loop state,
// the threads left to join, and an activity count the test driver waits on.
#ifndef KIT_APP_APP_STATE_H
#define KIT_APP_APP_STATE_H

#include <OS.h>
#include <SupportDefs.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class BWindow;

namespace kit {

class Display;
class FontEngine;
class RegisteredWindow;

// Private message codes between the application and its windows.
enum {
	kMsgAskQuit = '_kAQ',      // app -> window: run QuitRequested(), answer with kMsgQuitAnswer
	kMsgQuitAnswer = '_kQA',   // window -> app: "window" pointer, "result" bool
	kMsgWindowGone = '_kWG',   // window -> app: its thread has ended
	kMsgQuitNow = '_kQN',      // any thread -> app: Quit() asked from another thread
	kMsgRunTask = '_kRT'       // driver -> window: run a function on the window's thread
};

// Bumped whenever a looper goes idle or has work; WaitActivity returns once it moved past
// the given generation (or after timeout microseconds of real time).
void NoteActivity();
uint64_t ActivityGeneration();
void WaitActivity(uint64_t generation, bigtime_t timeout);

// Every window from its construction until its teardown ends: windows register themselves.
void RegisterWindow(RegisteredWindow* window);
// Takes the window out of the registry and keeps its thread for the application to join;
// the application hears of it through kMsgWindowGone.
void RetireWindow(RegisteredWindow* window, std::thread thread);
std::vector<BWindow*> LiveWindows();
bool IsWindowAlive(const BWindow* window);
// The window whose hooks run on this thread, or null.
BWindow* WindowOnThread(thread_id thread);
// Runs fn with the registry locked, so the windows it sees cannot go away meanwhile.
void WithWindowsLocked(const std::function<void(const std::vector<RegisteredWindow*>&)>& fn);
// Wait (real time) until no window is registered, or this one is not; false on timeout.
bool WaitNoWindows(bigtime_t timeout);
bool WaitWindowGone(const BWindow* window, bigtime_t timeout);

// The application's display and loop, as the windows need them.
std::shared_ptr<Display> AppDisplay();
bool IsAppLoopRunning();
thread_id AppThread();
// True while the application's queue is empty and its loop waits.
bool IsAppIdle();

// The program's name for messages to stderr.
const char* ProgramName();

// The application's font engine, opened when the application is built.
FontEngine& AppFonts();

}  // namespace kit

#endif
