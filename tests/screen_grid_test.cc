// The grid's record of its scrolls, followed by a frame on a model
// terminal: whatever the order of writes and scrolls in one frame, the
// terminal that scrolls as recorded and gets the lines marked after it
// shows the grid.
#include "console/screen_grid.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/terminal_frame.h"
#include "support/terminal_model.h"

namespace zelvane::console {
namespace {

constexpr int kWidth = 20;
constexpr int kHeight = 5;

// One change of a frame: `text` written on `line`, or with no text, lines
// 1 to `line` scrolled up by one (the cells moved as the console moves them).
struct GridChange {
  int line;
  std::string text;
};

void Apply(ScreenGrid& grid, const GridChange& change) {
  if (!change.text.empty()) {
    for (std::size_t i = 0; i < change.text.size(); ++i) {
      grid.At(change.line, static_cast<int>(i) + 1) = static_cast<std::uint8_t>(change.text[i]);
    }
    grid.MarkChanged(change.line, change.line);
    return;
  }
  for (int line = 1; line < change.line; ++line) {
    for (int column = 1; column <= kWidth; ++column) grid.At(line, column) = grid.At(line + 1, column);
  }
  for (int column = 1; column <= kWidth; ++column) grid.At(change.line, column) = kBlankCell;
  grid.RecordScroll(change.line);
}

struct ScrollCase {
  const char* name;
  std::vector<GridChange> changes;
};

TEST(ScreenGridTest, TheScrollRecordLeadsATerminalToTheGrid) {
  const ScrollCase cases[] = {
      {"a line written, scrolled, and another written", {{4, "ab"}, {4, ""}, {4, "cd"}}},
      {"scrolls of other lines than the earlier ones", {{4, ""}, {2, ""}}},
      {"scrolls of fewer lines, then of more", {{2, ""}, {4, ""}}},
      {"a line below the scrolled ones, changed before the scroll, stays", {{3, "mid"}, {5, "low"}, {4, ""}}},
      {"a line below the scrolled ones, changed after the scroll", {{4, ""}, {5, "low"}, {3, "mid"}}},
  };
  for (const bool fillsTheTerminal : {true, false}) {
    for (const ScrollCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fillsTheTerminal ? "" : ", on a taller terminal"));
      ScreenGrid shown(kWidth, kHeight);
      // Full lines, so that no frame is cheaper drawn anew than scrolled.
      for (int line = 1; line <= kHeight; ++line) Apply(shown, {line, std::string(kWidth, static_cast<char>('0' + line))});
      testing::TerminalModel terminal(kWidth, fillsTheTerminal ? kHeight : kHeight + 2);
      terminal.Replay(BuildFrame(std::nullopt, shown, false));
      ScreenGrid wanted = shown;
      wanted.ClearChangeMarks();
      for (const GridChange& change : c.changes) Apply(wanted, change);
      terminal.Replay(BuildFrame(shown, wanted, false, {FrameColours::kDisplay, false, fillsTheTerminal}));
      EXPECT_TRUE(testing::ShowsGrid(terminal.screen(), wanted));
    }
  }
}

}  // namespace
}  // namespace zelvane::console
