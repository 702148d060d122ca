// The program: the command tail names the FileBase; the screen is cleared,
// the banner shown, and then either the usage text (no argument, or nothing
// of that name) or the conversion. Returns the exit status: 0 after a
// complete conversion, 2 after the usage text, the failure number after a
// failure. A failure that knows its reason, and a name that matches
// nothing, add one diagnostic line on standard error once the console is
// finished (see diagnostic_line.h).
#pragma once

#include "platform/platform.h"

namespace zelvane::driver {

int RunConverter(platform::Platform& platform);

}  // namespace zelvane::driver
