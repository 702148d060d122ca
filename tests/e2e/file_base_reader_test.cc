// The built program on a FileBase that another program cuts short while
// the conversion reads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/conversion_runs.h"
#include "support/records.h"

namespace zelvane::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr int kIdCodes = 100;
constexpr int kRecords = 5000;
constexpr char kBuilding[] = "-> Building ";

// Record i is filed under IdCode "C" and i modulo 100: every pass reads
// 5000 records, so the run lasts long after its first "-> Building " line.
std::vector<RecordSource> ManyIdCodes() {
  std::vector<RecordSource> records;
  for (int i = 0; i < kRecords; ++i) {
    records.push_back(Entry(Numbered("C", i % kIdCodes), Numbered("F", i) + ".ZIP", "a file"));
  }
  return records;
}

TEST(ShrinkingFileBaseTest, ACutDuringTheSecondPassEndsWith72AtTheRecordRead) {
  const std::vector<RecordSource> records = ManyIdCodes();
  const Files clean = CleanConversion(records);
  TemporaryDirectory directory;
  const std::string fileBase = FileBaseOf(records);
  WriteFile(directory / kFileBaseName, fileBase);

  RunOptions options = In(directory.path(), {kFileBaseName});
  options.onStderr = std::string(kBuilding) + "C0.\n";
  options.whileRunning = [&] {
    EXPECT_EQ(truncate((directory / kFileBaseName).c_str(), static_cast<off_t>(fileBase.size() / 2)), 0)
        << std::strerror(errno);
  };
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, 72) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 3),
            (Lines{"", "Error 72 at pgm-ctr: 2104", "zelvane: FB.DAT: FileBase changed while it was read"}))
      << run.stderrBytes;

  // The files built before the cut are complete, the one it met a prefix
  // of itself, and no later one was begun.
  Lines built;
  for (const std::string& line : LogLinesOf(run.stderrBytes)) {
    if (line.starts_with(kBuilding)) built.push_back(line.substr(sizeof kBuilding - 1));
  }
  ASSERT_FALSE(built.empty());
  ASSERT_LT(built.size(), static_cast<std::size_t>(kIdCodes)) << "the run never met the cut";
  Files left = EntriesOf(directory.path());
  left.erase(kFileBaseName);
  for (std::size_t i = 0; i + 1 < built.size(); ++i) EXPECT_EQ(left[built[i]], clean.at(built[i])) << built[i];
  EXPECT_TRUE(clean.at(built.back()).starts_with(left[built.back()])) << built.back();
  EXPECT_EQ(left.size(), built.size());
}

}  // namespace
}  // namespace zelvane::testing
