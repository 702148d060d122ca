// The text-mode display on the controlling terminal.
#pragma once

#include <memory>

#include "console/console_device.h"

namespace zelvane::console {

// Opens the controlling terminal (/dev/tty) as the display; null when the
// process has none, or when TERM is unset, empty or "dumb" (a terminal that
// takes no control sequence). With NO_COLOR set and not empty, the display
// never sets a colour.
std::unique_ptr<Display> OpenTerminalDisplay();

}  // namespace zelvane::console
