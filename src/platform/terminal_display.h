// The text-mode display on the controlling terminal.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zelvane::platform {

// Opens the controlling terminal (/dev/tty) as the display; null when the
// process has none.
std::unique_ptr<Display> OpenTerminalDisplay();

}  // namespace zelvane::platform
