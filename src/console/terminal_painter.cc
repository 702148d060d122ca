#include "console/terminal_painter.h"

#include <string>

namespace zelvane::console {

void TerminalPainter::Paint(const ScreenGrid& grid, ScreenSize terminal, bool bell, const Send& send) {
  const ScreenWindow window = VisibleWindow(grid, terminal);
  if (window.height == grid.height && window.width == grid.width) {
    window_ = {};  // the view is not kept up while the whole grid is drawn
    Draw(grid, grid.height == terminal.height, bell, send);
    return;
  }
  if (window == window_) {
    FollowGridInWindow(grid, window, &view_);
  } else {
    CopyWindow(grid, window, &view_);
    FollowWindow(window_, window, grid, &view_);
    window_ = window;
  }
  Draw(view_, view_.height == terminal.height, bell, send);
}

void TerminalPainter::Forget() {
  shown_.reset();
  coloursInForce_ = false;
}

void TerminalPainter::Draw(const ScreenGrid& drawn, bool gridFillsItsHeight, bool bell, const Send& send) {
  bool coloursSet = false;
  // One write per frame, so the terminal never shows half of one.
  const std::string frame =
      BuildFrame(shown_, drawn, bell, {colours_, coloursInForce_, gridFillsItsHeight}, &coloursSet);
  if (frame.empty()) return;
  if (!send(frame)) {
    Forget();  // what arrived is unknown: the next frame starts afresh
    return;
  }
  if (shown_ && shown_->width == drawn.width && shown_->height == drawn.height) {
    shown_->CopyChangedLines(drawn);  // the other lines are the same already
  } else {
    shown_ = drawn;
  }
  // Terminals may take a bell for a moment of other attributes (a visual
  // bell): after one the colours are set again.
  coloursInForce_ = (coloursInForce_ || coloursSet) && !bell;
}

}  // namespace zelvane::console
