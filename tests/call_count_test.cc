// The converter's calls are its design: a FileBase of R records with n
// IdCodes is read R x (n + 1) times, record by record in order, one 338-byte
// read each, and every line of a directory file is two writes, the line and
// its CR LF. An extra read, a read-ahead or a buffered writer shows up here.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/run_converter.h"
#include "support/case_name.h"
#include "support/memory_platform.h"
#include "support/program_texts.h"
#include "support/records.h"

namespace zelvane::driver {
namespace {

using testing::Call;
using testing::MemoryPlatform;

constexpr std::size_t kRecordBytes = 338;
constexpr std::size_t kLineEndBytes = 2;
// Every line starts with the 33-column entry head or continuation prefix.
constexpr std::size_t kShortestLine = 33;
using testing::kFileBaseName;

// Descriptions of none, one, three and six lines.
std::string Words(std::size_t length) {
  static const std::vector<std::string> kWords = {"archive", "with", "tools", "for", "the", "sysop", "and", "callers"};
  std::string text;
  for (std::size_t i = 0;; ++i) {
    const std::string& word = kWords[i % kWords.size()];
    if (text.size() + 1 + word.size() > length) return text;
    if (!text.empty()) text += ' ';
    text += word;
  }
}
const std::vector<std::string> kDescriptions = {"", Words(40), Words(120), Words(225)};

struct CallCase {
  std::string name;
  int records;
  int idCodes;
};

void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

// Record i is filed under IdCode i for the first n records, then scattered
// over all n, so each pass meets every IdCode between the others.
std::vector<testing::RecordSource> RecordsOf(const CallCase& c) {
  std::vector<testing::RecordSource> records;
  for (int i = 0; i < c.records; ++i) {
    const int area = i < c.idCodes ? i : (i * 7) % c.idCodes;
    records.push_back(testing::Entry(testing::Numbered("C", area), testing::Numbered("F", i) + ".ZIP",
                                     kDescriptions[static_cast<std::size_t>(i) % kDescriptions.size()]));
  }
  return records;
}

std::vector<std::string> CallsStartingWith(const MemoryPlatform& platform, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& call : platform.calls()) {
    if (call.starts_with(prefix)) found.push_back(call);
  }
  return found;
}

std::size_t LinesWritten(const MemoryPlatform& platform) {
  std::size_t lines = 0;
  for (const std::string& name : platform.FileNames()) {
    if (name == kFileBaseName) continue;
    const std::string& content = platform.Content(name);
    for (std::size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2)) ++lines;
  }
  return lines;
}

class CallCountTest : public ::testing::TestWithParam<CallCase> {};

TEST_P(CallCountTest, ReadsEachRecordOncePerPassAndWritesEachLineAndItsLineEndApart) {
  const CallCase& c = GetParam();
  MemoryPlatform platform;
  platform.SetNoDisplay();
  platform.AddFile(kFileBaseName, testing::FileBaseOf(RecordsOf(c)));
  ASSERT_EQ(testing::RunProgram(platform, kFileBaseName), 0) << platform.lineLog();
  EXPECT_EQ(platform.FileNames().size(), static_cast<std::size_t>(c.idCodes) + 1);

  std::vector<std::string> expectedReads;
  for (int pass = 0; pass <= c.idCodes; ++pass) {
    for (int record = 0; record < c.records; ++record) {
      expectedReads.push_back("Read " + std::to_string(static_cast<std::size_t>(record) * kRecordBytes) + " " +
                              std::to_string(kRecordBytes));
    }
  }
  EXPECT_EQ(platform.CallCount(Call::kRead), c.records * (c.idCodes + 1));
  EXPECT_EQ(CallsStartingWith(platform, "Read "), expectedReads);

  const std::vector<std::string> writes = CallsStartingWith(platform, "Write ");
  ASSERT_EQ(writes.size(), 2 * LinesWritten(platform));
  for (std::size_t i = 0; i < writes.size(); i += 2) {
    EXPECT_GE(std::stoul(writes[i].substr(6)), kShortestLine) << "write " << i + 1 << " is a whole line";
    EXPECT_EQ(std::stoul(writes[i + 1].substr(6)), kLineEndBytes) << "write " << i + 2 << " is its CR LF";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CallCountTest,
                         ::testing::Values(CallCase{"OneRecord", 1, 1}, CallCase{"OneIdCodeForAll", 30, 1},
                                           CallCase{"EachRecordItsOwnIdCode", 6, 6},
                                           CallCase{"ScatteredIdCodes", 45, 4},
                                           CallCase{"TwoHundredIdCodes", 220, 200}),
                         testing::CaseName());

}  // namespace
}  // namespace zelvane::driver
