// Which display the application opens: the one a test installed, else SDL.
#ifndef KIT_APP_DISPLAY_CHOICE_H
#define KIT_APP_DISPLAY_CHOICE_H

#include "display/Display.h"

#include <memory>
#include <string>

namespace kit {

// On failure returns null and says why; an SDL display that has not opened within a bounded
// time ends the process with one line on stderr and status 1.
std::shared_ptr<Display> OpenDisplay(std::string* error);
// Tests and benchmarks install a display before they construct the application; null
// removes it.
void InstallDisplay(std::shared_ptr<Display> display);

}  // namespace kit

#endif
