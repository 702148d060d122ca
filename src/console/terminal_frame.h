// The bytes that bring a terminal from one screen grid to the next.
//
// Kept apart from the terminal itself so that what goes out can be checked
// without one. A frame sends the glyph of every cell that changed, in the
// display's normal colours (light grey on black), by the cheapest way
// between them, and ends with the cursor where the grid has it. Where the
// grid scrolled since the last frame, the terminal scrolls too, so that only
// the lines that changed after the scroll are sent; the lines that leave
// its top go into its scrollback.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/screen_grid.h"

namespace zelvane::console {

// Whether frames set the display's colours, or leave the terminal's own.
enum class FrameColours { kDisplay, kTerminal };

// What a frame may take for granted about the terminal it goes to.
struct FrameTerminal {
  FrameColours colours = FrameColours::kDisplay;
  // An earlier frame set the colours, and nothing since may have changed
  // the terminal's attributes: they need not be set again.
  bool coloursInForce = false;
  // The grid is as high as the terminal: a line feed on the grid's bottom
  // line scrolls the whole terminal. Otherwise a scroll sets the terminal's
  // scroll region to the grid's scrolled lines for it and gives it back.
  bool gridFillsItsHeight = true;
};

// The frame that turns `shown` into `wanted` on the terminal. Without a
// `shown` grid (the first frame, or one after a failed write) nothing on the
// terminal can be trusted: the frame clears it and sends every non-blank
// cell (and first gives the terminal its whole screen to scroll, where a
// cut frame may have left a scroll region). `bell` adds a BEL. Empty when there is nothing to change. With
// FrameColours::kTerminal no colour is ever set. `coloursSet` (if given)
// tells whether the frame set the display's colours.
std::string BuildFrame(const std::optional<ScreenGrid>& shown, const ScreenGrid& wanted, bool bell,
                       const FrameTerminal& terminal = {}, bool* coloursSet = nullptr);

// Gives the terminal back its own state, whatever part of a frame reached
// it: the whole screen to scroll again, the cursor kept where it stands
// (saved and restored around the margins, which would move it home), and
// the terminal's own colours (after the restore, which brings back the
// attributes saved with the cursor).
inline constexpr std::string_view kTerminalGivenBack = "\x1b" "7" "\x1b[r" "\x1b" "8" "\x1b[0m";

// What the program leaves behind at its end: the terminal's own state
// (kTerminalGivenBack), the screen and the cursor untouched.
std::string BuildReleaseFrame(bool bell);

}  // namespace zelvane::console
