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

  ScreenGrid() = default;
  ScreenGrid(int w, int h)
      : width(w),
        height(h),
        cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kBlankCell),
        lastChangedLine(h) {}

  std::uint8_t& At(int line, int column) { return cells[Index(line, column)]; }
  std::span<const std::uint8_t> Line(int line) const {
    return {cells.data() + Index(line, 1), static_cast<std::size_t>(width)};
  }
  std::uint8_t At(int line, int column) const { return cells[Index(line, column)]; }

  void MarkChanged(int first, int last) {
    firstChangedLine = std::min(firstChangedLine, first);
    lastChangedLine = std::max(lastChangedLine, last);
  }
  void MarkAllChanged() { MarkChanged(1, height); }
  void ClearChangeMarks() {
    firstChangedLine = height + 1;
    lastChangedLine = 0;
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
  std::size_t Index(int line, int column) const {
    return static_cast<std::size_t>(line - 1) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column - 1);
  }
};

}  // namespace zelvane::console
