// The console services of ConsoleDevice on Linux: the controlling terminal
// (/dev/tty), never standard output; the line log goes to standard error,
// every byte of it: where standard error is non-blocking and full, the
// write waits until it can take more.
#pragma once

#include "console/console_device.h"

namespace zelvane::console {

class LinuxConsoleDevice final : public ConsoleDevice {
 public:
  std::unique_ptr<Display> OpenDisplay() override;
  void WriteLineLog(std::string_view text) override;
};

}  // namespace zelvane::console
