#include "console/line_log_console.h"

#include "console/cp437.h"

namespace zelvane::console {

void LineLogConsole::ConsoleWrite(std::string_view text) {
  if (text.empty()) return;
  // Most texts need no conversion, and the failure message must come
  // without allocating when memory has run out.
  if (ShowsAsItself(text)) {
    device_.WriteLineLog(text);
  } else {
    device_.WriteLineLog(Cp437ToUtf8(text));
  }
  lineOpen_ = true;
}

void LineLogConsole::ConsoleEndLine() {
  device_.WriteLineLog("\n");
  lineOpen_ = false;
}

void LineLogConsole::ConsoleFinish() {
  if (lineOpen_) ConsoleEndLine();
}

}  // namespace zelvane::console
