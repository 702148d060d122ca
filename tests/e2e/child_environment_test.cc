// The environment the programs of a test get: none of the caller's display
// settings (a terminal type, a window size, a locale, a wish for no colour)
// reach them, with a terminal or without, so that a suite started from
// cron, `env -i` or an editor's buffer sees what one started from a shell
// does; a run's own settings do.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "support/requirements.h"
#include "support/run_builder.h"
#include "support/terminal_runner.h"

namespace zelvane::testing {
namespace {

// The caller's settings for the length of a test.
class CallersDisplaySettings : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, value] : kSettings) {
      if (const char* old = getenv(name)) saved_.emplace_back(name, old);
      setenv(name, value, 1);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : kSettings) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  static constexpr std::pair<const char*, const char*> kSettings[] = {
      {"TERM", "callers-term"}, {"COLUMNS", "31"},        {"LINES", "7"},          {"NO_COLOR", "callers"},
      {"LC_ALL", "callers"},    {"LC_MESSAGES", "callers"}, {"LANGUAGE", "callers"}, {"LANG", "callers"}};
  std::vector<std::pair<std::string, std::string>> saved_;
};

// What the shell sees of them, one "NAME=value" a line ("NAME=" when unset).
RunOptions ShowSettings() {
  RunOptions options =
      RunOf("/bin/sh").With({"-c",
                             "for v in TERM COLUMNS LINES NO_COLOR LC_ALL LC_MESSAGES LANGUAGE LANG OWN; do "
                             "eval \"printf '%s=%s\\n' $v \\\"\\${$v-}\\\"\"; done"});
  options.environment = {"OWN=run's"};
  return options;
}

TEST_F(CallersDisplaySettings, DoNotReachAProgramWithoutATerminal) {
  const ProcessRun run = RunWithoutTerminal(ShowSettings());
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(run.stdoutBytes,
            "TERM=\nCOLUMNS=\nLINES=\nNO_COLOR=\nLC_ALL=\nLC_MESSAGES=\nLANGUAGE=\nLANG=C.UTF-8\nOWN=run's\n");
}

// On a terminal, TERM is the terminal's own, and the window its size.
TEST_F(CallersDisplaySettings, DoNotReachAProgramOnATerminal) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const TerminalRun run = RunOnTerminal(ShowSettings());
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(run.stdoutBytes.find("TERM=callers-term"), std::string::npos) << run.stdoutBytes;
  EXPECT_NE(run.stdoutBytes.find("\nCOLUMNS=\nLINES=\nNO_COLOR=\nLC_ALL=\nLC_MESSAGES=\nLANGUAGE=\nLANG=C.UTF-8\nOWN=run's\n"),
            std::string::npos)
      << run.stdoutBytes;
}

}  // namespace
}  // namespace zelvane::testing
