// Runs of the built program on real directories, for the end-to-end tests:
// how a run is started there, what it left in the directory, and the last
// lines it said.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/program_texts.h"
#include "support/records.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {

inline constexpr char kFileBaseName[] = "FB.DAT";
inline constexpr int kRunSeconds = 20;

// The program run without a terminal in `directory`, with `args`.
inline RunOptions In(const std::string& directory, std::vector<std::string> args) {
  RunOptions options;
  options.args = std::move(args);
  options.workingDirectory = directory;
  options.timeoutSeconds = kRunSeconds;
  return options;
}

// The last `count` lines of the line log.
inline std::vector<std::string> LastLines(const ProcessRun& run, std::size_t count) {
  const std::vector<std::string> lines = LogLinesOf(run.stderrBytes);
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

// The directory files a run without trouble makes of these records.
inline Files CleanConversion(const std::vector<RecordSource>& records) {
  TemporaryDirectory directory;
  WriteFile(directory / kFileBaseName, FileBaseOf(records));
  const ProcessRun run = RunWithoutTerminal(In(directory.path(), {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  Files files = EntriesOf(directory.path());
  files.erase(kFileBaseName);
  return files;
}

}  // namespace zelvane::testing
