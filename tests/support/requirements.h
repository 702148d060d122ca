// What a test needs of the machine beyond the build: a tool on PATH, or
// root. A test that lacks it skips, saying what is missing, rather than
// failing for a reason that has nothing to do with the converter.
//
//   ZELVANE_SKIP_WITHOUT_TOOL("tmux");
//   ZELVANE_SKIP_UNLESS_ROOT("to run the program as another user");
//
// Both belong at the top of a test body (or in SetUp): a skip returns from
// the function it is written in, so written in a helper it would not stop
// the test.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace zelvane::testing {

// Empty when `tool` is an executable file in a directory of PATH (or, with
// a '/' in it, is one itself); otherwise why the test cannot run.
std::string MissingTool(const std::string& tool);

bool RunningAsRoot();

}  // namespace zelvane::testing

#define ZELVANE_SKIP_WITHOUT_TOOL(tool)                                                     \
  if (const std::string zelvane_missing_tool = ::zelvane::testing::MissingTool(tool);      \
      zelvane_missing_tool.empty()) {                                                       \
  } else                                                                                    \
    GTEST_SKIP() << zelvane_missing_tool

#define ZELVANE_SKIP_UNLESS_ROOT(what_for)  \
  if (::zelvane::testing::RunningAsRoot()) { \
  } else                                     \
    GTEST_SKIP() << "needs root " << (what_for) << "; this run is not root"
