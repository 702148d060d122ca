// A small model of a terminal: enough of one to replay frames and see what
// they leave on the screen, and in the scrollback above it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen_grid.h"

namespace zelvane::testing {

// It fails the test on anything a frame must not do: write past the right
// edge (the terminal would wrap or scroll), write or move relative to a
// cursor whose place nobody knows, write, clear or scroll in other colours
// than grey on black, scroll down, or send a byte it does not know. A line
// feed is a line feed only (the driver of a pseudo terminal adds the
// carriage return, and then the model sees that too).
class TerminalModel {
 public:
  static constexpr char kCancel = '\x18';

  // The terminal starts with text left over from before the program.
  TerminalModel(int width, int height) : screen_(width, height), bottom_(height) {
    Garble();
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
      byteOfGlyph_[std::string(console::Cp437Glyph(static_cast<std::uint8_t>(byte)))] = static_cast<std::uint8_t>(byte);
    }
  }

  void Replay(std::string_view bytes) {
    while (!bytes.empty() && !::testing::Test::HasFatalFailure()) {
      const char first = bytes.front();
      if (bytes.starts_with("\x1b[")) {
        ReplaySequence(bytes);
      } else if (bytes.starts_with("\x1b\x18")) {
        bytes.remove_prefix(1);  // an escape cancelled
      } else if (first == '\x1b') {
        ASSERT_GE(bytes.size(), 2u) << "a cut escape";
        ReplayEscape(bytes[1]);
        bytes.remove_prefix(2);
      } else if (first == '\a' || first == '\r' || first == '\n' || first == kCancel) {
        ReplayControl(first);
        bytes.remove_prefix(1);
      } else {
        ReplayGlyph(bytes);
      }
    }
  }

  // The window takes a new size, as when its user drags it; what it then
  // shows is the terminal's affair, so the model takes it for garbage.
  void Resize(int width, int height) {
    screen_ = console::ScreenGrid(width, height);
    Garble();
    line_ = std::min(line_, height);
    column_ = 0;
    top_ = 1;
    bottom_ = height;
  }

  // Something else writes on the terminal (the shell, while the program
  // is stopped): the screen holds garbage, the cursor is somewhere.
  void Garble() {
    std::fill(screen_.cells.begin(), screen_.cells.end(), std::uint8_t{'?'});
    column_ = 0;
    Track();
  }

  const console::ScreenGrid& screen() const { return screen_; }
  // Another program (a shell after the run) ends `lines` lines on the
  // bottom line of the screen, in colours of its own: whatever the scroll
  // region is, the terminal follows it.
  void LineEndsAtTheBottom(int lines) {
    line_ = screen_.height;
    column_ = 1;
    for (int ended = 0; ended < lines; ++ended) LineFeed(false);
    Track();
  }

  // The lines that left the top of the whole screen, the oldest first.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  int bells() const { return bells_; }
  // The lines a line feed on the bottom one of them scrolls.
  struct ScrollRegion {
    int top;
    int bottom;
    bool operator==(const ScrollRegion&) const = default;
  };
  ScrollRegion scrollRegion() const { return {top_, bottom_}; }

 private:
  void ReplaySequence(std::string_view& bytes) {
    const std::size_t end = bytes.find_first_of("ABCDHJhlmr", 2);
    // A CAN before the sequence's end cancels it, as a signal's give-back
    // sends it after a cut frame.
    if (const std::size_t cancel = bytes.find(kCancel, 2); cancel < end) {
      bytes.remove_prefix(cancel);
      return;
    }
    ASSERT_NE(end, std::string_view::npos) << "unknown control sequence";
    const std::string parameters(bytes.substr(2, end - 2));
    const char final = bytes[end];
    bytes.remove_prefix(end + 1);
    switch (final) {
      case 'm':
        grey_ = parameters == "0;37;40";
        break;
      case 'J':
        ASSERT_EQ(parameters, "2");
        ASSERT_TRUE(grey_) << "cleared in other colours";
        std::fill(screen_.cells.begin(), screen_.cells.end(), console::kBlankCell);
        break;
      case 'H': {
        const std::vector<int> at = Numbers(parameters, 2);
        ASSERT_TRUE(at[0] >= 1 && at[0] <= screen_.height && at[1] >= 1 && at[1] <= screen_.width)
            << "a position off the screen: " << parameters;
        line_ = at[0];
        column_ = at[1];
        break;
      }
      case 'r': {
        const std::vector<int> margins = parameters.empty() ? std::vector<int>{1, screen_.height} : Numbers(parameters, 2);
        ASSERT_TRUE(margins[0] >= 1 && margins[0] < margins[1] && margins[1] <= screen_.height)
            << "a scroll region off the screen: " << parameters;
        top_ = margins[0];
        bottom_ = margins[1];
        line_ = 1;  // both put the cursor home
        column_ = 1;
        break;
      }
      case 'h':
      case 'l':
        ASSERT_EQ(parameters, "?25") << "only the cursor is shown or hidden";
        break;
      default:
        MoveRelative(final, Numbers(parameters, 1)[0]);
    }
    Track();
  }

