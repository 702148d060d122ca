// The program: the command tail names the FileBase; the screen is cleared,
// the banner shown, and then either the usage text (no argument, or nothing
// of that name) or the conversion. Returns the exit status: 0 after the
// usage text and after a complete conversion, the failure number after a
// failure.
#pragma once

#include "platform/platform.h"

namespace zelvane::driver {

int RunConverter(platform::Platform& platform);

}  // namespace zelvane::driver
