// The frames the terminal display sends, built without a terminal.
#include "console/terminal_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_grid.h"
#include "support/terminal_model.h"

namespace zelvane::console {
namespace {

using testing::TerminalModel;

// A grid from its rows of text (each as wide as the grid) and its cursor.
ScreenGrid Grid(const std::vector<std::string>& rows, int cursorLine = 1, int cursorColumn = 1) {
  ScreenGrid grid(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  for (int line = 1; line <= grid.height; ++line) {
    for (int column = 1; column <= grid.width; ++column) {
      grid.At(line, column) = static_cast<std::uint8_t>(rows[static_cast<std::size_t>(line - 1)][static_cast<std::size_t>(column - 1)]);
    }
  }
  grid.cursorLine = cursorLine;
  grid.cursorColumn = cursorColumn;
  return grid;
}

const std::string kGrey = "\x1b[0;37;40m";
const std::string kClear = "\x1b[2J";

struct FrameCase {
  const char* name;
  std::optional<ScreenGrid> shown;
  ScreenGrid wanted;
  bool bell;
  std::string frame;
};

std::vector<FrameCase> FrameCases() {
  const ScreenGrid blank = Grid({"    ", "    ", "    "});
  return {
      {"first frame of a blank screen: clear in grey on black, then the cursor", std::nullopt, blank, false,
       kGrey + kClear + "\x1b[1;1H"},
      {"first frame sends only the non-blank cells", std::nullopt, Grid({"Hi  ", "    ", "  x "}, 2, 1), false,
       kGrey + kClear + "\x1b[1;1HHi\x1b[3;3Hx\x1b[2;1H"},
      {"nothing changed: nothing is sent", Grid({"Hi  ", "    ", "    "}, 1, 3), Grid({"Hi  ", "    ", "    "}, 1, 3),
       false, ""},
      {"only the cursor moved: no colours, no cells", Grid({"Hi  ", "    ", "    "}, 1, 3),
       Grid({"Hi  ", "    ", "    "}, 2, 1), false, "\x1b[2;1H"},
      {"one changed cell: colours, its position, its glyph, the cursor", Grid({"Hi  ", "    ", "    "}, 1, 3),
       Grid({"Ho  ", "    ", "    "}, 1, 3), false, kGrey + "\x1b[1;2Ho\x1b[1;3H"},
      {"unchanged cells between changes are skipped", blank, Grid({"a  b", "    ", "    "}, 1, 1), false,
       kGrey + "\x1b[1;1Ha\x1b[1;4Hb\x1b[1;1H"},
      {"a run over the right edge is placed again on the next line", blank, Grid({"  ab", "cd  ", "    "}, 2, 3),
       false, kGrey + "\x1b[1;3Hab\x1b[2;1Hcd\x1b[2;3H"},
      {"a cell that turns blank is sent as a blank", Grid({"Hi  ", "    ", "    "}, 1, 3), blank, false,
       kGrey + "\x1b[1;1H  \x1b[1;1H"},
      {"after a glyph beyond ASCII the next cell is placed explicitly", blank,
       Grid({"\xB0\xB1" "ab", "    ", "    "}, 1, 1), false, kGrey + "\x1b[1;1H░\x1b[1;2H▒\x1b[1;3Hab\x1b[1;1H"},
      {"control bytes in cells show as their glyphs", blank, Grid({"\x1b\x07\x0a ", "    ", "    "}, 1, 1), false,
       kGrey + "\x1b[1;1H←\x1b[1;2H•\x1b[1;3H◙\x1b[1;1H"},
      {"a bell alone goes out on its own", blank, blank, true, "\a"},
      {"a bell goes out after the cells and the cursor", blank, Grid({"x   ", "    ", "    "}, 1, 2), true,
       kGrey + "\x1b[1;1Hx\x1b[1;2H\a"},
      {"a screen of another size cannot be trusted", Grid({"Hi ", "   "}), Grid({"Hi  ", "    ", "    "}, 1, 3),
       false, kGrey + kClear + "\x1b[1;1HHi\x1b[1;3H"},
  };
}

TEST(BuildFrame, SendsWhatChangedAndPlacesTheCursor) {
  for (const FrameCase& c : FrameCases()) {
    EXPECT_EQ(BuildFrame(c.shown, c.wanted, c.bell), c.frame) << c.name;
  }
}

// Without colours a frame is the same frame with every colour setting left out.
TEST(BuildFrame, InTheTerminalsColoursSetsNoColour) {
  for (const FrameCase& c : FrameCases()) {
    std::string uncoloured = c.frame;
    for (std::size_t at = uncoloured.find(kGrey); at != std::string::npos; at = uncoloured.find(kGrey)) {
      uncoloured.erase(at, kGrey.size());
    }
    EXPECT_EQ(BuildFrame(c.shown, c.wanted, c.bell, FrameColours::kTerminal), uncoloured) << c.name;
  }
}

TEST(BuildReleaseFrame, RestoresTheTerminalColoursAndNothingElse) {
  EXPECT_EQ(BuildReleaseFrame(false), "\x1b[0m");
  EXPECT_EQ(BuildReleaseFrame(true), "\x1b[0m\a");
}

// Random screens of every byte but 0x00 (which looks like a blank and so
// cannot be told from one on a terminal), each shown after the one before.
TEST(BuildFrame, ReplayedFramesLeaveTheTerminalShowingEachGrid) {
  constexpr int kWidth = 13;
  constexpr int kHeight = 5;
  std::mt19937 random(437);
  std::uniform_int_distribution<int> anyByte(0x01, 0xFF);
  std::uniform_int_distribution<int> changes(0, 20);
  std::uniform_int_distribution<int> anyLine(1, kHeight - 1);  // the bottom line stays blank
  std::uniform_int_distribution<int> anyColumn(1, kWidth);

  TerminalModel terminal(kWidth, kHeight);
  std::optional<ScreenGrid> shown;
  ScreenGrid wanted(kWidth, kHeight);
  for (int frame = 0; frame < 200; ++frame) {
    for (int change = changes(random); change > 0; --change) {
      wanted.At(anyLine(random), anyColumn(random)) = static_cast<std::uint8_t>(anyByte(random));
    }
    wanted.cursorLine = anyLine(random);
    wanted.cursorColumn = anyColumn(random);
    const bool bell = frame % 7 == 0;
    terminal.Replay(BuildFrame(shown, wanted, bell));
    if (HasFatalFailure()) return;
    ASSERT_EQ(terminal.screen(), wanted) << "after frame " << frame;
    shown = wanted;
    ASSERT_EQ(terminal.bells(), frame / 7 + 1);
  }
}

}  // namespace
}  // namespace zelvane::console
