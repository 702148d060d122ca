// A console line: its pieces written one by one (each is moved to a line of
// its own when it does not fit the rest of the current one), then a line end.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "console/console.h"

namespace zelvane::console {

inline void PrintLine(Console& console, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (!piece.empty()) console.ConsoleWrite(piece);
  }
  console.ConsoleEndLine();
}

inline void PrintLines(Console& console, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) PrintLine(console, {line});
}

}  // namespace zelvane::console
