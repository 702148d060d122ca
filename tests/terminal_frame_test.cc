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

using testing::ShowsGrid;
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
// A frame drawn anew first gives back the whole screen to scroll: one cut
// short may have left its scroll region set.
const std::string kWholeScreen = "\x1b[r";

struct FrameCase {
  const char* name;
  std::optional<ScreenGrid> shown;
  ScreenGrid wanted;
  bool bell;
  FrameTerminal terminal;
  std::string frame;
};

// Writes `text` on `line` of the grid from column 1, as the console does.
void Write(ScreenGrid& grid, int line, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) grid.At(line, static_cast<int>(i) + 1) = static_cast<std::uint8_t>(text[i]);
  grid.MarkChanged(line, line);
}

// Moves lines 1 to `lastLine` up by one, a blank line coming in, as the
// console's scroll does.
void ScrollUp(ScreenGrid& grid, int lastLine) {
  for (int line = 1; line < lastLine; ++line) {
    for (int column = 1; column <= grid.width; ++column) grid.At(line, column) = grid.At(line + 1, column);
  }
  for (int column = 1; column <= grid.width; ++column) grid.At(lastLine, column) = kBlankCell;
  grid.RecordScroll(lastLine);
}

// `shown`, with its marks cleared, as the console goes on from it.
ScreenGrid After(const ScreenGrid& shown) {
  ScreenGrid next = shown;
  next.ClearChangeMarks();
  return next;
}

// The screen of the console's progress: line 3 written and ended on a
// screen of four lines, which scrolls the three console lines.
ScreenGrid LineEndedAtTheBottom(const ScreenGrid& shown) {
  ScreenGrid wanted = After(shown);
  Write(wanted, 3, "three");
  ScrollUp(wanted, 3);
  return wanted;
}

ScreenGrid TwoLinesEndedAtTheBottom(const ScreenGrid& shown) {
  ScreenGrid wanted = After(shown);
  Write(wanted, 3, "x");
  ScrollUp(wanted, 3);
  Write(wanted, 3, "y");
  ScrollUp(wanted, 3);
  return wanted;
}

// The one console line of a screen of two scrolled, and written.
ScreenGrid OneLineScrolled(const ScreenGrid& shown) {
  ScreenGrid wanted = After(shown);
  ScrollUp(wanted, 1);
  Write(wanted, 1, "x");
  wanted.cursorColumn = 2;
  return wanted;
}

// A tall screen scrolled clean, and one line written.
ScreenGrid ScrolledClean(const ScreenGrid& shown) {
  ScreenGrid wanted = After(shown);
  for (int scroll = 0; scroll < 40; ++scroll) ScrollUp(wanted, wanted.height - 1);
  Write(wanted, wanted.height - 1, "new");
  wanted.cursorColumn = 4;
  return wanted;
}

const ScreenGrid kBottomShown = Grid({"one     ", "two     ", "        ", "        "}, 3, 1);
ScreenGrid TallShown() {
  std::vector<std::string> rows(29, "old ");
  rows.push_back("    ");
  return Grid(rows, 29, 1);
}
const ScreenGrid kTallShown = TallShown();

