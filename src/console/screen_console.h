// The console on a text-mode screen.
//
// The screen is a grid of cells with a cursor; these rules decide what the
// grid holds, and the display only shows it. The bottom line of the screen
// is never written: only the lines above it (the console lines) scroll.
//
// The display is shown the grid at each line end, at a clear, at a bell, at
// a flush and at the finish, not at every text: a line written in pieces
// goes out as one frame. Every text the program writes is followed by its
// line end (or the failure message by a flush) before the program next
// waits on the disk, so the screen shows then what it would show with a
// frame per text.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/console_device.h"
#include "console/screen_grid.h"

namespace zelvane::console {

class ScreenConsole : public Console {
 public:
  explicit ScreenConsole(Display& display);

  void ConsoleClear() override;
  void ConsoleWrite(std::string_view text) override;
  void ConsoleEndLine() override;
  void ConsoleFlush() override;
  void ConsoleFinish() override;

 private:
  int LastConsoleLine() const { return grid_.height - 1; }
  int LastLineWithText() const;
  void PutCursorBelowTheText();
  void Blank();
  void WriteByte(std::uint8_t byte);
  void PutCell(std::uint8_t byte);
  void NextLine();
  void ScrollUp();
  void Tab();
  void Show();

  Display& display_;
  ScreenGrid grid_;
  bool bellRung_ = false;  // by the text being written
};

}  // namespace zelvane::console
