#include "console/screen_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/console_steps.h"
#include "support/memory_console.h"

namespace zelvane::console {
namespace {

using testing::Apply;
using testing::Clear;
using testing::EndLine;
using testing::MemoryConsole;
using testing::Step;

struct ScreenCase {
  const char* name;
  int width;
  int height;
  std::vector<Step> steps;
  std::vector<std::string> lines;  // the top lines of the screen; the rest blank
  int cursorLine;
  int cursorColumn;
};

class ScreenConsoleTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenConsoleTest, FollowsTheWriteRules) {
  const ScreenCase& c = GetParam();
  MemoryConsole device;
  device.SetScreenSize(c.width, c.height);
  auto display = device.OpenDisplay();
  ScreenConsole console(*display);
  console.ConsoleClear();
  Apply(console, c.steps);
  console.ConsoleFlush();

  std::vector<std::string> expected = c.lines;
  expected.resize(static_cast<std::size_t>(c.height));
  EXPECT_EQ(device.ScreenLines(), expected);
  EXPECT_EQ(device.display().shown.cursorLine, c.cursorLine);
  EXPECT_EQ(device.display().shown.cursorColumn, c.cursorColumn);
}

// A display that checks, at every grid shown, that each line that differs
// from the grid shown before lies within the lines marked as changed: the
// terminal compares only those. Where the grid scrolled, the same for the
// grid shown before scrolled as recorded and the lines marked after it: a
// terminal that scrolls as well sends only those.
class MarkCheckingDisplay : public Display {
 public:
  MarkCheckingDisplay(int width, int height) : size_{width, height} {}
  ScreenSize Size() const override { return size_; }
  void Show(const ScreenGrid& grid) override {
    // The bottom line is never written: a scroll that took it in would
    // scroll a terminal's line below the console's for nothing.
    if (grid.scroll.lines > 0) {
      EXPECT_EQ(grid.scroll.lastLine, grid.height - 1) << "show " << shows_;
    }
    if (shown_.height > 0) {
      ExpectMarked(grid, shown_, grid.firstChangedLine, grid.lastChangedLine, "");
      ExpectMarked(grid, Scrolled(shown_, grid.scroll), grid.scroll.firstChangedLine, grid.scroll.lastChangedLine,
                   " after the scroll");
    }
    shown_ = grid;
    ++shows_;
  }
  void Bell() override {}
  void Release() override {}
  bool Gone() const override { return false; }

 private:
  static ScreenGrid Scrolled(const ScreenGrid& grid, const GridScroll& scroll) {
    ScreenGrid scrolled = grid;
    for (int line = 1; line <= scroll.lastLine; ++line) {
      const int from = line + scroll.lines;
      for (int column = 1; column <= grid.width; ++column) {
        scrolled.At(line, column) = from <= scroll.lastLine ? grid.At(from, column) : kBlankCell;
      }
    }
    return scrolled;
  }

  void ExpectMarked(const ScreenGrid& grid, const ScreenGrid& before, int first, int last, const char* when) const {
    for (int line = 1; line <= grid.height; ++line) {
      if (line >= first && line <= last) continue;
      for (int column = 1; column <= grid.width; ++column) {
        EXPECT_EQ(grid.At(line, column), before.At(line, column))
            << "line " << line << " changed" << when << ", not marked (show " << shows_ << ")";
      }
    }
  }