std::vector<FrameCase> FrameCases() {
  const ScreenGrid blank = Grid({"    ", "    ", "    "});
  const FrameTerminal inForce{FrameColours::kDisplay, true, true};
  const FrameTerminal taller{FrameColours::kDisplay, false, false};
  return {
      {"first frame of a blank screen: the whole screen to scroll, clear in grey on black, then the cursor", std::nullopt, blank, false, {},
       kWholeScreen + kGrey + kClear + "\x1b[1;1H"},
      {"first frame sends only the non-blank cells, each run placed where it stands", std::nullopt,
       Grid({"Hi  ", "    ", "  x "}, 2, 1), false, {}, kWholeScreen + kGrey + kClear + "\x1b[1;1HHi\x1b[3;3Hx\x1b[2;1H"},
      {"nothing changed: nothing is sent", Grid({"Hi  ", "    ", "    "}, 1, 3), Grid({"Hi  ", "    ", "    "}, 1, 3),
       false, {}, ""},
      {"only the cursor moved: no colours, no cells, the next line by its own control", Grid({"Hi  ", "    ", "    "}, 1, 3),
       Grid({"Hi  ", "    ", "    "}, 2, 1), false, {}, "\x1b" "E"},
      {"one changed cell: colours, a step back to it, its glyph", Grid({"Hi  ", "    ", "    "}, 1, 3),
       Grid({"Ho  ", "    ", "    "}, 1, 3), false, {}, kGrey + "\x1b[Do"},
      {"colours in force are not set again", Grid({"Hi  ", "    ", "    "}, 1, 3), Grid({"Ho  ", "    ", "    "}, 1, 3),
       false, inForce, "\x1b[Do"},
      {"unchanged cells between changes, shorter than a move over them, are written", blank,
       Grid({"a  b", "    ", "    "}, 1, 1), false, {}, kGrey + "a  b\r"},
      {"a run over the right edge goes on at the start of the next line", blank, Grid({"  ab", "cd  ", "    "}, 2, 3),
       false, {}, kGrey + "  ab\x1b" "Ecd"},
      {"a cell that turns blank is sent as a blank", Grid({"Hi  ", "    ", "    "}, 1, 3), blank, false, {},
       kGrey + "\r  \r"},
      {"after a glyph beyond ASCII the next cell is placed from the line's start", blank,
       Grid({"\xB0\xB1" "ab", "    ", "    "}, 1, 1), false, {}, kGrey + "░\r\x1b[C▒\r\x1b[2Cab\r"},
      {"control bytes in cells show as their glyphs", blank, Grid({"\x1b\x07\x0a ", "    ", "    "}, 1, 1), false, {},
       kGrey + "←\r\x1b[C•\r\x1b[2C◙\r"},
      {"a bell alone goes out on its own", blank, blank, true, {}, "\a"},
      {"a bell goes out after the cells and the cursor", blank, Grid({"x   ", "    ", "    "}, 1, 2), true, {},
       kGrey + "x\a"},
      {"a screen of another size cannot be trusted", Grid({"Hi ", "   "}), Grid({"Hi  ", "    ", "    "}, 1, 3), false,
       {}, kWholeScreen + kGrey + kClear + "\x1b[1;1HHi"},
      {"a line ended at the bottom: its text where the cursor is, a line feed on the bottom line, back up",
       kBottomShown, LineEndedAtTheBottom(kBottomShown), false, inForce, "three\x1b" "E\n\x1b" "M"},
      {"a scroll is drawn in the display's colours", kBottomShown, LineEndedAtTheBottom(kBottomShown), false, {},
       kGrey + "three\x1b" "E\n\x1b" "M"},
      {"two scrolls: two line feeds, and the line that came in below", kBottomShown,
       TwoLinesEndedAtTheBottom(kBottomShown), false, inForce, "x\x1b" "E\n\n\x1b" "M\x1b" "My\x1b" "E"},
      {"on a taller terminal the scroll region is the console's lines, and given back", kBottomShown,
       LineEndedAtTheBottom(kBottomShown), false, taller, kGrey + "three\x1b[1;3r\x1b[3;1H\n\x1b[r\x1b[3;1H"},
      {"a scroll region of one line is no region: the line is written anew", Grid({"ab  ", "    "}, 1, 3),
       OneLineScrolled(Grid({"ab  ", "    "}, 1, 3)), false, taller, kGrey + "\rx \x1b[D"},
      {"scrolls that cost more than the screen drawn anew: drawn anew", kTallShown, ScrolledClean(kTallShown), false,
       inForce, kWholeScreen + kGrey + kClear + "\x1b[29;1Hnew"},
  };
}

