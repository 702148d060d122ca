// The console where there is no screen (cron, CI, a pipeline): a line log on
// standard error, so batch runs still show progress and failures in their
// logs. Every byte is shown as its glyph (no control actions), a line end is
// "\n", clearing does nothing, and nothing wraps.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/console_device.h"

namespace zelvane::console {

class LineLogConsole : public Console {
 public:
  explicit LineLogConsole(ConsoleDevice& device) : device_(device) {}

  void ConsoleClear() override {}
  void ConsoleWrite(std::string_view text) override;
  void ConsoleEndLine() override;
  void ConsoleFlush() override {}  // every text is written at once
  // A line still unfinished (the failure message) gets its line end.
  void ConsoleFinish() override;

 private:
  ConsoleDevice& device_;
  bool lineOpen_ = false;
};

}  // namespace zelvane::console
