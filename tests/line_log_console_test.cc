/*
 * Feeds scripted steps to a LineLogConsole and compares the text that arrives at a MemoryConsole
 * behind it. Each case runs its steps, finishes the console and only then reads the log.
 */
#include "console/line_log_console.h"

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

struct LogCase {
  const char* name;
  std::vector<Step> steps;
  std::string log;
};

class LineLogConsoleTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(LineLogConsoleTest, WritesGlyphsAndLineEnds) {
  MemoryConsole device;
  LineLogConsole console(device);
  Apply(console, GetParam().steps);
  // Must come before the log is read: the case ending in "Error 76" has no EndLine of its own, yet
  // expects a final newline.
  console.ConsoleFinish();
  EXPECT_EQ(device.lineLog(), GetParam().log);
}

// Expected glyphs are UTF-8: byte 0x81 comes out as C3 BC, and 0x7F as E2 8C 82. The literals are
// split before "b" because a \x escape would take it as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineLogConsoleTest,
    ::testing::Values(
        LogCase{"LinesAndEmptyLines", {Clear{}, std::string("Banner"), EndLine{}, EndLine{}}, "Banner\n\n"},
        LogCase{"NoWrapping", {std::string(100, 'x'), EndLine{}}, std::string(100, 'x') + "\n"},
        LogCase{"UnfinishedLineGetsItsLineEnd", {EndLine{}, std::string("Error"), std::string(" 76")}, "\nError 76\n"},
        // Control bytes act on nothing: each is shown as its glyph.
        LogCase{"BytesAsGlyphs", {std::string("\x81\x07\x1b[2J"), EndLine{}}, "\xC3\xBC\xE2\x80\xA2\xE2\x86\x90[2J\n"},
        // Among plain ASCII, which goes out as it is, DEL is no exception.
        LogCase{"DeleteAsItsGlyph", {std::string("a\x7F" "b"), EndLine{}}, "a\xE2\x8C\x82" "b\n"}),
    testing::CaseName());

}  // namespace
}  // namespace zelvane::console