  void MoveRelative(char direction, int count) {
    if (direction == 'A') line_ = std::max(line_ - count, line_ >= top_ ? top_ : 1);
    if (direction == 'B') line_ = std::min(line_ + count, line_ <= bottom_ ? bottom_ : screen_.height);
    if (direction == 'C' || direction == 'D') {
      ASSERT_NE(column_, 0) << "a move along the line from a place nobody knows";
      column_ = std::clamp(direction == 'C' ? column_ + count : column_ - count, 1, screen_.width);
    }
  }

  void ReplayEscape(char final) {
    if (final == '7') {
      saved_ = {line_, column_, grey_};
    } else if (final == '8') {
      line_ = saved_.line;
      column_ = saved_.column;
      grey_ = saved_.grey;
    } else if (final == 'E') {
      LineFeed();
      column_ = 1;
    } else if (final == 'M') {
      ASSERT_NE(line_, top_) << "a reverse index at the top scrolls the screen down";
      line_ = std::max(line_ - 1, 1);
    } else {
      FAIL() << "unknown escape: ESC " << final;
    }
    Track();
  }

  void ReplayControl(char control) {
    if (control == '\a') ++bells_;
    if (control == '\r') column_ = 1;
    if (control == '\n') LineFeed();
    // CAN alone, where the signal cut no control sequence: nothing.
    Track();
  }

  void LineFeed(bool ownColoursOnly = true) {
    if (line_ != bottom_) {
      line_ = std::min(line_ + 1, screen_.height);
      return;
    }
    if (ownColoursOnly) {
      ASSERT_TRUE(grey_) << "scrolled in other colours";
    }
    if (top_ == 1 && bottom_ == screen_.height) scrollback_.push_back(Text(1));
    for (int line = top_; line < bottom_; ++line) {
      for (int column = 1; column <= screen_.width; ++column) screen_.At(line, column) = screen_.At(line + 1, column);
    }
    for (int column = 1; column <= screen_.width; ++column) screen_.At(bottom_, column) = console::kBlankCell;
  }

  void ReplayGlyph(std::string_view& bytes) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    const auto found = byteOfGlyph_.find(std::string(bytes.substr(0, length)));
    ASSERT_NE(found, byteOfGlyph_.end()) << "a byte that is no glyph: 0x" << std::hex << int{lead};
    ASSERT_TRUE(grey_) << "a glyph in other colours";
    ASSERT_NE(column_, 0) << "a glyph where nobody knows the cursor";
    ASSERT_LE(column_, screen_.width) << "a glyph past the right edge";
    screen_.At(line_, column_) = found->second;
    // Past any glyph but ASCII, and past the last column, the model loses
    // track of the cursor, as a terminal with wide glyphs or a pending wrap
    // would: the frame must place the cursor again.
    const bool tracked = length == 1 && column_ < screen_.width;
    column_ = tracked ? column_ + 1 : 0;
    bytes.remove_prefix(length);
    Track();
  }

  // The parameters of a sequence, `count` of them, 1 where left out.
  static std::vector<int> Numbers(const std::string& parameters, std::size_t count) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (numbers.size() < count) {
      const std::size_t end = std::min(parameters.find(';', start), parameters.size());
      const std::string number = start < parameters.size() ? parameters.substr(start, end - start) : "";
      numbers.push_back(number.empty() ? 1 : std::stoi(number));
      start = end + 1;
    }
    return numbers;
  }

  std::string Text(int line) const {
    const auto cells = screen_.Line(line);
    std::string text(cells.begin(), cells.end());
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  void Track() {
    screen_.cursorLine = line_;
    screen_.cursorColumn = column_;  // 0: nobody knows
  }

  console::ScreenGrid screen_;
  std::map<std::string, std::uint8_t> byteOfGlyph_;
  std::vector<std::string> scrollback_;
  int line_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_ = 0;
  bool grey_ = false;
  int bells_ = 0;
  // What ESC 7 saved for ESC 8: the cursor and the colours.
  struct Saved {
    int line = 1;
    int column = 1;
    bool grey = false;
  } saved_;
};

inline void PrintTo(const TerminalModel::ScrollRegion& region, std::ostream* out) {
  *out << "lines " << region.top << " to " << region.bottom;
}

// The terminal shows `grid` at its top left, cursor included, and nothing
// right of it or below it (a terminal larger than the screen).
inline ::testing::AssertionResult ShowsGrid(const console::ScreenGrid& terminal, const console::ScreenGrid& grid) {
  if (terminal.cursorLine != grid.cursorLine || terminal.cursorColumn != grid.cursorColumn) {
    return ::testing::AssertionFailure() << "the cursor at " << terminal.cursorLine << ";" << terminal.cursorColumn
                                         << ", not " << grid.cursorLine << ";" << grid.cursorColumn;
  }
  for (int line = 1; line <= terminal.height; ++line) {
    for (int column = 1; column <= terminal.width; ++column) {
      const bool inGrid = line <= grid.height && column <= grid.width;
      const std::uint8_t wanted = inGrid ? grid.At(line, column) : console::kBlankCell;
      if (terminal.At(line, column) != wanted) {
        return ::testing::AssertionFailure() << "line " << line << ", column " << column << " shows '"
                                             << terminal.At(line, column) << "', not '" << wanted << "'";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zelvane::testing
