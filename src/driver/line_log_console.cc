/*
 * Passes console text on as UTF-8 and tracks whether a line is open.
 */
#include "driver/line_log_console.h"

#include "platform/cp437.h"

namespace zelvane::driver {

void LineLogConsole::ConsoleWrite(std::string_view text) {
  // Empty text must not mark a line open, or ConsoleFinish would add a stray line end.
  if (text.empty()) return;
  device_.WriteLineLog(platform::Cp437ToUtf8(text));
  lineOpen_ = true;
}

void LineLogConsole::ConsoleEndLine() {
  device_.WriteLineLog("\n");
  lineOpen_ = false;
}

void LineLogConsole::ConsoleFinish() {
  if (lineOpen_) ConsoleEndLine();
}

}  // namespace zelvane::driver
