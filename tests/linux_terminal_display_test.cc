// The terminal display on a pseudo terminal of the test's own, for what only
// a terminal shows: the size it reports, the bell, a terminal that goes away.
#include "console/linux_terminal_display.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/print.h"
#include "console/screen_console.h"
#include "console/screen_grid.h"
#include "console/screen_window.h"
#include "support/child_environment.h"
#include "support/child_process.h"
#include "support/pseudo_terminal.h"
#include "support/terminal_model.h"

namespace zelvane::console {
namespace {

struct TerminalOutcome {
  bool opened = false;
  ScreenSize size{0, 0};
  std::string received;  // every byte the terminal was sent
};

// Opens the display in a child process whose controlling terminal is a new
// pseudo terminal of the given window size, lets `use` work on it, and
// gives back what the display reported and what the terminal received.
// With `hangUp`, the terminal goes away (its other end is closed) before
// `use` begins, as when a connection drops under a program run with nohup.
TerminalOutcome OnPseudoTerminal(winsize window, const std::function<void(Display&)>& use, bool hangUp = false) {
  TerminalOutcome outcome;
  const std::optional<testing::PseudoTerminal> pseudoTerminal = testing::OpenPseudoTerminal();
  if (!pseudoTerminal) return outcome;
  const int master = pseudoTerminal->master;
  const std::string& slave = pseudoTerminal->slave;
  EXPECT_EQ(ioctl(master, TIOCSWINSZ, &window), 0);
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  int resume[2];
  EXPECT_EQ(pipe(resume), 0);
  // A new session: the first terminal it opens is its controlling one.
  testing::ChildSetup setup;
  setup.ownSession = true;
  setup.closed = {master, report[0], resume[1]};
  setup.exitNormally = true;  // a coverage build keeps the child's counts
  const pid_t child = testing::StartFunction(
      [&] {
        signal(SIGHUP, SIG_IGN);
        // A terminal that takes control sequences, whatever the caller's is.
        testing::UseChildEnvironment({"TERM=xterm"});
        const int terminal = open(slave.c_str(), O_RDWR);
        if (terminal < 0) return 2;
        std::unique_ptr<Display> display = OpenTerminalDisplay();
        if (!display) return 3;
        const int size[2] = {display->Size().width, display->Size().height};
        if (write(report[1], size, sizeof size) != static_cast<ssize_t>(sizeof size)) return 4;
        char go = 0;
        if (read(resume[0], &go, 1) != 1) return 5;
        use(*display);
        display.reset();
        close(terminal);
        if (write(report[1], "done", 4) != 4) return 6;
        return 0;
      },
      setup);
  close(report[1]);
  close(resume[0]);
  int size[2] = {0, 0};
  outcome.opened = read(report[0], size, sizeof size) == static_cast<ssize_t>(sizeof size);
  outcome.size = ScreenSize{size[0], size[1]};
  if (!outcome.opened) {
    // The child is gone (or never got the display): nobody would read.
    close(master);
    close(resume[1]);
    close(report[0]);
    const int status = testing::WaitForChild(child);
    ADD_FAILURE() << "the child opened no display; it ended with status " << status;
    return outcome;
  }
  if (hangUp) close(master);
  EXPECT_EQ(write(resume[1], "g", 1), 1);
  close(resume[1]);
  if (!hangUp) {
    // Until every descriptor of the terminal is closed, the master reads on.
    char buffer[4096];
    while (true) {
      pollfd ready{master, POLLIN, 0};
      if (poll(&ready, 1, 10000) <= 0) break;
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // EIO: the other end is closed
      outcome.received.append(buffer, static_cast<std::size_t>(got));
    }
    close(master);
  }
  pollfd finished{report[0], POLLIN, 0};
  if (poll(&finished, 1, 10000) <= 0) {
    ADD_FAILURE() << "the display did not finish within 10 s";
    kill(child, SIGKILL);
  }
  close(report[0]);
  const int status = testing::WaitForChild(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
  return outcome;
}

// What the terminal says of its size, and the text mode's 80 x 25 where it
// says nothing (a serial line, a terminal that never set its window).
TEST(TerminalDisplayTest, TakesTheTerminalsSizeAnd80By25WhereItReportsNone) {
  const struct {
    unsigned short columns;
    unsigned short rows;
    int width;
    int height;
  } cases[] = {{0, 0, 80, 25}, {132, 50, 132, 50}, {0, 50, 80, 50}, {100, 0, 100, 25}};
  for (const auto& c : cases) {
    winsize window{};
    window.ws_col = c.columns;
    window.ws_row = c.rows;
    const TerminalOutcome outcome = OnPseudoTerminal(window, [](Display&) {});
    ASSERT_TRUE(outcome.opened) << c.columns << "x" << c.rows;
    EXPECT_EQ(outcome.size.width, c.width) << c.columns << "x" << c.rows;
    EXPECT_EQ(outcome.size.height, c.height) << c.columns << "x" << c.rows;
  }
}

// The bell reaches the terminal once, with the next frame, or at the end
// when no frame follows.
TEST(TerminalDisplayTest, RingsTheTerminalsBellOnce) {
  const winsize window{25, 80, 0, 0};
  const struct {
    const char* name;
    std::function<void(Display&)> use;
    std::size_t bells;
  } cases[] = {
      {"with the next frame",
       [](Display& display) {
         display.Bell();
         ScreenGrid grid(80, 25);
         grid.At(1, 1) = 'x';
         display.Show(grid);
       },
       1},
      {"at the end", [](Display& display) { display.Bell(); }, 1},
      {"not without a bell", [](Display& display) { display.Show(ScreenGrid(80, 25)); }, 0},
  };
  for (const auto& c : cases) {
    const TerminalOutcome outcome = OnPseudoTerminal(window, c.use);
    EXPECT_EQ(static_cast<std::size_t>(std::count(outcome.received.begin(), outcome.received.end(), '\a')), c.bells)
        << c.name;
  }
}

// A terminal that went away takes no more frames; the program goes on and
// ends as usual, and does not wait for it.
TEST(TerminalDisplayTest, GoesOnWhenTheTerminalHasGone) {
  const winsize window{25, 80, 0, 0};
  OnPseudoTerminal(
      window,
      [](Display& display) {
        for (std::uint8_t shown = 'a'; shown <= 'c'; ++shown) {
          ScreenGrid grid(80, 25);
          grid.At(1, 1) = shown;
          display.Bell();
          display.Show(grid);
        }
        display.Release();
      },
      true);
}

constexpr std::string_view kClearScreen = "\x1b[2J";

// The line and column of every cursor move in `frames`.
std::vector<std::pair<int, int>> CursorMoves(const std::string& frames) {
  std::vector<std::pair<int, int>> moves;
  std::size_t at = 0;
  while ((at = frames.find("\x1b[", at)) != std::string::npos) {
    at += 2;
    int line = 0;
    int column = 0;
    int used = 0;
    if (std::sscanf(frames.c_str() + at, "%d;%dH%n", &line, &column, &used) == 2 && used > 0) moves.emplace_back(line, column);
  }
  return moves;
}

// A grid whose cursor stands low on the screen, below some text.
ScreenGrid LowCursorGrid() {
  ScreenGrid grid(80, 25);
  for (int line = 1; line <= 23; ++line) grid.At(line, 1) = 'x';
  grid.cursorLine = 24;
  return grid;
}

// After a stop the shell has written on the terminal: the next frame draws
// the whole screen again, though nothing in it changed.
TEST(TerminalDisplayTest, DrawsTheWholeScreenAgainAfterAContinue) {
  const winsize window{25, 80, 0, 0};
  const struct {
    const char* name;
    bool continued;
    std::size_t clears;
  } cases[] = {{"continued", true, 2}, {"not stopped", false, 1}};
  for (const auto& c : cases) {
    const TerminalOutcome outcome = OnPseudoTerminal(window, [&](Display& display) {
      display.Show(LowCursorGrid());
      if (c.continued) kill(getpid(), SIGCONT);
      display.Show(LowCursorGrid());
    });
    std::size_t clears = 0;
    for (std::size_t at = 0; (at = outcome.received.find(kClearScreen, at)) != std::string::npos; ++at) ++clears;
    EXPECT_EQ(clears, c.clears) << c.name;
  }
}

// Shrunk during the run, the terminal gets the screen drawn anew, and only
// within its new window.
TEST(TerminalDisplayTest, DrawsWithinTheTerminalsNewWindow) {
  const winsize window{25, 80, 0, 0};
  const TerminalOutcome outcome = OnPseudoTerminal(window, [](Display& display) {
    display.Show(LowCursorGrid());
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
    const winsize smaller{10, 40, 0, 0};
    ioctl(terminal, TIOCSWINSZ, &smaller);  // the foreground process group gets SIGWINCH
    close(terminal);
    display.Show(LowCursorGrid());
  });
  const std::size_t redraw = outcome.received.rfind(kClearScreen);
  ASSERT_NE(redraw, std::string::npos);
  ASSERT_NE(redraw, outcome.received.find(kClearScreen)) << "drawn anew after the resize";
  const std::vector<std::pair<int, int>> moves = CursorMoves(outcome.received.substr(redraw));
  ASSERT_FALSE(moves.empty());
  for (const auto& [line, column] : moves) {
    EXPECT_LE(line, 10);
    EXPECT_LE(column, 40);
  }
  // The cursor, on line 24 of the screen, stands on the terminal's last line.
  EXPECT_EQ(moves.back(), std::make_pair(10, 1));
}

// Marks the end of each frame on the terminal, written by the test: a
// control string the display never sends.
constexpr std::string_view kFrameEnd = "\x1b_frame\x1b\\";

// The display sends each frame against what it believes the terminal shows:
// its record of the screen must be the screen after every frame, cursor
// included, or a later frame leaves the terminal wrong. A stale record shows
// once a cell or the cursor goes back to what the record still holds, so the
// screens change among few values (blank or 'x' in a corner, the cursor in
// one of two places), only the written lines marked, as the console marks
// them; after each frame, a terminal that replays what the display sent
// shows the screen.
TEST(TerminalDisplayTest, EachFrameLeavesTheTerminalShowingTheScreen) {
  constexpr int kWidth = 80;
  constexpr int kHeight = 25;
  constexpr int kFrames = 200;
  std::vector<ScreenGrid> screens;
  std::mt19937 random(25);
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int> changedCells(0, 2);
  std::uniform_int_distribution<int> anyLine(1, 3);
  std::uniform_int_distribution<int> anyColumn(1, 3);
  ScreenGrid screen(kWidth, kHeight);
  for (int frame = 0; frame < kFrames; ++frame) {
    screen.ClearChangeMarks();
    // Some frames change nothing, some only move the cursor.
    for (int change = changedCells(random); change > 0; --change) {
      const int line = anyLine(random);
      screen.At(line, anyColumn(random)) = coin(random) == 1 ? std::uint8_t{'x'} : kBlankCell;
      screen.MarkChanged(line, line);
    }
    screen.cursorLine = coin(random) == 1 ? 1 : kHeight;
    screens.push_back(screen);
  }
  const TerminalOutcome outcome = OnPseudoTerminal(winsize{kHeight, kWidth, 0, 0}, [&](Display& display) {
    const int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY);
    for (const ScreenGrid& shown : screens) {
      display.Show(shown);
      if (write(terminal, kFrameEnd.data(), kFrameEnd.size()) != static_cast<ssize_t>(kFrameEnd.size())) _exit(7);
    }
    close(terminal);
  });
  testing::TerminalModel model(kWidth, kHeight);
  std::string_view received = outcome.received;
  for (std::size_t frame = 0; frame < screens.size(); ++frame) {
    const std::size_t end = received.find(kFrameEnd);
    ASSERT_NE(end, std::string_view::npos) << "frame " << frame << " never ended";
    model.Replay(received.substr(0, end));
    if (HasFatalFailure()) return;
    ASSERT_EQ(model.screen(), screens[frame]) << "after frame " << frame;
    received.remove_prefix(end + kFrameEnd.size());
  }
}

// What the test did to the terminal between two frames, marked on it as
// the frame ends are.
constexpr std::string_view kResized = "\x1b_resized\x1b\\";
constexpr std::string_view kContinued = "\x1b_continued\x1b\\";

// Shows every grid on `shown`, then marks the frame's end on the terminal.
class FrameMarkingDisplay final : public Display {
 public:
  FrameMarkingDisplay(Display& shown, int terminal) : shown_(shown), terminal_(terminal) {}
  ScreenSize Size() const override { return shown_.Size(); }
  void Show(const ScreenGrid& grid) override {
    shown_.Show(grid);
    Mark(terminal_, kFrameEnd);
  }
  void Bell() override { shown_.Bell(); }
  void Release() override { shown_.Release(); }
  bool Gone() const override { return shown_.Gone(); }

