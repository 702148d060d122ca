#include "console/terminal_cursor.h"

#include <string_view>

namespace zelvane::console {
namespace {

constexpr std::string_view kCarriageReturn = "\r";
// To column 1 of the next line, and never translated by the terminal's
// driver (a line feed may go out as CR LF).
constexpr std::string_view kNextLine = "\x1b" "E";
// One line up.
constexpr std::string_view kReverseIndex = "\x1b" "M";

constexpr char kCursorUp = 'A';
constexpr char kCursorDown = 'B';
constexpr char kCursorForward = 'C';
constexpr char kCursorBack = 'D';

// A relative move by `count` (1 is the default and goes without its digit).
std::string Relative(int count, char final) {
  std::string bytes(kControlSequenceIntroducer);
  if (count != 1) bytes += std::to_string(count);
  bytes += final;
  return bytes;
}

std::string Repeated(std::string_view bytes, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += bytes;
  return repeated;
}

// Down (positive) or up by `lines`, the column kept.
std::string Vertical(int lines) {
  if (lines == 0) return {};
  if (lines > 0) return Relative(lines, kCursorDown);
  const std::string byIndex = Repeated(kReverseIndex, -lines);
  const std::string bySequence = Relative(-lines, kCursorUp);
  return byIndex.size() <= bySequence.size() ? byIndex : bySequence;
}

// Right (positive) or left by `columns`.
std::string Horizontal(int columns) {
  if (columns == 0) return {};
  return columns > 0 ? Relative(columns, kCursorForward) : Relative(-columns, kCursorBack);
}

}  // namespace

void AppendCursorPosition(std::string& bytes, int line, int column) {
  bytes += kControlSequenceIntroducer;
  bytes += std::to_string(line);
  bytes += ';';
  bytes += std::to_string(column);
  bytes += 'H';
}

std::string CursorMove(TerminalCursor from, int line, int column, bool relative) {
  if (from.At(line, column)) return {};
  std::string best;
  AppendCursorPosition(best, line, column);
  if (!relative || from.line == 0) return best;
  const auto consider = [&](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  const int down = line - from.line;
  // By column 1: a carriage return, or next lines, which return as they go.
  const std::string forward = Horizontal(column - 1);
  if (down > 0) consider(Repeated(kNextLine, down) + forward);
  consider(std::string(kCarriageReturn) + Vertical(down) + forward);
  // The column kept, where it is known.
  if (from.column > 0) consider(Vertical(down) + Horizontal(column - from.column));
  return best;
}

}  // namespace zelvane::console
