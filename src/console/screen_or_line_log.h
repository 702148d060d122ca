// The console of a run: the screen where there is a terminal, else the line
// log. A screen takes memory in the terminal's size, which may not be
// there: then the console stays the line log, which needs none of its own.
// A terminal that goes away during the run (closed under nohup) leaves the
// rest of the run to the line log, so that its lines and its last message
// are kept; the line in progress then goes to the log whole.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/console_device.h"
#include "console/line_log_console.h"

namespace zelvane::console {

class ScreenOrLineLog final : public Console {
 public:
  explicit ScreenOrLineLog(ConsoleDevice& device);

  // Takes the screen where there is one and memory for it.
  void OpenScreen();

  void ConsoleClear() override;
  void ConsoleWrite(std::string_view text) override;
  void ConsoleEndLine() override;
  void ConsoleFlush() override;
  void ConsoleFinish() override;

  // Shows what `show(console)` writes. Where the screen has no memory left
  // for it, the line log shows it instead; where even that fails, nothing
  // does (the exit status alone tells).
  template <typename Show>
  void ShowWithFallback(Show show) {
    if (TryShow(*this, show) || console_ == &lineLog_) return;
    console_ = &lineLog_;
    TryShow(lineLog_, show);
  }

 private:
  template <typename Show>
  static bool TryShow(Console& console, Show& show) {
    try {
      show(console);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // True when the screen has just gone and the line log taken over.
  bool LeaveTheScreenIfGone();

  ConsoleDevice& device_;
  LineLogConsole lineLog_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Console> screen_;  // destroyed before the display it draws on
  Console* console_ = &lineLog_;
  std::string line_;  // the texts of the line in progress on the screen
};

}  // namespace zelvane::console
