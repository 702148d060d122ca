// The program: the command tail names the FileBase; the screen is cleared,
// the banner shown, and then either the usage text (no argument, or nothing
// of that name) or the conversion. Returns the exit status: 0 after a
// complete conversion, 2 after the usage text, the failure number after a
// failure. A failure that knows its reason, and a name that matches
// nothing, add one diagnostic line on standard error once the console is
// finished (see diagnostic_line.h).
#pragma once

#include <string_view>

#include "console/console_device.h"
#include "platform/file_system.h"

namespace zelvane::driver {

// `commandTail`: everything typed behind the command name, one text (see
// platform/command_tail.h).
int ConvertAndReport(platform::FileSystem& fileSystem, console::ConsoleDevice& consoleDevice,
                     std::string_view commandTail);

}  // namespace zelvane::driver
