// The bytes that bring a terminal from one screen grid to the next.
//
// Kept apart from the terminal itself so that what goes out can be checked
// without one. A frame positions the cursor and sends the glyph of every
// cell that changed, in the display's normal colours (light grey on black),
// and ends with the cursor where the grid has it.
#pragma once

#include <optional>
#include <string>

#include "console/screen_grid.h"

namespace zelvane::console {

// Whether frames set the display's colours, or leave the terminal's own.
enum class FrameColours { kDisplay, kTerminal };

// The frame that turns `shown` into `wanted` on the terminal. Without a
// `shown` grid (the first frame, or one after a failed write) nothing on the
// terminal can be trusted: the frame clears it and sends every non-blank
// cell. `bell` adds a BEL. Empty when there is nothing to change. With
// FrameColours::kTerminal no colour is ever set.
std::string BuildFrame(const std::optional<ScreenGrid>& shown, const ScreenGrid& wanted, bool bell,
                       FrameColours colours = FrameColours::kDisplay);

// What the program leaves behind at its end: the terminal's own colours,
// the screen and the cursor untouched.
std::string BuildReleaseFrame(bool bell);

}  // namespace zelvane::console
