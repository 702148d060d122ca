// The console: every text the program shows passes through these three
// operations. Two consoles exist: the text screen (ScreenConsole) and, where
// there is no screen, a line log on standard error (LineLogConsole).
#pragma once

#include <string_view>

namespace zelvane::console {

class Console {
 public:
  virtual ~Console() = default;
  // Blanks the whole screen and puts the cursor at line 1, column 1.
  virtual void ConsoleClear() = 0;
  // Writes the text at the cursor, by the write rules of the console.
  virtual void ConsoleWrite(std::string_view text) = 0;
  // Moves the cursor to column 1 of the next line (scrolling at the bottom).
  virtual void ConsoleEndLine() = 0;
  // Shows now what was written since the last line end: a screen shows its
  // lines whole, at their ends, and the failure message ends without one.
  virtual void ConsoleFlush() = 0;
  // The run ends: the texts stay where they are.
  virtual void ConsoleFinish() = 0;
};

}  // namespace zelvane::console
