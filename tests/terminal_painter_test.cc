// Whole runs of progress lines on the screen console, every frame replayed
// on a model terminal: after each one it must show what the screen holds
// (the part of it that fits, on a smaller terminal), across resizes, a stop
// and continue, and a bell; and the lines that scroll off its top must be
// in its scrollback.
#include "console/terminal_painter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/print.h"
#include "console/screen_console.h"
#include "console/screen_window.h"
#include "support/case_name.h"
#include "support/program_texts.h"
#include "support/terminal_model.h"

namespace zelvane::console {
namespace {

using testing::ShowsGrid;
using testing::TerminalModel;

// What the signal handler sends at a stop, before the shell writes.
constexpr std::string_view kResetAtStop = "\x18\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h";

// A display whose terminal is the model: it checks the model after every
// frame, and counts what was sent.
class ReplayedDisplay final : public Display {
 public:
  explicit ReplayedDisplay(ScreenSize size)
      : size_(size), terminal_(size), painter_(FrameColours::kDisplay), model_(size.width, size.height) {}

  ScreenSize Size() const override { return size_; }

  void Show(const ScreenGrid& grid) override {
    painter_.Paint(grid, terminal_, bell_, [&](std::string_view frame) {
      model_.Replay(frame);
      bytes_ += frame.size();
      return true;
    });
    bell_ = false;
    ++frames_;
    ScreenGrid view;
    CopyWindow(grid, VisibleWindow(grid, terminal_), &view);
    if (!::testing::Test::HasFatalFailure()) {
      EXPECT_TRUE(ShowsGrid(model_.screen(), view)) << "after frame " << frames_;
    }
    if (::testing::Test::HasFailure()) failed_ = true;
  }

  void Bell() override { bell_ = true; }
  void Release() override {
    model_.Replay(BuildReleaseFrame(bell_));
    painter_.ColoursGivenBack();
  }
  bool Gone() const override { return false; }

  void Resize(ScreenSize terminal) {
    terminal_ = terminal;
    model_.Resize(terminal.width, terminal.height);
    painter_.Forget();
  }
  // Ctrl-Z, the shell writes, fg.
  void StopAndContinue() {
    model_.Replay(kResetAtStop);
    model_.Garble();
    painter_.Forget();
  }

  const TerminalModel& model() const { return model_; }
  std::size_t bytes() const { return bytes_; }
  bool failed() const { return failed_; }

