// The text-mode screen as a grid of character cells plus the cursor.
//
// Each cell holds one code page 437 byte; the display decides how the byte
// looks. Lines and columns count from 1 at the top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvane::platform {

inline constexpr std::uint8_t kBlankCell = 0x20;

struct ScreenGrid {
  int width = 0;
  int height = 0;
  int cursorLine = 1;
  int cursorColumn = 1;
  std::vector<std::uint8_t> cells;  // width * height, line by line

  ScreenGrid() = default;
  ScreenGrid(int w, int h)
      : width(w), height(h), cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kBlankCell) {}

  std::uint8_t& At(int line, int column) { return cells[Index(line, column)]; }
  std::uint8_t At(int line, int column) const { return cells[Index(line, column)]; }

  bool operator==(const ScreenGrid&) const = default;

 private:
  std::size_t Index(int line, int column) const {
    return static_cast<std::size_t>(line - 1) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column - 1);
  }
};

}  // namespace zelvane::platform
