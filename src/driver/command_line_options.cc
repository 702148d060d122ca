/*
 * Joins the arguments into one command tail and compares that whole text with the two options,
 * unless a leading "--" bypasses the comparison.
 */
#include "driver/command_line_options.h"

#include <span>
#include <string_view>

#include "driver/program_texts.h"
#include "platform/command_tail.h"

namespace zelvane::driver {
namespace {

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kVersionOption = "--version";
constexpr std::string_view kEndOfOptions = "--";

std::string LinesOf(std::span<const std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// The match is on the whole tail: "--help x" equals neither option, so it yields no answer.
std::optional<std::string> OptionAnswer(std::string_view commandTail) {
  if (commandTail == kHelpOption) return LinesOf(kHelp);
  if (commandTail == kVersionOption) return LinesOf(kVersion);
  return std::nullopt;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  // The null test must precede the comparison, which would otherwise build a string_view from a
  // null pointer.
  if (argc > 1 && argv[1] != nullptr && argv[1] == kEndOfOptions) {
    // The words after "--", "--" standing where the program's name stands.
    return {std::nullopt, platform::CommandTailOf(argc - 1, argv + 1)};
  }
  std::string commandTail = platform::CommandTailOf(argc, argv);
  // Must run before the tail is moved from on the next line.
  std::optional<std::string> answer = OptionAnswer(commandTail);
  return {std::move(answer), std::move(commandTail)};
}

}  // namespace zelvane::driver
