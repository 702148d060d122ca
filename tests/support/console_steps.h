// What a test does to a console, step by step: texts written, line ends,
// clears; the screen and the line-log console tests share it.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "console/console.h"

namespace zelvane::testing {

struct EndLine {};
struct Clear {};
using Step = std::variant<std::string, EndLine, Clear>;

inline void Apply(console::Console& console, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (const auto* text = std::get_if<std::string>(&step)) console.ConsoleWrite(*text);
    if (std::holds_alternative<EndLine>(step)) console.ConsoleEndLine();
    if (std::holds_alternative<Clear>(step)) console.ConsoleClear();
  }
}

}  // namespace zelvane::testing
