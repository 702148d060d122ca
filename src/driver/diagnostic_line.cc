#include "driver/diagnostic_line.h"

#include "driver/program_texts.h"

namespace zelvane::driver {
namespace {

constexpr std::string_view kSeparator = ": ";
constexpr char kDelete = 0x7F;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == kDelete; }

void AppendShown(std::string& line, std::string_view subject) {
  for (const char c : subject) {
    if (!IsControlByte(c)) {
      line += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    line += "\\x";
    line += kHexDigits[byte >> 4];
    line += kHexDigits[byte & 0x0F];
  }
}

}  // namespace

std::string DiagnosticLine(std::string_view subject, std::string_view reason) {
  std::string line(kProgramName);
  line += kSeparator;
  if (!subject.empty()) {
    AppendShown(line, subject);
    line += kSeparator;
  }
  line += reason;
  line += '\n';
  return line;
}

std::optional<std::string> DiagnosticLineOf(const failure::Failure& failure) {
  if (!failure.reason) return std::nullopt;
  return DiagnosticLine(failure.subject, failure::ReasonText(*failure.reason));
}

}  // namespace zelvane::driver
