/*
 * Passes display creation on to OpenTerminalDisplay and line log text, unchanged, to
 * WriteStandardError, doing no work itself.
 */
#include "platform/linux_console_device.h"

#include "platform/linux_standard_output.h"
#include "platform/linux_terminal_display.h"

namespace zelvane::platform {

std::unique_ptr<Display> LinuxConsoleDevice::OpenDisplay() { return OpenTerminalDisplay(); }

void LinuxConsoleDevice::WriteLineLog(std::string_view text) { WriteStandardError(text); }

}  // namespace zelvane::platform
