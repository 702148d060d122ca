// A run that scrolls the screen hundreds of times, on a real terminal
// (tmux): the terminal scrolls with the screen, and what its pane shows at
// the end is the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/conversion_runs.h"
#include "support/records.h"
#include "support/requirements.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

constexpr int kIdCodes = 300;

struct SizeCase {
  const char* name;
  int width;
  int height;
};

class ScrollingTest : public ::testing::TestWithParam<SizeCase> {};

// The console lines hold the run's last lines, the cursor below them on
// the last console line; the bottom line is blank.
TEST_P(ScrollingTest, ThePaneShowsTheLastLinesOfTheRun) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const SizeCase& c = GetParam();
  TemporaryDirectory directory;
  std::vector<RecordSource> records;
  for (int r = 0; r < kIdCodes; ++r) records.push_back(Entry(Numbered("I", r)));
  WriteFile(directory / kFileBaseName, FileBaseOf(records));
  const ProcessRun logged = RunWithoutTerminal(In(directory.path(), {kFileBaseName}));
  ASSERT_EQ(logged.exitStatus, 0) << logged.stderrBytes;
  const std::vector<std::string> printed = LogLinesOf(logged.stderrBytes);
  ASSERT_GT(printed.size(), static_cast<std::size_t>(c.height)) << "the run scrolls";

  const TerminalRun run = RunOnTerminal(
      ConverterRun().In(directory).With({kFileBaseName}).Within(kRunSeconds).OnTerminalOf(c.width, c.height));

  std::vector<std::string> expected(printed.end() - (c.height - 2), printed.end());
  expected.resize(static_cast<std::size_t>(c.height), "");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.rows, expected);
  EXPECT_EQ(run.cursorLine, c.height - 1);
  EXPECT_EQ(run.cursorColumn, 1);
}

INSTANTIATE_TEST_SUITE_P(Terminal, ScrollingTest,
                         ::testing::Values(SizeCase{"On80By25", 80, 25}, SizeCase{"On300By100", 300, 100}),
                         CaseName());

}  // namespace
}  // namespace zelvane::testing
