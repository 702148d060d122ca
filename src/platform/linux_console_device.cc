#include "platform/linux_console_device.h"

#include <unistd.h>

#include "platform/linux_flags.h"
#include "platform/linux_retry.h"
#include "platform/linux_terminal_display.h"

namespace zelvane::platform {

std::unique_ptr<Display> LinuxConsoleDevice::OpenDisplay() { return OpenTerminalDisplay(); }

void LinuxConsoleDevice::WriteLineLog(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written =
        RetryOnInterrupt([&] { return write(linux_flags::kStandardError, text.data(), text.size()); });
    // Nowhere is left to tell of a log that cannot be written.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zelvane::platform
