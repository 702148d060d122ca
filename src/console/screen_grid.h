// The text-mode screen as a grid of character cells plus the cursor.
//
// Each cell holds one code page 437 byte; the display decides how the byte
// looks. Lines and columns count from 1 at the top-left corner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::console {

inline constexpr std::uint8_t kBlankCell = 0x20;

// The scrolls of a grid since its change marks were last cleared: its
// lines 1 to `lastLine` moved up by `lines` (the top ones lost, blank ones
// coming in at `lastLine`), and after that only the lines from
// `firstChangedLine` to `lastChangedLine` changed. A terminal that scrolls
// as well then needs only those lines, not every line that moved.
struct GridScroll {
  int lines = 0;
  int lastLine = 0;
  int firstChangedLine = 1;
  int lastChangedLine = 0;
};

struct ScreenGrid {
  int width = 0;
  int height = 0;
  int cursorLine = 1;
  int cursorColumn = 1;
  std::vector<std::uint8_t> cells;  // width * height, line by line
  // The lines whose cells may have changed since the marks were last
  // cleared: a display compares only these with what it shows, so an
  // update costs what changed, not the size of the screen. Writers of the
  // cells mark them; a new grid has every line marked.
  int firstChangedLine = 1;
  int lastChangedLine = 0;
  GridScroll scroll;

  ScreenGrid() = default;
  ScreenGrid(int w, int h)
      : width(w),
        height(h),
        cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kBlankCell),
        lastChangedLine(h),
        scroll{0, 0, 1, h} {}

  std::uint8_t& At(int line, int column) { return cells[Index(line, column)]; }
  std::span<const std::uint8_t> Line(int line) const {
    return {cells.data() + Index(line, 1), static_cast<std::size_t>(width)};
  }
  std::uint8_t At(int line, int column) const { return cells[Index(line, column)]; }

  void MarkChanged(int first, int last) {
    firstChangedLine = std::min(firstChangedLine, first);
    lastChangedLine = std::max(lastChangedLine, last);
    MarkChangedAfterScroll(first, last);
  }
  // Every line may have changed, and nothing is gained by scrolling.
  void MarkAllChanged() {
    MarkChanged(1, height);
    scroll.lines = 0;
  }
  void ClearChangeMarks() {
    firstChangedLine = height + 1;
    lastChangedLine = 0;
    scroll = {0, 0, height + 1, 0};
  }
  // Records that lines 1 to `lastLine` moved up by one line, the top one
  // lost and a blank one at `lastLine` (the caller has moved the cells).
  void RecordScroll(int lastLine) {
    firstChangedLine = std::min(firstChangedLine, 1);
    lastChangedLine = std::max(lastChangedLine, lastLine);
    // A scroll of another part of the screen than the earlier ones cannot
    // be told as scrolls: then the lines moved count as changed.
    if (scroll.lines > 0 && scroll.lastLine != lastLine) {
      MarkChangedAfterScroll(1, lastLine);
      return;
    }
    scroll.lastLine = lastLine;
    ++scroll.lines;
    // The lines changed before this scroll moved up with it.
    if (scroll.firstChangedLine <= scroll.lastChangedLine && scroll.firstChangedLine <= lastLine) {
      scroll.firstChangedLine = std::max(scroll.firstChangedLine - 1, 1);
      if (scroll.lastChangedLine <= lastLine) scroll.lastChangedLine = std::max(scroll.lastChangedLine - 1, 1);
    }
    MarkChangedAfterScroll(lastLine, lastLine);
  }

  // Copies the marked lines and the cursor of `from`, a grid of this shape.
  void CopyChangedLines(const ScreenGrid& from) {
    cursorLine = from.cursorLine;
    cursorColumn = from.cursorColumn;
    if (from.firstChangedLine > from.lastChangedLine) return;
    const auto begin = from.cells.begin() + static_cast<std::ptrdiff_t>(Index(from.firstChangedLine, 1));
    const auto end = from.cells.begin() + static_cast<std::ptrdiff_t>(Index(from.lastChangedLine + 1, 1));
    std::copy(begin, end, cells.begin() + (begin - from.cells.begin()));
  }

  // The same screen: the change marks are no part of what it shows.
  bool operator==(const ScreenGrid& other) const {
    return width == other.width && height == other.height && cursorLine == other.cursorLine &&
           cursorColumn == other.cursorColumn && cells == other.cells;
  }

 private:
  void MarkChangedAfterScroll(int first, int last) {
    scroll.firstChangedLine = std::min(scroll.firstChangedLine, first);
    scroll.lastChangedLine = std::max(scroll.lastChangedLine, last);
  }

  std::size_t Index(int line, int column) const {
    return static_cast<std::size_t>(line - 1) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column - 1);
  }
};

}  // namespace zelvane::console
