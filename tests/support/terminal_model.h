// A small model of a terminal: enough of one to replay frames and see what
// they leave on the screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/screen_grid.h"

namespace zelvane::testing {

// It fails the test on anything a frame must not do: write past the right
// edge (the terminal would wrap or scroll), write in other colours than grey
// on black, or send a byte it does not know.
class TerminalModel {
 public:
  // The terminal starts with text left over from before the program.
  TerminalModel(int width, int height) : screen_(width, height) {
    std::fill(screen_.cells.begin(), screen_.cells.end(), std::uint8_t{'?'});
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
      byteOfGlyph_[std::string(console::Cp437Glyph(static_cast<std::uint8_t>(byte)))] = static_cast<std::uint8_t>(byte);
    }
  }

  void Replay(std::string_view frame) {
    while (!frame.empty() && !::testing::Test::HasFatalFailure()) {
      if (frame.starts_with("\x1b[")) {
        ReplaySequence(frame);
      } else if (frame.front() == '\a') {
        ++bells_;
        frame.remove_prefix(1);
      } else {
        ReplayGlyph(frame);
      }
    }
  }

  const console::ScreenGrid& screen() const { return screen_; }
  int bells() const { return bells_; }

 private:
  void ReplaySequence(std::string_view& frame) {
    const std::size_t end = frame.find_first_of("HJm");
    ASSERT_NE(end, std::string_view::npos) << "unknown control sequence";
    const std::string_view parameters = frame.substr(2, end - 2);
    const char final = frame[end];
    frame.remove_prefix(end + 1);
    if (final == 'm') {
      grey_ = parameters == "0;37;40";
    } else if (final == 'J') {
      ASSERT_EQ(parameters, "2");
      ASSERT_TRUE(grey_) << "cleared in other colours";
      screen_ = console::ScreenGrid(screen_.width, screen_.height);
    } else {
      const std::size_t separator = parameters.find(';');
      ASSERT_NE(separator, std::string_view::npos);
      line_ = std::stoi(std::string(parameters.substr(0, separator)));
      column_ = std::stoi(std::string(parameters.substr(separator + 1)));
      ASSERT_TRUE(line_ >= 1 && line_ <= screen_.height && column_ >= 1 && column_ <= screen_.width);
      screen_.cursorLine = line_;
      screen_.cursorColumn = column_;
    }
  }

  void ReplayGlyph(std::string_view& frame) {
    const auto lead = static_cast<unsigned char>(frame.front());
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    const auto found = byteOfGlyph_.find(std::string(frame.substr(0, length)));
    ASSERT_NE(found, byteOfGlyph_.end()) << "a byte that is no glyph: 0x" << std::hex << int{lead};
    ASSERT_TRUE(grey_) << "a glyph in other colours";
    ASSERT_LE(column_, screen_.width) << "a glyph past the right edge";
    screen_.At(line_, column_) = found->second;
    // Past any glyph but ASCII, and past the last column, the model loses
    // track of the cursor, as a terminal with wide glyphs or a pending wrap
    // would: the frame must place the cursor again.
    const bool tracked = length == 1 && column_ < screen_.width;
    column_ = tracked ? column_ + 1 : screen_.width + 1;
    screen_.cursorColumn = tracked ? column_ : 0;  // 0: nobody knows
    frame.remove_prefix(length);
  }

  console::ScreenGrid screen_;
  std::map<std::string, std::uint8_t> byteOfGlyph_;
  int line_ = 1;
  int column_ = 1;
  bool grey_ = false;
  int bells_ = 0;
};

}  // namespace zelvane::testing
