#include "console/terminal_frame.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace zelvane::console {
namespace {

constexpr std::string_view kControlSequenceIntroducer = "\x1b[";
// Light grey on black, the normal colours of the PC text display.
constexpr std::string_view kNormalColours = "\x1b[0;37;40m";
constexpr std::string_view kTerminalColours = "\x1b[0m";
// Erases the whole screen in the colours in force, so set them first.
constexpr std::string_view kClearScreen = "\x1b[2J";
constexpr char kBell = '\a';

void AppendCursorTo(std::string& frame, int line, int column) {
  frame += kControlSequenceIntroducer;
  frame += std::to_string(line);
  frame += ';';
  frame += std::to_string(column);
  frame += 'H';
}

// Terminals agree on the width of ASCII only: box drawing and symbols are
// one column on most, two on some. So only after an ASCII glyph is the
// cursor trusted to stand on the next cell; any other glyph is followed by
// an explicit move, which keeps a wide rendering from shifting the line.
bool CursorFollowsGlyph(std::string_view glyph) { return glyph.size() == 1; }

// The cells of lines `firstLine` to `lastLine` of `wanted` that differ from
// what the terminal shows, `shownLine(line)`.
template <typename ShownLine>
std::string ChangedCells(const ScreenGrid& wanted, int firstLine, int lastLine, ShownLine shownLine) {
  std::string cells;
  bool cursorOnCell = false;
  for (int line = std::max(firstLine, 1); line <= std::min(lastLine, wanted.height); ++line) {
    const std::span<const std::uint8_t> now = wanted.Line(line);
    const std::span<const std::uint8_t> shown = shownLine(line);
    // Most lines are as they were: a whole line compares at memory speed.
    if (std::equal(now.begin(), now.end(), shown.begin())) {
      cursorOnCell = false;
      continue;
    }
    for (int column = 1; column <= wanted.width; ++column) {
      const std::uint8_t byte = now[static_cast<std::size_t>(column - 1)];
      if (byte == shown[static_cast<std::size_t>(column - 1)]) {
        cursorOnCell = false;
        continue;
      }
      if (!cursorOnCell) AppendCursorTo(cells, line, column);
      const std::string_view glyph = Cp437Glyph(byte);
      cells += glyph;
      // After the last column the terminal waits to wrap (or wraps, or
      // scrolls at the bottom): never write on from there.
      cursorOnCell = column < wanted.width && CursorFollowsGlyph(glyph);
    }
  }
  return cells;
}

std::string_view ColoursFor(FrameColours colours) {
  return colours == FrameColours::kDisplay ? kNormalColours : std::string_view();
}

bool SameShape(const ScreenGrid& a, const ScreenGrid& b) { return a.width == b.width && a.height == b.height; }

bool CursorMoved(const ScreenGrid& a, const ScreenGrid& b) {
  return a.cursorLine != b.cursorLine || a.cursorColumn != b.cursorColumn;
}

}  // namespace

std::string BuildFrame(const std::optional<ScreenGrid>& shown, const ScreenGrid& wanted, bool bell,
                       FrameColours colours) {
  const bool trusted = shown.has_value() && SameShape(*shown, wanted);
  // Of a trusted screen only the lines marked as changed can differ; a
  // cleared terminal shows a blank grid, where every line may.
  std::string cells;
  if (trusted) {
    cells = ChangedCells(wanted, wanted.firstChangedLine, wanted.lastChangedLine,
                         [&](int line) { return shown->Line(line); });
  } else {
    const std::vector<std::uint8_t> blankLine(static_cast<std::size_t>(wanted.width), kBlankCell);
    cells = ChangedCells(wanted, 1, wanted.height, [&](int) { return std::span<const std::uint8_t>(blankLine); });
  }

  std::string frame;
  if (!trusted) {
    frame += ColoursFor(colours);
    frame += kClearScreen;
  } else if (!cells.empty()) {
    frame += ColoursFor(colours);
  }
  frame += cells;
  if (!trusted || !cells.empty() || CursorMoved(*shown, wanted)) {
    AppendCursorTo(frame, wanted.cursorLine, wanted.cursorColumn);
  }
  if (bell) frame += kBell;
  return frame;
}

std::string BuildReleaseFrame(bool bell) {
  std::string frame(kTerminalColours);
  if (bell) frame += kBell;
  return frame;
}

}  // namespace zelvane::console