TEST(BuildFrame, SendsWhatChangedAndPlacesTheCursor) {
  for (const FrameCase& c : FrameCases()) {
    EXPECT_EQ(BuildFrame(c.shown, c.wanted, c.bell, c.terminal), c.frame) << c.name;
  }
}

// Without colours a frame is the same frame with every colour setting left out.
TEST(BuildFrame, InTheTerminalsColoursSetsNoColour) {
  for (const FrameCase& c : FrameCases()) {
    std::string uncoloured = c.frame;
    for (std::size_t at = uncoloured.find(kGrey); at != std::string::npos; at = uncoloured.find(kGrey)) {
      uncoloured.erase(at, kGrey.size());
    }
    FrameTerminal terminal = c.terminal;
    terminal.colours = FrameColours::kTerminal;
    EXPECT_EQ(BuildFrame(c.shown, c.wanted, c.bell, terminal), uncoloured) << c.name;
  }
}

// The whole screen scrolls again (the cursor saved and restored around the
// margins, which move it home), then the terminal's own colours.
TEST(BuildReleaseFrame, RestoresTheScrollRegionAndTheTerminalColoursAndNothingElse) {
  EXPECT_EQ(BuildReleaseFrame(false), "\x1b" "7\x1b[r\x1b" "8\x1b[0m");
  EXPECT_EQ(BuildReleaseFrame(true), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\a");
}

// Random screens of every byte but 0x00 (which looks like a blank and so
// cannot be told from one on a terminal), each shown after the one before,
// with the console's scrolls among the changes and the colours set only
// where they may not be in force; on a terminal as high as the screen and
// on a taller one.
TEST(BuildFrame, ReplayedFramesLeaveTheTerminalShowingEachGrid) {
  constexpr int kWidth = 13;
  constexpr int kHeight = 5;
  for (const int terminalHeight : {kHeight, kHeight + 3}) {
    SCOPED_TRACE(terminalHeight == kHeight ? "as high as the terminal" : "on a taller terminal");
    std::mt19937 random(437);
    std::uniform_int_distribution<int> anyByte(0x01, 0xFF);
    std::uniform_int_distribution<int> changes(0, 20);
    std::uniform_int_distribution<int> oneIn(0, 5);
    std::uniform_int_distribution<int> anyLine(1, kHeight - 1);  // the bottom line stays blank
    std::uniform_int_distribution<int> anyColumn(1, kWidth);

    TerminalModel terminal(kWidth, terminalHeight);
    std::optional<ScreenGrid> shown;
    ScreenGrid wanted(kWidth, kHeight);
    bool coloursInForce = false;
    int bells = 0;
    for (int frame = 0; frame < 300; ++frame) {
      for (int change = changes(random); change > 0; --change) {
        if (oneIn(random) == 0) {
          ScrollUp(wanted, kHeight - 1);
        } else {
          const int line = anyLine(random);
          wanted.At(line, anyColumn(random)) = static_cast<std::uint8_t>(anyByte(random));
          wanted.MarkChanged(line, line);
        }
      }
      wanted.cursorLine = anyLine(random);
      wanted.cursorColumn = anyColumn(random);
      const bool bell = frame % 7 == 0;
      bool coloursSet = false;
      const FrameTerminal settings{FrameColours::kDisplay, coloursInForce, terminalHeight == kHeight};
      terminal.Replay(BuildFrame(shown, wanted, bell, settings, &coloursSet));
      if (HasFatalFailure()) return;
      ASSERT_TRUE(ShowsGrid(terminal.screen(), wanted)) << "after frame " << frame;
      bells += bell ? 1 : 0;
      ASSERT_EQ(terminal.bells(), bells);
      coloursInForce = (coloursInForce || coloursSet) && !bell;
      shown = wanted;
      wanted.ClearChangeMarks();
    }
  }
}

}  // namespace
}  // namespace zelvane::console
