// Runs of the built program on real directories, for the end-to-end tests:
// how a run is started there, what it left in the directory, and the last
// lines it said.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_texts.h"
#include "support/records.h"
#include "support/run_builder.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {

inline constexpr int kRunSeconds = 20;

// The converter run in `directory`, with `args`.
inline RunOptions In(const std::string& directory, std::vector<std::string> args) {
  return ConverterRun().In(directory).With(std::move(args)).Within(kRunSeconds);
}
inline RunOptions In(const TemporaryDirectory& directory, std::vector<std::string> args) {
  return In(directory.path(), std::move(args));
}

// The last `count` lines of the line log.
inline std::vector<std::string> LastLines(const ProcessRun& run, std::size_t count) {
  const std::vector<std::string> lines = LogLinesOf(run.stderrBytes);
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

// A run of `program` on the FileBase `fileBase`, named `name`, alone in a
// scratch directory: how it ended, and every entry it left there.
struct CleanRun {
  ProcessRun run;
  Files files;
};

inline CleanRun RunCleanly(std::string_view fileBase, const std::string& name = kFileBaseName,
                           const std::string& program = ZELVANE_BINARY) {
  TemporaryDirectory directory;
  const RunOptions options =
      RunOf(program).In(directory).With({PlaceFileBase(directory, fileBase, name)}).Within(kRunSeconds);
  CleanRun clean;
  clean.run = RunWithoutTerminal(options);
  clean.files = EntriesOf(directory.path());
  return clean;
}

// The directory files a run without trouble makes of these records.
inline Files CleanConversion(const std::vector<RecordSource>& records) {
  CleanRun clean = RunCleanly(FileBaseOf(records));
  EXPECT_EQ(clean.run.exitStatus, 0) << clean.run.stderrBytes;
  clean.files.erase(kFileBaseName);
  return clean.files;
}

}  // namespace zelvane::testing
