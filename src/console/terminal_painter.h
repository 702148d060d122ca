// What a terminal shows, and the frames that bring it to each new grid.
//
// The terminal display's memory of its terminal, kept apart from the
// terminal itself so that every frame of a run can be replayed without one:
// the screen last shown, the part of the screen that a smaller terminal
// shows, and whether the display's colours are still in force.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "console/console_device.h"
#include "console/screen_grid.h"
#include "console/screen_window.h"
#include "console/terminal_frame.h"

namespace zelvane::console {

class TerminalPainter {
 public:
  // Sends a frame to the terminal; false when not all of it arrived.
  using Send = std::function<bool(std::string_view)>;

  explicit TerminalPainter(FrameColours colours) : colours_(colours) {}

  // Makes a terminal of size `terminal` show `grid` (the window of it that
  // fits, where the terminal is smaller), with a bell where `bell`.
  void Paint(const ScreenGrid& grid, ScreenSize terminal, bool bell, const Send& send);

  // Nothing the terminal shows can be trusted any more: a resize moved or
  // dropped its lines, or the shell wrote on it while the program was
  // stopped (and gave it its own attributes). The next frame draws anew.
  void Forget();

  // The terminal has its own colours again (the program gave them back).
  void ColoursGivenBack() { coloursInForce_ = false; }

 private:
  // Makes the terminal show `drawn`, which fits it.
  void Draw(const ScreenGrid& drawn, bool gridFillsItsHeight, bool bell, const Send& send);

  FrameColours colours_;
  std::optional<ScreenGrid> shown_;  // what the terminal shows now
  bool coloursInForce_ = false;
  ScreenGrid view_;      // the part shown on a smaller terminal
  ScreenWindow window_;  // the part in view_; none while the whole grid is drawn
};

}  // namespace zelvane::console