  ScreenSize size_;
  ScreenGrid shown_;
  int shows_ = 0;
};

TEST_P(ScreenConsoleTest, MarksEveryLineItChanges) {
  const ScreenCase& c = GetParam();
  MarkCheckingDisplay display(c.width, c.height);
  ScreenConsole console(display);
  console.ConsoleClear();
  Apply(console, c.steps);
  // Once more over the screen written, so that clearing and scrolling
  // change lines that hold something, and then a clear of it all.
  Apply(console, c.steps);
  console.ConsoleClear();
}

std::string Letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenConsoleTest,
    ::testing::Values(
        ScreenCase{"TextAndLineEnd", 80, 25, {std::string("Hello"), EndLine{}, std::string("World")},
                   {"Hello", "World"}, 2, 6},
        // A text that does not fit the rest of the line but fits a line starts on the next.
        ScreenCase{"WrapsBeforeATextThatDoesNotFit", 10, 5, {std::string("abcdef"), std::string("ghijk")},
                   {"abcdef", "ghijk"}, 2, 6},
        ScreenCase{"ATextThatJustFitsStaysOnItsLine", 10, 5, {std::string("abcdef"), std::string("ghij")},
                   {"abcdefghij"}, 2, 1},
        // A text longer than a line starts where the cursor is and runs on.
        ScreenCase{"LongerThanALineIsNotMoved", 10, 5, {std::string("ab"), Letters(12)},
                   {"ababcdefgh", "ijkl"}, 2, 5},
        // A text that ends in the last column, then a line end: an empty line.
        ScreenCase{"FullLineThenLineEndLeavesAnEmptyLine", 80, 25, {Letters(80), EndLine{}, std::string("x")},
                   {Letters(80), "", "x"}, 3, 2},
        ScreenCase{"ProcessingAndASeventyCharacterName", 80, 25, {std::string("Processing "), Letters(70), EndLine{}},
                   {"Processing", Letters(70)}, 3, 1},
        ScreenCase{"ProcessingAndASixtyNineCharacterName", 80, 25,
                   {std::string("Processing "), Letters(69), EndLine{}},
                   {"Processing " + Letters(69), ""}, 3, 1},
        ScreenCase{"TabStops", 80, 25, {std::string("\tA\tB"), EndLine{}, std::string("1234567\tC\t\tD")},
                   {"        A       B", "1234567 C               D"}, 2, 26},
        ScreenCase{"TabAtTheLastColumnEndsTheLine", 10, 5, {std::string("123456789\tX")}, {"123456789", "X"}, 2, 2},
        ScreenCase{"LineFeedAndCarriageReturnEndTheLine", 80, 25, {std::string("a\nb\rc")}, {"a", "b", "c"}, 3, 2},
        ScreenCase{"VerticalTabGoesHome", 80, 25, {std::string("abc"), EndLine{}, std::string("d\x0bX")},
                   {"Xbc", "d"}, 1, 2},
        ScreenCase{"FormFeedClears", 80, 25, {std::string("abc"), EndLine{}, std::string("d\x0cX")}, {"X"}, 1, 2},
        ScreenCase{"CursorMoves", 80, 25, {std::string("abc\x1d\x1dX\x1f" "Y\x1e\x1cZ")}, {"aXc Z", "  Y"}, 1, 6},
        ScreenCase{"CursorMovesStopAtTheEdges", 3, 3, {std::string("\x1d\x1e" "a\x1f\x1f\x1f" "b\x1c\x1c\x1c")},
                   {"a", " b"}, 2, 3},
        ScreenCase{"OtherControlBytesAreShown", 80, 25, {std::string("\x01\x1b\x7f")}, {"\x01\x1b\x7f"}, 1, 4},
        // Only the lines above the bottom one scroll; the top one is lost.
        ScreenCase{"ScrollsTheConsoleLines", 10, 4,
                   {std::string("1"), EndLine{}, std::string("2"), EndLine{}, std::string("3"), EndLine{},
                    std::string("4")},
                   {"2", "3", "4", ""}, 3, 2},
        ScreenCase{"WritingTheLastColumnOfTheLastConsoleLineScrolls", 4, 3,
                   {std::string("ab"), EndLine{}, std::string("cdef")}, {"cdef", "", ""}, 2, 1}),
    testing::CaseName());

struct FinishCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> lines;  // the screen at the end; the rest blank
  int cursorLine;                  // where the finish leaves it, column 1
};

class ScreenConsoleFinishTest : public ::testing::TestWithParam<FinishCase> {};

