// The converter keeps its buffers from record to record: a run allocates as
// often for a FileBase of 2,000 records as for one ten times as long, with
// the same IdCodes, on a terminal and without one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/records.h"
#include "support/run_builder.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

constexpr int kIdCodes = 10;

// Descriptions of none to six lines, some with unbroken runs, and sizes
// narrow and too wide for their columns.
std::vector<RecordSource> FileBaseRecords(int count) {
  const std::vector<std::string> descriptions = {
      "",
      "one line",
      "a description that takes two lines once it is wrapped at the blanks",
      std::string(225, 'x'),
      std::string("words ").append(150, 'y').append(" and more words to end it"),
  };
  std::vector<RecordSource> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(RecordSource{Numbered("F", i) + ".ZIP", i % 3 == 0 ? -i : i * 1000, "01/02/93",
                                   Numbered("A", i % kIdCodes),
                                   descriptions[static_cast<std::size_t>(i) % descriptions.size()]});
  }
  return records;
}

struct AllocationCase {
  std::string name;
  bool onTerminal;
};

void PrintTo(const AllocationCase& c, std::ostream* out) { *out << c.name; }

class AllocationTest : public ::testing::TestWithParam<AllocationCase> {};

std::string AllocationsOfARun(int records, bool onTerminal) {
  TemporaryDirectory directory;
  const RunOptions options = RunOf(ZELVANE_COUNT_ALLOCATIONS)
                                 .In(directory)
                                 .With({PlaceFileBase(directory, FileBaseOf(FileBaseRecords(records)))})
                                 .Within(120);
  const std::string out =
      onTerminal ? RunOnTerminal(options).stdoutBytes : RunWithoutTerminal(options).stdoutBytes;
  EXPECT_TRUE(out.starts_with("allocations=")) << out;
  return out;
}

TEST_P(AllocationTest, DoNotGrowWithTheFileBase) {
  EXPECT_EQ(AllocationsOfARun(2'000, GetParam().onTerminal), AllocationsOfARun(20'000, GetParam().onTerminal));
}

INSTANTIATE_TEST_SUITE_P(Runs, AllocationTest,
                         ::testing::Values(AllocationCase{"WithoutATerminal", false},
                                           AllocationCase{"OnATerminal", true}),
                         CaseName());

}  // namespace
}  // namespace zelvane::testing
