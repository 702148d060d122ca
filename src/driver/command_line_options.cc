#include "driver/command_line_options.h"

#include <span>

#include "driver/program_texts.h"

namespace zelvane::driver {
namespace {

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kVersionOption = "--version";

std::string LinesOf(std::span<const std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace

std::optional<std::string> OptionAnswer(std::string_view commandTail) {
  if (commandTail == kHelpOption) return LinesOf(kUsage);
  if (commandTail == kVersionOption) return LinesOf(std::span(&kVersionLine, 1));
  return std::nullopt;
}

}  // namespace zelvane::driver
