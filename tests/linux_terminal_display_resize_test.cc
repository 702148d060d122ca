// What the terminal display leaves on a terminal whose window changes size
// or shows another part of the screen: the frames are replayed on a model
// terminal, and what it shows is compared with the screen.
#include "console/linux_terminal_display.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_grid.h"
#include "support/case_name.h"
#include "support/child_environment.h"
#include "support/pseudo_terminal.h"
#include "support/terminal_model.h"

namespace zelvane::console {
namespace {

// Written by the test after each frame: a control string the display never
// sends.
constexpr std::string_view kFrameEnd = "\x1b_frame\x1b\\";

// An 80 x 25 screen whose every line tells which it is, the cursor on
// `cursorLine`.
ScreenGrid NumberedLines(int cursorLine) {
  ScreenGrid grid(80, 25);
  for (int line = 1; line <= grid.height; ++line) {
    const std::string text = "line " + std::to_string(line);
    for (std::size_t at = 0; at < text.size(); ++at) grid.At(line, static_cast<int>(at) + 1) = static_cast<std::uint8_t>(text[at]);
  }
  grid.cursorLine = cursorLine;
  return grid;
}

// The same screen with no line marked changed: only the cursor moved.
ScreenGrid CursorMovedTo(int cursorLine) {
  ScreenGrid grid = NumberedLines(cursorLine);
  grid.ClearChangeMarks();
  return grid;
}

// The display opened on an 80 x 25 pseudo terminal in a child: the child
// shows `before`, the terminal's window becomes `window`, then it shows
// each of `after`. What the terminal got for each frame after the resize.
std::vector<std::string> FramesAfterResize(const ScreenGrid& before, winsize window,
                                           const std::vector<ScreenGrid>& after) {
  const std::optional<testing::PseudoTerminal> terminal = testing::OpenPseudoTerminal();
  if (!terminal) return {};
  const winsize screen{25, 80, 0, 0};
  EXPECT_EQ(ioctl(terminal->master, TIOCSWINSZ, &screen), 0);
  const pid_t child = testing::StartOnTerminal(
      *terminal, [](int) {},
      [&](int fd) {
        testing::UseChildEnvironment({"TERM=xterm"});  // whatever the caller's terminal and colours
        std::unique_ptr<Display> display = OpenTerminalDisplay();
        if (!display) _exit(3);
        const auto frameEnd = [fd] {
          if (write(fd, kFrameEnd.data(), kFrameEnd.size()) != static_cast<ssize_t>(kFrameEnd.size())) _exit(4);
        };
        display->Show(before);
        frameEnd();
        ioctl(fd, TIOCSWINSZ, &window);  // the foreground process group gets SIGWINCH
        for (const ScreenGrid& grid : after) {
          display->Show(grid);
          frameEnd();
        }
      });
  if (child <= 0) return {};
  const std::string received = testing::ReadUntilClosed(terminal->master);
  testing::WaitForEnd(child);
  close(terminal->master);
  std::vector<std::string> frames;
  std::string_view rest = received;
  for (std::size_t end; (end = rest.find(kFrameEnd)) != std::string_view::npos; rest.remove_prefix(end + kFrameEnd.size())) {
    frames.emplace_back(rest.substr(0, end));
  }
  EXPECT_EQ(frames.size(), after.size() + 1) << "every frame ended";
  if (!frames.empty()) frames.erase(frames.begin());
  return frames;
}

// What a terminal of this size shows after the frames, having shown
// something else before them (it may keep, move or drop its cells when its
// window changes size).
ScreenGrid ShownAfter(const std::vector<std::string>& frames, int width, int height) {
  testing::TerminalModel model(width, height);
  for (const std::string& frame : frames) model.Replay(frame);
  return model.screen();
}

// The lines `first` to `first + height - 1` of `grid` on a terminal of that
// height, the cursor on `cursorLine` of the terminal.
ScreenGrid Window(const ScreenGrid& grid, int first, int height, int cursorLine) {
  ScreenGrid window(grid.width, height);
  for (int line = 1; line <= height; ++line) {
    for (int column = 1; column <= grid.width; ++column) window.At(line, column) = grid.At(first + line - 1, column);
  }
  window.cursorLine = cursorLine;
  window.cursorColumn = grid.cursorColumn;
  return window;
}

// A window that grows, or shrinks without getting smaller than the screen,
// may have moved or lost what it showed: the next frame draws the whole
// screen, though nothing in it changed.
TEST(TerminalDisplayResizeTest, AWindowAtLeastTheScreensSizeGetsTheWholeScreenAgain) {
  const ScreenGrid screen = NumberedLines(24);
  const std::vector<std::string> frames = FramesAfterResize(screen, winsize{30, 100, 0, 0}, {CursorMovedTo(24)});
  ASSERT_EQ(frames.size(), 1u);
  const ScreenGrid shown = ShownAfter(frames, 100, 30);
  for (int line = 1; line <= screen.height; ++line) {
    for (int column = 1; column <= screen.width; ++column) {
      EXPECT_EQ(shown.At(line, column), screen.At(line, column)) << "line " << line << ", column " << column;
    }
  }
  EXPECT_EQ(shown.cursorLine, 24);
  EXPECT_EQ(shown.cursorColumn, 1);
}

struct WindowMove {
  const char* name;
  int cursorBefore;
  int cursorAfter;
  int firstLineBefore;  // of the screen, at the terminal's top
  int firstLineAfter;
};

class WindowMoveTest : public ::testing::TestWithParam<WindowMove> {};

// On a terminal smaller than the screen, the cursor going to another part
// of the screen moves the window that shows: every line of the terminal
// then shows another line of the screen, though no line changed.
TEST_P(WindowMoveTest, AWindowThatMovesWithNoChangedLineShowsItsNewLines) {
  constexpr int kHeight = 10;
  const WindowMove& move = GetParam();
  const std::vector<std::string> frames = FramesAfterResize(
      NumberedLines(24), winsize{kHeight, 80, 0, 0}, {CursorMovedTo(move.cursorBefore), CursorMovedTo(move.cursorAfter)});
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(ShownAfter({frames[0]}, 80, kHeight),
            Window(NumberedLines(move.cursorBefore), move.firstLineBefore, kHeight,
                   move.cursorBefore - move.firstLineBefore + 1));
  EXPECT_EQ(ShownAfter(frames, 80, kHeight),
            Window(NumberedLines(move.cursorAfter), move.firstLineAfter, kHeight,
                   move.cursorAfter - move.firstLineAfter + 1));
}

INSTANTIATE_TEST_SUITE_P(TerminalDisplayResizeTest, WindowMoveTest,
                         ::testing::Values(WindowMove{"Up", 24, 1, 15, 1}, WindowMove{"Down", 1, 14, 1, 5}),
                         testing::CaseName());

}  // namespace
}  // namespace zelvane::console
