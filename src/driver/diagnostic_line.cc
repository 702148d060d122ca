/*
 * Puts the diagnostic together in one fixed order: program name, subject if there is one, reason,
 * line end. The string form takes its fixed parts from the allocation-free pieces, so the two
 * forms cannot drift apart.
 */
#include "driver/diagnostic_line.h"

#include <cstring>

#include "driver/program_texts.h"
#include "console/cp437.h"

namespace zelvane::driver {
namespace {

constexpr std::string_view kSeparator = ": ";
constexpr std::string_view kLineEnd = "\n";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

void AppendShown(std::string& line, std::string_view subject) {
  for (const char c : subject) {
    if (!console::IsControlByte(c)) {
      line += c;
      continue;
    }
    // Unsigned, so that both halves index kHexDigits within 0 to 15: 0x1B gives 1 and 11, shown as
    // \x1B.
    const auto byte = static_cast<unsigned char>(c);
    line += "\\x";
    line += kHexDigits[byte >> 4];
    line += kHexDigits[byte & 0x0F];
  }
}

}  // namespace

std::array<std::string_view, 4> DiagnosticLinePieces(std::string_view reason) {
  return {kProgramName, kSeparator, reason, kLineEnd};
}

std::string DiagnosticLine(std::string_view subject, std::string_view reason) {
  const auto [name, separator, shownReason, lineEnd] = DiagnosticLinePieces(reason);
  std::string line(name);
  line += separator;
  if (!subject.empty()) {
    AppendShown(line, subject);
    line += separator;
  }
  line += shownReason;
  line += lineEnd;
  return line;
}

std::optional<std::string> DiagnosticLineOf(const failure::Failure& failure) {
  // The failure's own reason wins where an errno is set too; a systemError of 0 means there is
  // none.
  if (failure.reason) return DiagnosticLine(failure.subject, failure::ReasonText(*failure.reason));
  // The program sets no locale: the system's text in English.
  if (failure.systemError != 0) return DiagnosticLine(failure.subject, std::strerror(failure.systemError));
  return std::nullopt;
}

}  // namespace zelvane::driver