 private:
  ScreenSize size_;
  ScreenSize terminal_;
  TerminalPainter painter_;
  TerminalModel model_;
  bool bell_ = false;
  std::size_t bytes_ = 0;
  int frames_ = 0;
  bool failed_ = false;
};

// Appended piece by piece: `"A" + std::to_string(i)` trips a false
// -Wrestrict of GCC 12 in optimised builds.
std::string IdCodeName(int i) {
  std::string name = "A";
  name += std::to_string(i);
  name += '.';
  return name;
}

// What happens to the terminal before progress line n is printed.
using Event = std::function<void(ReplayedDisplay&)>;

struct RunCase {
  const char* name;
  ScreenSize screen;
  int progressLines;
  std::map<int, Event> before;
  // A bell in the name of this progress line (0: none).
  int bellAt = 0;
};

// The lines of a conversion, as the passes print them, with the case's
// events on the way; gives back the lines printed.
std::vector<std::string> PrintRun(Console& console, const RunCase& c, ReplayedDisplay& display) {
  std::vector<std::string> lines = testing::kBannerLines;
  console.ConsoleClear();
  for (const std::string& line : testing::kBannerLines) PrintLine(console, {line});
  for (std::string_view line : {"Processing FB.DAT", "First Pass...  Building directory name list...", "",
                                "Second Pass...  Building Quorvex directory files..."}) {
    PrintLine(console, {line});
    lines.emplace_back(line);
  }
  for (int n = 1; n <= c.progressLines && !display.failed(); ++n) {
    if (const auto event = c.before.find(n); event != c.before.end()) event->second(display);
    const std::string name = n == c.bellAt ? "BE\aL." : IdCodeName(n);
    PrintLine(console, {"-> Building ", name});
    lines.push_back("-> Building " + name);
  }
  PrintLine(console, {" - Done!"});
  lines.emplace_back(" - Done!");
  console.ConsoleFinish();
  return lines;
}

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class TerminalPainterRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(TerminalPainterRunTest, EveryFrameLeavesTheTerminalShowingTheScreen) {
  const RunCase& c = GetParam();
  ReplayedDisplay display(c.screen);
  ScreenConsole console(display);
  PrintRun(console, c, display);
  EXPECT_FALSE(display.failed());
  EXPECT_EQ(display.model().bells(), c.bellAt > 0 ? 1 : 0);
}

Event ResizeTo(int width, int height) {
  return [=](ReplayedDisplay& display) { display.Resize({width, height}); };
}

const Event kStopAndContinue = [](ReplayedDisplay& display) { display.StopAndContinue(); };

INSTANTIATE_TEST_SUITE_P(
    Runs, TerminalPainterRunTest,
    ::testing::Values(RunCase{"On80By25", {80, 25}, 300, {}},
                      RunCase{"On300By100", {300, 100}, 300, {}},
                      RunCase{"On80By25With5000IdCodes", {80, 25}, 5000, {}},
                      RunCase{"OnATerminalMadeSmaller", {80, 25}, 300, {{50, ResizeTo(60, 15)}}},
                      RunCase{"OnATerminalMadeSmallerBeforeTheScreenIsFull", {80, 25}, 300, {{1, ResizeTo(60, 15)}}},
                      RunCase{"OnATerminalMadeShorter", {80, 25}, 300, {{50, ResizeTo(80, 10)}}},
                      RunCase{"OnATerminalMadeNarrower", {80, 25}, 300, {{50, ResizeTo(12, 25)}}},
                      RunCase{"OnATerminalMadeLarger", {80, 25}, 300, {{50, ResizeTo(100, 30)}}},
                      RunCase{"OnATerminalMadeSmallerThenLargerAgain",
                              {80, 25},
                              300,
                              {{10, ResizeTo(60, 15)}, {100, ResizeTo(80, 25)}}},
                      RunCase{"AcrossAStopAndContinue", {80, 25}, 300, {{100, kStopAndContinue}}},
                      RunCase{"WithABellInAName", {80, 25}, 300, {}, 150},
                      RunCase{"WithABellOnASmallerTerminal", {80, 25}, 300, {{50, ResizeTo(60, 15)}}, 150}),
    testing::CaseName());

// The lines that leave the top of a terminal of the screen's size go into
// its scrollback: above the screen, every line the run printed, in order.
TEST(TerminalPainterTest, TheLinesScrolledOffAreInTheTerminalsScrollback) {
  for (const ScreenSize size : {ScreenSize{80, 25}, ScreenSize{300, 100}}) {
    const RunCase c{"", size, 300, {}};
    ReplayedDisplay display(size);
    ScreenConsole console(display);
    const std::vector<std::string> printed = PrintRun(console, c, display);
    std::vector<std::string> shown = display.model().scrollback();
    for (int line = 1; line < size.height; ++line) {
      const auto cells = display.model().screen().Line(line);
      std::string text(cells.begin(), cells.end());
      text.erase(text.find_last_not_of(' ') + 1);
      shown.push_back(text);
    }
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    EXPECT_EQ(shown, printed) << size.width << " x " << size.height;
  }
}

// Once the screen is full, each progress line costs its text and a few
// bytes (a move to the bottom line, the line feed, a move back), whatever
// the terminal's size; before, every cell that the scroll moved.
TEST(TerminalPainterTest, AProgressLineCostsItsTextAndAFewBytes) {
  constexpr std::size_t kBudget = 8;
  const struct {
    const char* name;
    ScreenSize screen;
    std::map<int, Event> before;
  } cases[] = {{"80 x 25", {80, 25}, {}},
               {"300 x 100", {300, 100}, {}},
               {"smaller than the screen", {80, 25}, {{1, ResizeTo(60, 15)}}}};
  for (const auto& c : cases) {
    std::size_t bytesAt200 = 0;
    std::map<int, Event> before = c.before;
    before[201] = [&](ReplayedDisplay& display) { bytesAt200 = display.bytes(); };
    ReplayedDisplay display(c.screen);
    ScreenConsole console(display);
    PrintRun(console, RunCase{"", c.screen, 300, before}, display);
    const std::size_t bytesAt300 = display.bytes();
    // Lines 201 to 300, each "-> Building A2NN." and its line end; the
    // last frame also holds " - Done!" and the finish.
    const std::size_t text = std::string("-> Building A201.").size();
    EXPECT_LE(bytesAt300 - bytesAt200, 100 * (text + kBudget) + std::string(" - Done!").size() + kBudget) << c.name;
  }
}

}  // namespace
}  // namespace zelvane::console
