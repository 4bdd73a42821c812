// The kit's threads and condition variables: the standard ones, or on the web (one browser
// thread) cooperative ones that keep the kit's thread model on a single thread.
#ifndef KIT_SUPPORT_THREADS_H
#define KIT_SUPPORT_THREADS_H

#ifdef __EMSCRIPTEN__
#include "support/Cooperative.h"

namespace kit {
using Thread = web::CoThread;
using ConditionVariable = web::CoCondition;
}  // namespace kit
#else
#include <condition_variable>
#include <thread>

namespace kit {
using Thread = std::thread;
using ConditionVariable = std::condition_variable;
}  // namespace kit
#endif

#endif
