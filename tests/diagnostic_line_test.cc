#include "driver/diagnostic_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "support/case_name.h"

namespace zelvane::driver {
namespace {

using failure::Failure;
using failure::FailureLocation;
using failure::OwnRefusal;

struct LineCase {
  const char* name;
  Failure failure;
  std::optional<std::string> line;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class DiagnosticLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(DiagnosticLineTest, SaysWhatFailedAndWhy) { EXPECT_EQ(DiagnosticLineOf(GetParam().failure), GetParam().line); }

// Every refusal the program makes by itself, with its reason; a refusal of
// the system, which carries none yet, gives no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticLineTest,
    ::testing::Values(
        LineCase{"WildcardInName", {64, FailureLocation::kFileBaseOpen, "F*.DAT", OwnRefusal::kWildcardInName},
                 "zelvane: F*.DAT: name holds a wildcard\n"},
        LineCase{"SlashInName", {64, FailureLocation::kDirectoryFileOpen, "../X.", OwnRefusal::kSlashInName},
                 "zelvane: ../X.: name holds a slash\n"},
        LineCase{"ControlByteInName",
                 {64, FailureLocation::kDirectoryFileOpen, "A\x1b[2J\x7f.", OwnRefusal::kControlByteInName},
                 "zelvane: A\\x1B[2J\\x7F.: name holds a control character\n"},
        LineCase{"FileBaseTooLarge", {63, FailureLocation::kRecordNumber, "FB.DAT", OwnRefusal::kFileBaseTooLarge},
                 "zelvane: FB.DAT: FileBase too large (4 GiB or more)\n"},
        LineCase{"FileBaseChanged", {72, FailureLocation::kRecordRead, "FB.DAT", OwnRefusal::kFileBaseChanged},
                 "zelvane: FB.DAT: FileBase changed while it was read\n"},
        LineCase{"DirectoryFileHeld", {70, FailureLocation::kDirectoryFileLock, "MISC.", OwnRefusal::kDirectoryFileHeld},
                 "zelvane: MISC.: held by another run\n"},
        // Memory concerns no file: the reason alone.
        LineCase{"MemoryRanOut", {7, FailureLocation::kMemory, "", OwnRefusal::kMemoryRanOut},
                 "zelvane: out of memory\n"},
        LineCase{"RefusedBySystem", {75, FailureLocation::kFileBaseOpen, "FB.DAT"}, std::nullopt}),
    testing::CaseName());

// Bytes from 0x80 on are a name's own (UTF-8, code page 437) and pass as
// they are; so do blanks, where a name has them.
TEST(DiagnosticLineTest, KeepsEveryByteButControlBytes) {
  EXPECT_EQ(DiagnosticLine(" caf\xc3\xa9\x81 x ", kNoSuchFile), "zelvane:  caf\xc3\xa9\x81 x : no such file\n");
  EXPECT_EQ(DiagnosticLine("a\tb\nc", kNoSuchFile), "zelvane: a\\x09b\\x0Ac: no such file\n");
}

}  // namespace
}  // namespace zelvane::driver