// The shell's prompt comes where the cursor stands: at the start of a line
// below every text, never behind the last one; no cell changes.
TEST_P(ScreenConsoleFinishTest, PutsTheCursorAtTheStartOfALineBelowTheText) {
  const FinishCase& c = GetParam();
  MemoryConsole device;
  device.SetScreenSize(20, 6);
  auto display = device.OpenDisplay();
  ScreenConsole console(*display);
  console.ConsoleClear();
  Apply(console, c.steps);
  console.ConsoleFinish();

  std::vector<std::string> expected = c.lines;
  expected.resize(6);
  EXPECT_EQ(device.ScreenLines(), expected);
  EXPECT_EQ(device.display().shown.cursorLine, c.cursorLine);
  EXPECT_EQ(device.display().shown.cursorColumn, 1);
  EXPECT_TRUE(device.display().released);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenConsoleFinishTest,
    ::testing::Values(
        FinishCase{"AfterALineEndTheCursorStays", {std::string("Done"), EndLine{}}, {"Done"}, 2},
        FinishCase{"BehindATextItGoesToTheNextLine", {std::string("a"), EndLine{}, EndLine{}, std::string("Error 7")},
                   {"a", "", "Error 7"}, 4},
        // The last console line: the bottom line, which the console never writes, takes the prompt.
        FinishCase{"BehindTheLastConsoleLineItGoesToTheBottomLine",
                   {std::string("1"), EndLine{}, std::string("2"), EndLine{}, std::string("3"), EndLine{},
                    std::string("4"), EndLine{}, std::string("5")},
                   {"1", "2", "3", "4", "5"}, 6},
        FinishCase{"AboveTheLastTextItGoesBelowIt", {std::string("a"), EndLine{}, std::string("b\x0b")},
                   {"a", "b"}, 3},
        FinishCase{"OnABlankScreenItStaysHome", {}, {}, 1}),
    testing::CaseName());

TEST(ScreenConsoleTest, BellRingsAndShowsNothing) {
  MemoryConsole device;
  auto display = device.OpenDisplay();
  ScreenConsole console(*display);
  console.ConsoleClear();
  console.ConsoleWrite("a\x07" "b");
  EXPECT_EQ(device.display().bells, 1);
  EXPECT_EQ(device.ScreenLines()[0], "ab");
}

TEST(ScreenConsoleTest, ClearBlanksTheBottomLineTooAndFinishReleasesTheDisplay) {
  MemoryConsole device;
  device.SetScreenSize(5, 3);
  auto display = device.OpenDisplay();
  ScreenConsole console(*display);
  console.ConsoleWrite("\x1f\x1f\x1f" "abcdefghijklmn");  // the cursor never reaches line 3
  console.ConsoleClear();
  EXPECT_EQ(device.ScreenLines(), (std::vector<std::string>{"", "", ""}));
  console.ConsoleFinish();
  EXPECT_TRUE(device.display().released);
}

// A line goes to the display once, at its end, however many texts make it;
// a bell goes at once, with the text that rang it; a text not yet ended
// goes at a flush or at the finish.
TEST(ScreenConsoleTest, ShowsALineOnceAtItsEnd) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    int frames;
    std::string shownAtTheFinish;  // the top line
  } cases[] = {
      {"a progress line in two texts", {std::string("-> Building "), std::string("A."), EndLine{}}, 1,
       "-> Building A."},
      {"an empty line", {EndLine{}}, 1, ""},
      {"a text that rings the bell, then the rest of its line", {std::string("B\aE"), std::string("L."), EndLine{}}, 2,
       "BEL."},
      {"a text not yet ended", {std::string("Error"), std::string(" 75")}, 0, "Error 75"},
  };
  for (const auto& c : cases) {
    MemoryConsole device;
    auto display = device.OpenDisplay();
    ScreenConsole console(*display);
    console.ConsoleClear();
    const int afterClear = device.display().frames;
    Apply(console, c.steps);
    EXPECT_EQ(device.display().frames - afterClear, c.frames) << c.name;
    console.ConsoleFinish();
    EXPECT_EQ(device.ScreenLines().front(), c.shownAtTheFinish) << c.name;
  }
}

}  // namespace
}  // namespace zelvane::console
