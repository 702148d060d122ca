// The text-mode screen as a grid of character cells plus the cursor.
//
// Each cell holds one code page 437 byte; the display decides how the byte
// looks. Lines and columns count from 1 at the top-left corner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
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

// Each line keeps its cells up to the last one written; the cells after
// them are blank. So a grid costs the text it holds, not its size, and a
// scroll moves lines, not cells: the console's cost per line does not grow
// with the terminal it started on.
struct ScreenGrid {
  using Cells = std::span<const std::uint8_t>;

  int width = 0;
  int height = 0;
  int cursorLine = 1;
  int cursorColumn = 1;
  // The lines whose cells may have changed since the marks were last
  // cleared: a display compares only these with what it shows, so an
  // update costs what changed, not the size of the screen. Writers of the
  // cells mark them; a new grid has every line marked.
  int firstChangedLine = 1;
  int lastChangedLine = 0;
  GridScroll scroll;

  ScreenGrid() = default;
  ScreenGrid(int w, int h)
      : width(w), height(h), lastChangedLine(h), scroll{0, 0, 1, h}, lines_(static_cast<std::size_t>(h)) {}

  // The cell for writing: the line grows to it with blanks.
  std::uint8_t& At(int line, int column) {
    std::vector<std::uint8_t>& cells = LineCells(line);
    if (cells.size() < static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column), kBlankCell);
    return cells[static_cast<std::size_t>(column - 1)];
  }
  std::uint8_t At(int line, int column) const {
    const Cells cells = Line(line);
    return static_cast<std::size_t>(column) <= cells.size() ? cells[static_cast<std::size_t>(column - 1)] : kBlankCell;
  }
  // The cells of `line` up to the last one written (at most `width`); every
  // cell after them is blank.
  Cells Line(int line) const { return LineCells(line); }
  // `line` holds `cells` from column 1, blanks after them.
  void SetLine(int line, Cells cells) { LineCells(line).assign(cells.begin(), cells.end()); }
  // Every cell holds `cell` (the change marks are the caller's).
  void Fill(std::uint8_t cell) {
    for (std::vector<std::uint8_t>& cells : lines_) {
      if (cell == kBlankCell) {
        cells.clear();
      } else {
        cells.assign(static_cast<std::size_t>(width), cell);
      }
    }
  }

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
  // Moves lines 1 to `lastLine` up by one line, the top one lost and a
  // blank one at `lastLine`, and records it.
  void ScrollUp(int lastLine) {
    MoveLinesUp(lastLine);
    RecordScroll(lastLine);
  }
  // Moves lines 1 to `lastLine` up by one line, the top one lost and a
  // blank one at `lastLine`, and records nothing (the record is the caller's).
  // The lines stand in a ring from `top_`, so that a scroll of the whole
  // grid, or of all but a few lines at its bottom, moves few of them.
  void MoveLinesUp(int lastLine) {
    if (lastLine >= height - lastLine) {
      top_ = (top_ + 1) % static_cast<std::size_t>(height);  // every line up, the top one to the bottom
      for (int line = height; line > lastLine; --line) std::swap(LineCells(line), LineCells(line - 1));
    } else {
      for (int line = 1; line < lastLine; ++line) std::swap(LineCells(line), LineCells(line + 1));
    }
    LineCells(lastLine).clear();  // the top line's, its room kept for the next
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

  // This grid, of the shape of `from`, shows what `from` showed when its
  // marks were last cleared; it becomes `from`: where `from` scrolled, by
  // the same scrolls and the lines marked after them, else by the lines
  // marked. The cost is what changed, not the size of the grid.
  void CopyChangedLines(const ScreenGrid& from) {
    cursorLine = from.cursorLine;
    cursorColumn = from.cursorColumn;
    const GridScroll& moved = from.scroll;
    int first = from.firstChangedLine;
    int last = from.lastChangedLine;
    if (moved.lines > 0 && moved.lastLine >= 1 && moved.lastLine <= height) {
      // After as many scrolls as lines, the lines are blank: more change nothing.
      for (int times = std::min(moved.lines, moved.lastLine); times > 0; --times) MoveLinesUp(moved.lastLine);
      first = moved.firstChangedLine;
      last = moved.lastChangedLine;
    }
    for (int line = std::max(first, 1); line <= std::min(last, height); ++line) SetLine(line, from.Line(line));
  }

  // The same screen: the change marks, and how far each line was written,
  // are no part of what it shows.
  bool operator==(const ScreenGrid& other) const {
    if (width != other.width || height != other.height || cursorLine != other.cursorLine ||
        cursorColumn != other.cursorColumn) {
      return false;
    }
    for (int line = 1; line <= height; ++line) {
      if (!SameCells(Line(line), other.Line(line))) return false;
    }
    return true;
  }

 private:
  static bool SameCells(Cells a, Cells b) {
    if (a.size() > b.size()) std::swap(a, b);
    return std::equal(a.begin(), a.end(), b.begin()) &&
           std::all_of(b.begin() + static_cast<std::ptrdiff_t>(a.size()), b.end(),
                       [](std::uint8_t cell) { return cell == kBlankCell; });
  }

  void MarkChangedAfterScroll(int first, int last) {
    scroll.firstChangedLine = std::min(scroll.firstChangedLine, first);
    scroll.lastChangedLine = std::max(scroll.lastChangedLine, last);
  }

  std::vector<std::uint8_t>& LineCells(int line) { return lines_[Slot(line)]; }
  const std::vector<std::uint8_t>& LineCells(int line) const { return lines_[Slot(line)]; }
  std::size_t Slot(int line) const {
    return (top_ + static_cast<std::size_t>(line - 1)) % static_cast<std::size_t>(height);
  }

  std::vector<std::vector<std::uint8_t>> lines_;
  std::size_t top_ = 0;
};

}  // namespace zelvane::console
