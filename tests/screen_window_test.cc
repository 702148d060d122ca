#include "console/screen_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/terminal_frame.h"
#include "support/case_name.h"
#include "support/terminal_model.h"

namespace zelvane::console {
namespace {

struct WindowCase {
  const char* name;
  ScreenSize terminal;
  int cursorLine;
  int cursorColumn;
  ScreenWindow window;
};

class VisibleWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(VisibleWindowTest, HoldsTheCursorAndFitsTheTerminal) {
  const WindowCase& c = GetParam();
  ScreenGrid grid(80, 25);
  grid.cursorLine = c.cursorLine;
  grid.cursorColumn = c.cursorColumn;
  EXPECT_EQ(VisibleWindow(grid, c.terminal), c.window);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, VisibleWindowTest,
    ::testing::Values(WindowCase{"SameSize", {80, 25}, 24, 1, {1, 1, 25, 80}},
                      WindowCase{"Larger", {132, 50}, 24, 1, {1, 1, 25, 80}},
                      // The latest lines stand just above the cursor, at the terminal's bottom.
                      WindowCase{"ShorterCursorBelow", {80, 10}, 24, 1, {15, 1, 10, 80}},
                      WindowCase{"ShorterCursorWithinTheTopLines", {80, 10}, 4, 1, {1, 1, 10, 80}},
                      WindowCase{"ShorterCursorOnTheLastOfThem", {80, 10}, 10, 1, {1, 1, 10, 80}},
                      WindowCase{"NarrowerCursorAtTheLeft", {40, 25}, 24, 1, {1, 1, 25, 40}},
                      WindowCase{"NarrowerCursorFarRight", {40, 25}, 5, 70, {1, 31, 25, 40}},
                      WindowCase{"OneCell", {0, 0}, 7, 9, {7, 9, 1, 1}}),
    testing::CaseName());

TEST(CopyWindowTest, TakesTheWindowsCellsCursorAndChangedLines) {
  ScreenGrid grid(6, 5);
  for (int line = 1; line <= 5; ++line) {
    for (int column = 1; column <= 6; ++column) grid.At(line, column) = static_cast<std::uint8_t>('a' + line * 6 + column);
  }
  grid.cursorLine = 4;
  grid.cursorColumn = 5;
  grid.ClearChangeMarks();
  grid.MarkChanged(1, 3);
  ScreenGrid view;
  CopyWindow(grid, {3, 2, 2, 4}, &view);

  ASSERT_EQ(view.width, 4);
  ASSERT_EQ(view.height, 2);
  for (int line = 1; line <= 2; ++line) {
    for (int column = 1; column <= 4; ++column) EXPECT_EQ(view.At(line, column), grid.At(line + 2, column + 1));
  }
  EXPECT_EQ(view.cursorLine, 2);
  EXPECT_EQ(view.cursorColumn, 4);
  // Of the changed lines 1 to 3 only line 3 is in the window: its line 1.
  EXPECT_EQ(view.firstChangedLine, 1);
  EXPECT_EQ(view.lastChangedLine, 1);
}

// The console scrolls while the window shows lines above its bottom: the
// window's lines move up, and the one that comes in from below the window
// must be sent, though the grid did not change it.
TEST(CopyWindowTest, AScrollBringsTheLineBelowTheWindowIntoIt) {
  ScreenGrid grid(4, 6);  // console lines 1 to 5
  for (int line = 1; line <= 5; ++line) grid.At(line, 1) = static_cast<std::uint8_t>('0' + line);
  grid.cursorLine = 3;
  const ScreenWindow window{2, 1, 2, 4};
  ScreenGrid before;
  CopyWindow(grid, window, &before);
  testing::TerminalModel terminal(4, 2);
  terminal.Replay(BuildFrame(std::nullopt, before, false));

  grid.ClearChangeMarks();
  for (int line = 1; line < 5; ++line) grid.At(line, 1) = grid.At(line + 1, 1);
  grid.At(5, 1) = kBlankCell;
  grid.RecordScroll(5);
  ScreenGrid after = before;
  CopyWindow(grid, window, &after);
  ASSERT_EQ(after.scroll.lines, 1);
  terminal.Replay(BuildFrame(before, after, false));
  EXPECT_EQ(terminal.screen().At(1, 1), '3');
  EXPECT_EQ(terminal.screen().At(2, 1), '4');
  // The window's own scroll, not a redraw: its top line went up into the
  // terminal's scrollback.
  EXPECT_EQ(terminal.scrollback(), std::vector<std::string>{"2"});
}

// A grid of six lines, five of them with text, shown on a terminal of two
// lines with the cursor on line 2; the terminal shows the first window.
class FollowWindowTest : public ::testing::Test {
 protected:
  FollowWindowTest() : grid_(4, 6), model_(4, 2) {
    for (int line = 1; line <= 5; ++line) grid_.At(line, 1) = static_cast<std::uint8_t>('0' + line);
    grid_.cursorLine = 2;
    first_ = VisibleWindow(grid_, kTerminal);
    CopyWindow(grid_, first_, &before_);
    model_.Replay(BuildFrame(std::nullopt, before_, false));
    grid_.ClearChangeMarks();
  }

  // The cursor on `cursorLine`: the window one line further down, and the
  // terminal after the frame that follows it.
  ScreenGrid MoveTheCursorTo(int cursorLine) {
    grid_.cursorLine = cursorLine;
    const ScreenWindow next = VisibleWindow(grid_, kTerminal);
    EXPECT_EQ(next.firstLine, first_.firstLine + 1);
    ScreenGrid after = before_;
    CopyWindow(grid_, next, &after);
    FollowWindow(first_, next, grid_, &after);
    model_.Replay(BuildFrame(before_, after, false));
    return after;
  }

  static constexpr ScreenSize kTerminal{4, 2};
  ScreenGrid grid_;
  ScreenWindow first_;
  ScreenGrid before_;
  testing::TerminalModel model_;
};

// The cursor moves down past the window's bottom over lines that hold
// text: the window follows it, the terminal scrolls with it, and the line
// that comes into view is sent, though the grid did not change it.
TEST_F(FollowWindowTest, AWindowThatMovesDownScrollsTheTerminal) {
  const ScreenGrid after = MoveTheCursorTo(3);  // as by the console's cursor-down byte
  EXPECT_EQ(after.scroll.lines, 1);
  EXPECT_TRUE(testing::ShowsGrid(model_.screen(), after));
}

// The console scrolls and the cursor leaves the window in the same frame:
// the window's lines moved by the scroll and by the window's move at once,
// which no scroll of the terminal tells. It is drawn anew, line against
// line, and nothing goes into the scrollback.
TEST_F(FollowWindowTest, AWindowThatMovesWhileTheGridScrollsIsDrawnAnew) {
  for (int line = 1; line < 5; ++line) grid_.At(line, 1) = grid_.At(line + 1, 1);
  grid_.At(5, 1) = kBlankCell;
  grid_.RecordScroll(5);
  const ScreenGrid after = MoveTheCursorTo(3);
  EXPECT_TRUE(testing::ShowsGrid(model_.screen(), after));
  EXPECT_TRUE(model_.scrollback().empty());
}

}  // namespace
}  // namespace zelvane::console
