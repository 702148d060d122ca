// The part of the screen that a terminal smaller than the screen shows.
//
// The console keeps the size it started with; when the terminal's window
// shrinks later, it shows a terminal-sized window of the screen instead,
// so that nothing is drawn outside the terminal and the cursor, with the
// latest lines just above it, stays in view.
#pragma once

#include "console/console_device.h"
#include "console/screen_grid.h"

namespace zelvane::console {

struct ScreenWindow {
  int firstLine = 1;
  int firstColumn = 1;
  int height = 0;
  int width = 0;
  bool operator==(const ScreenWindow&) const = default;
};

// The window of `grid` that a terminal of size `terminal` shows: in each
// direction the whole grid where the terminal is as large or larger, and
// otherwise as many lines (columns) as the terminal has, the cursor's among
// them, as near the top (left) as that allows.
ScreenWindow VisibleWindow(const ScreenGrid& grid, ScreenSize terminal);

// `view` becomes the window's part of `grid`: its cells, the cursor where
// it stands in the window, and the lines marked as changed in `grid` that
// lie in the window, marked; its scroll, where the window holds part of the
// scrolled lines, as the window's own (the view must then have held the
// same window of the grid before).
void CopyWindow(const ScreenGrid& grid, const ScreenWindow& window, ScreenGrid* view);

// `view` held `window` of the grid when the grid's marks were last cleared:
// it becomes the window's part of `grid` as CopyWindow makes it, at the
// cost of what changed (the window's scroll, then the lines marked after it).
void FollowGridInWindow(const ScreenGrid& grid, const ScreenWindow& window, ScreenGrid* view);

// `view`, just copied from `now`, held the window `before` of the grid:
// every line of it may have changed, except where the window moved down
// over the same columns while the grid did not scroll: then its lines
// moved up, a scroll of the view, and only the lines that came in below
// and those the grid changed are new.
void FollowWindow(const ScreenWindow& before, const ScreenWindow& now, const ScreenGrid& grid, ScreenGrid* view);

}  // namespace zelvane::console