  static void Mark(int terminal, std::string_view mark) {
    if (write(terminal, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) _exit(7);
  }

 private:
  Display& shown_;
  int terminal_;
};

// Keeps every grid shown.
class RecordingDisplay final : public Display {
 public:
  ScreenSize Size() const override { return {80, 25}; }
  void Show(const ScreenGrid& grid) override { grids.push_back(grid); }
  void Bell() override {}
  void Release() override {}
  bool Gone() const override { return false; }
  std::vector<ScreenGrid> grids;
};

// The lines of a conversion with 300 progress lines, the one before line
// 180 with a bell in its name; `before(n)` is called before line n.
void PrintRun(Console& console, const std::function<void(int)>& before) {
  console.ConsoleClear();
  for (int line = 1; line <= 11; ++line) PrintLine(console, {"banner line " + std::to_string(line)});
  for (int n = 1; n <= 300; ++n) {
    before(n);
    // Appended piece by piece: `"A" + std::to_string(n)` trips a false
    // -Wrestrict of GCC 12 in optimised builds.
    std::string name = "A";
    name += std::to_string(n);
    name += '.';
    PrintLine(console, {"-> Building ", n == 180 ? std::string("BE\aL.") : name});
  }
  PrintLine(console, {" - Done!"});
  console.ConsoleFinish();
}

// A whole run on a real terminal (its driver turns each line feed into CR
// LF): the terminal shrinks before line 60, is continued before line 120
// (as after Ctrl-Z and fg), rings the bell at line 180 and gets its size
// back before line 240. After every frame, a terminal that replays what
// the display sent shows the screen, or the part of it that fits.
TEST(TerminalDisplayTest, EveryFrameOfARunLeavesTheTerminalShowingTheScreen) {
  const std::vector<std::pair<int, winsize>> resizes = {{60, winsize{15, 60, 0, 0}}, {240, winsize{25, 80, 0, 0}}};
  constexpr int kContinuedBefore = 120;
  RecordingDisplay recorder;
  {
    ScreenConsole console(recorder);
    PrintRun(console, [](int) {});
  }
  const TerminalOutcome outcome = OnPseudoTerminal(winsize{25, 80, 0, 0}, [&](Display& display) {
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
    FrameMarkingDisplay marking(display, terminal);
    ScreenConsole console(marking);
    PrintRun(console, [&](int n) {
      for (const auto& [at, size] : resizes) {
        if (n != at) continue;
        ioctl(terminal, TIOCSWINSZ, &size);  // the foreground process group gets SIGWINCH
        FrameMarkingDisplay::Mark(terminal, kResized);
      }
      if (n == kContinuedBefore) {
        kill(getpid(), SIGCONT);
        FrameMarkingDisplay::Mark(terminal, kContinued);
      }
    });
    close(terminal);
  });

  testing::TerminalModel model(80, 25);
  ScreenSize size{80, 25};
  auto nextResize = resizes.begin();
  std::size_t frame = 0;
  std::string_view received = outcome.received;
  while (frame < recorder.grids.size()) {
    const std::size_t end = std::min({received.find(kFrameEnd), received.find(kResized), received.find(kContinued)});
    ASSERT_NE(end, std::string_view::npos) << "frame " << frame << " never ended";
    model.Replay(received.substr(0, end));
    if (HasFatalFailure()) return;
    received.remove_prefix(end);
    if (received.starts_with(kResized)) {
      ASSERT_NE(nextResize, resizes.end());
      size = {nextResize->second.ws_col, nextResize->second.ws_row};
      ++nextResize;
      model.Resize(size.width, size.height);
      received.remove_prefix(kResized.size());
    } else if (received.starts_with(kContinued)) {
      model.Garble();  // the shell wrote on it
      received.remove_prefix(kContinued.size());
    } else {
      ScreenGrid view;
      CopyWindow(recorder.grids[frame], VisibleWindow(recorder.grids[frame], size), &view);
      ASSERT_TRUE(testing::ShowsGrid(model.screen(), view)) << "after frame " << frame;
      received.remove_prefix(kFrameEnd.size());
      ++frame;
    }
  }
  EXPECT_EQ(model.bells(), 1);
}

}  // namespace
}  // namespace zelvane::console
