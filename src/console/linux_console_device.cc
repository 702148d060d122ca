/*
 * Forwards both console services to free functions and keeps no state, so each OpenDisplay call
 * opens the terminal anew.
 */
#include "console/linux_console_device.h"

#include "console/linux_terminal_display.h"
#include "platform/linux_standard_output.h"

namespace zelvane::console {

std::unique_ptr<Display> LinuxConsoleDevice::OpenDisplay() { return OpenTerminalDisplay(); }

void LinuxConsoleDevice::WriteLineLog(std::string_view text) { platform::WriteStandardError(text); }

}  // namespace zelvane::console
