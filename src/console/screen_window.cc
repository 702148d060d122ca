#include "console/screen_window.h"

#include <algorithm>

namespace zelvane::console {
namespace {

// The first of `shown` places out of `size` such that `cursor` is among
// them, as near the start as that allows.
int FirstShown(int size, int shown, int cursor) {
  if (shown >= size) return 1;
  // With 25 lines, 10 shown and the cursor on 24, the window starts at 15 and ends at the cursor.
  return std::max(1, cursor - shown + 1);
}

// The grid's scroll as the window sees it: the window's lines that lie in
// the scrolled part move up with it. The lines that come into the window
// from below it were not shown: they count as changed.
void CopyScroll(const ScreenGrid& grid, const ScreenWindow& window, ScreenGrid* view) {
  const GridScroll& scroll = grid.scroll;
  const int lastLine = std::min(scroll.lastLine - window.firstLine + 1, window.height);
  if (scroll.lines <= 0 || lastLine < 1) return;
  view->scroll.lines = scroll.lines;
  view->scroll.lastLine = lastLine;
  view->scroll.firstChangedLine = std::max(scroll.firstChangedLine - window.firstLine + 1, 1);
  view->scroll.lastChangedLine = std::min(scroll.lastChangedLine - window.firstLine + 1, window.height);
  const int fromBelow = std::max(lastLine - scroll.lines + 1, 1);
  if (lastLine == window.height && fromBelow <= lastLine) {
    view->scroll.firstChangedLine = std::min(view->scroll.firstChangedLine, fromBelow);
    view->scroll.lastChangedLine = std::max(view->scroll.lastChangedLine, lastLine);
  }
}

// The cells of the window's `line` (a line's written cells, cut to it).
ScreenGrid::Cells WindowCells(const ScreenGrid& grid, const ScreenWindow& window, int line) {
  const ScreenGrid::Cells cells = grid.Line(window.firstLine + line - 1);
  const auto skipped = static_cast<std::size_t>(window.firstColumn - 1);
  if (cells.size() <= skipped) return {};
  return cells.subspan(skipped, std::min(cells.size() - skipped, static_cast<std::size_t>(window.width)));
}

// The view's cursor, marks and scroll: the grid's, as the window sees them.
void TakeWindowMarks(const ScreenGrid& grid, const ScreenWindow& window, ScreenGrid* view) {
  view->cursorLine = grid.cursorLine - window.firstLine + 1;
  view->cursorColumn = grid.cursorColumn - window.firstColumn + 1;
  view->ClearChangeMarks();
  const int first = std::max(grid.firstChangedLine - window.firstLine + 1, 1);
  const int last = std::min(grid.lastChangedLine - window.firstLine + 1, window.height);
  if (first <= last) view->MarkChanged(first, last);
  CopyScroll(grid, window, view);
}

}  // namespace

ScreenWindow VisibleWindow(const ScreenGrid& grid, ScreenSize terminal) {
  const int height = std::clamp(terminal.height, 1, grid.height);
  const int width = std::clamp(terminal.width, 1, grid.width);
  return {FirstShown(grid.height, height, grid.cursorLine), FirstShown(grid.width, width, grid.cursorColumn), height,
          width};
}

void CopyWindow(const ScreenGrid& grid, const ScreenWindow& window, ScreenGrid* view) {
  if (view->width != window.width || view->height != window.height) *view = ScreenGrid(window.width, window.height);
  for (int line = 1; line <= window.height; ++line) view->SetLine(line, WindowCells(grid, window, line));
  TakeWindowMarks(grid, window, view);
}

void FollowGridInWindow(const ScreenGrid& grid, const ScreenWindow& window, ScreenGrid* view) {
  TakeWindowMarks(grid, window, view);
  const GridScroll& scroll = view->scroll;
  int first = view->firstChangedLine;
  int last = view->lastChangedLine;
  if (scroll.lines > 0) {
    // After as many scrolls as lines, the lines are blank: more change nothing.
    for (int times = std::min(scroll.lines, scroll.lastLine); times > 0; --times) view->MoveLinesUp(scroll.lastLine);
    first = scroll.firstChangedLine;
    last = scroll.lastChangedLine;
  }
  for (int line = std::max(first, 1); line <= std::min(last, window.height); ++line) {
    view->SetLine(line, WindowCells(grid, window, line));
  }
}

void FollowWindow(const ScreenWindow& before, const ScreenWindow& now, const ScreenGrid& grid, ScreenGrid* view) {
  if (now == before) return;
  const int down = now.firstLine - before.firstLine;
  // At least one old line must stay in view, and a scroll of the grid would already occupy the
  // view's single scroll record.
  const bool scrollsTheView = down > 0 && down < now.height && grid.scroll.lines == 0 &&
                              now.firstColumn == before.firstColumn && now.width == before.width &&
                              now.height == before.height;
  if (!scrollsTheView) {
    view->MarkAllChanged();
    return;
  }
  const int comeIn = now.height - down + 1;
  const int firstChanged =
      view->firstChangedLine <= view->lastChangedLine ? std::min(view->firstChangedLine, comeIn) : comeIn;
  view->MarkAllChanged();
  // Set last, since MarkAllChanged zeroes the scroll; the wide marks remain for a reader that does
  // not follow scrolls.
  view->scroll = {down, now.height, firstChanged, now.height};
}

}  // namespace zelvane::console
