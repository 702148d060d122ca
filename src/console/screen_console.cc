#include "console/screen_console.h"

#include <algorithm>
#include <array>
#include <span>

namespace zelvane::console {
namespace {

// What a byte below 0x20 does when written. Every byte without an action of
// its own is shown as its glyph.
enum class ControlAction { kShow, kBell, kTab, kEndLine, kHome, kClear, kRight, kLeft, kUp, kDown };

constexpr std::array<ControlAction, 0x20> MakeControlActions() {
  std::array<ControlAction, 0x20> actions{};
  actions.fill(ControlAction::kShow);
  actions[0x07] = ControlAction::kBell;
  actions[0x09] = ControlAction::kTab;
  actions[0x0A] = ControlAction::kEndLine;
  actions[0x0B] = ControlAction::kHome;
  actions[0x0C] = ControlAction::kClear;
  actions[0x0D] = ControlAction::kEndLine;
  actions[0x1C] = ControlAction::kRight;
  actions[0x1D] = ControlAction::kLeft;
  actions[0x1E] = ControlAction::kUp;
  actions[0x1F] = ControlAction::kDown;
  return actions;
}

constexpr std::array<ControlAction, 0x20> kControlActions = MakeControlActions();

constexpr int kTabWidth = 8;  // tab stops at columns 9, 17, 25, ...

// The console needs a line to write on besides the bottom one.
constexpr int kSmallestHeight = 2;

ControlAction ActionOf(std::uint8_t byte) {
  return byte < kControlActions.size() ? kControlActions[byte] : ControlAction::kShow;
}

}  // namespace

ScreenConsole::ScreenConsole(Display& display) : display_(display) {
  const ScreenSize size = display.Size();
  grid_ = ScreenGrid(std::max(size.width, 1), std::max(size.height, kSmallestHeight));
}

void ScreenConsole::ConsoleClear() {
  Blank();
  Show();
}

void ScreenConsole::ConsoleWrite(std::string_view text) {
  const auto length = static_cast<long>(text.size());
  // A text that would run past the right edge, but fits on a line of its
  // own, starts on the next line.
  if (grid_.cursorColumn + length - 1 > grid_.width && length <= grid_.width) NextLine();
  bellRung_ = false;
  for (char c : text) WriteByte(static_cast<std::uint8_t>(c));
  // The text shows with its line end, as one frame; a bell cannot wait.
  if (bellRung_) Show();
}

void ScreenConsole::ConsoleEndLine() {
  NextLine();
  Show();
}

void ScreenConsole::ConsoleFlush() { Show(); }

void ScreenConsole::ConsoleFinish() {
  PutCursorBelowTheText();
  Show();
  display_.Release();
}

// The shell's prompt comes where the cursor stands: at the start of a line
// below everything on the screen, never behind the last text (a failure
// message ends without a line end). No cell changes.
void ScreenConsole::PutCursorBelowTheText() {
  const int belowCursor = grid_.cursorColumn > 1 ? grid_.cursorLine + 1 : grid_.cursorLine;
  const int line = std::max(belowCursor, LastLineWithText() + 1);
  if (line == grid_.cursorLine && grid_.cursorColumn == 1) return;
  grid_.cursorLine = line;
  grid_.cursorColumn = 1;
}

int ScreenConsole::LastLineWithText() const {
  for (int line = LastConsoleLine(); line >= 1; --line) {
    const std::span<const std::uint8_t> cells = grid_.Line(line);
    if (std::ranges::any_of(cells, [](std::uint8_t cell) { return cell != kBlankCell; })) return line;
  }
  return 0;
}

void ScreenConsole::Blank() {
  grid_.Fill(kBlankCell);
  grid_.MarkAllChanged();
  grid_.cursorLine = 1;
  grid_.cursorColumn = 1;
}

void ScreenConsole::WriteByte(std::uint8_t byte) {
  switch (ActionOf(byte)) {
    case ControlAction::kShow:
      PutCell(byte);
      break;
    case ControlAction::kBell:
      display_.Bell();
      bellRung_ = true;
      break;
    case ControlAction::kTab:
      Tab();
      break;
    case ControlAction::kEndLine:
      NextLine();
      break;
    case ControlAction::kHome:
      grid_.cursorLine = 1;
      grid_.cursorColumn = 1;
      break;
    case ControlAction::kClear:
      Blank();
      break;
    // The cursor moves stop at the edges of the console.
    case ControlAction::kRight:
      grid_.cursorColumn = std::min(grid_.cursorColumn + 1, grid_.width);
      break;
    case ControlAction::kLeft:
      grid_.cursorColumn = std::max(grid_.cursorColumn - 1, 1);
      break;
    case ControlAction::kUp:
      grid_.cursorLine = std::max(grid_.cursorLine - 1, 1);
      break;
    case ControlAction::kDown:
      grid_.cursorLine = std::min(grid_.cursorLine + 1, LastConsoleLine());
      break;
  }
}

void ScreenConsole::PutCell(std::uint8_t byte) {
  grid_.At(grid_.cursorLine, grid_.cursorColumn) = byte;
  grid_.MarkChanged(grid_.cursorLine, grid_.cursorLine);
  if (grid_.cursorColumn == grid_.width) {
    NextLine();
  } else {
    ++grid_.cursorColumn;
  }
}

void ScreenConsole::Tab() {
  // At least one blank, then on to the next tab stop (or the next line).
  do {
    PutCell(kBlankCell);
  } while ((grid_.cursorColumn - 1) % kTabWidth != 0);
}

void ScreenConsole::NextLine() {
  grid_.cursorColumn = 1;
  if (grid_.cursorLine >= LastConsoleLine()) {
    ScrollUp();
  } else {
    ++grid_.cursorLine;
  }
}

void ScreenConsole::ScrollUp() {
  grid_.ScrollUp(LastConsoleLine());
  grid_.cursorLine = LastConsoleLine();
}

void ScreenConsole::Show() {
  display_.Show(grid_);
  grid_.ClearChangeMarks();
}

}  // namespace zelvane::console
