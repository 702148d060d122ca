// The built program on a FileBase that another program cuts short, or
// rewrites or lengthens in place, while the conversion reads it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/conversion_runs.h"
#include "support/records.h"

namespace zelvane::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr int kIdCodes = 100;
constexpr int kRecords = 5000;
constexpr std::size_t kRecordBytes = 338;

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

// Another copy synced over the FileBase in place (`dd conv=notrunc`,
// `rsync --inplace`) once the second pass has begun, or records appended
// behind it.
struct InPlaceChange {
  const char* name;
  // The bytes written over the FileBase from its start, given the old ones.
  std::function<std::string(const std::string& old)> newContents;
  int exitStatus;
  Lines lastLines;
};

void PrintTo(const InPlaceChange& c, std::ostream* out) { *out << c.name; }

class InPlaceChangeTest : public ::testing::TestWithParam<InPlaceChange> {};

// Every record of the copy is filed under another IdCode.
std::string OtherAreas(std::size_t records) {
  std::vector<RecordSource> copy;
  for (std::size_t i = 0; i < records; ++i) copy.push_back(Entry(Numbered("D", static_cast<int>(i % 7)), "X.ZIP"));
  return FileBaseOf(copy);
}

TEST_P(InPlaceChangeTest, ARunNeverConvertsRecordsOtherThanThoseItCountedAtTheStart) {
  const InPlaceChange& c = GetParam();
  const std::vector<RecordSource> records = ManyIdCodes();
  const Files clean = CleanConversion(records);
  TemporaryDirectory directory;
  const std::string path = directory / kFileBaseName;
  const std::string fileBase = FileBaseOf(records);
  WriteFile(path, fileBase);

  RunOptions options = In(directory.path(), {kFileBaseName});
  options.onStderr = std::string(kBuilding) + "C0.\n";
  options.whileRunning = [&] {
    const std::string bytes = c.newContents(fileBase);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);  // no O_TRUNC: in place
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())) << std::strerror(errno);
    close(fd);
  };
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, c.lastLines.size()), c.lastLines) << run.stderrBytes;
  Files left = EntriesOf(directory.path());
  left.erase(kFileBaseName);
  if (c.exitStatus == 0) {
    EXPECT_EQ(left, clean);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InPlaceChangeTest,
    ::testing::Values(
        InPlaceChange{"SameLength", [](const std::string& old) { return OtherAreas(old.size() / kRecordBytes); }, 72,
                      {"", "Error 72 at pgm-ctr: 2105", "zelvane: FB.DAT: FileBase changed while it was read"}},
        InPlaceChange{"Longer", [](const std::string& old) { return OtherAreas(old.size() / kRecordBytes + 50); },
                      72, {"", "Error 72 at pgm-ctr: 2105", "zelvane: FB.DAT: FileBase changed while it was read"}},
        InPlaceChange{"RecordsAppended",
                      [](const std::string& old) { return old + FileBaseOf({Entry("C0", "NEW.ZIP"), Entry("E")}); },
                      0, {" - Done!"}}),
    CaseName());

}  // namespace
}  // namespace zelvane::testing
