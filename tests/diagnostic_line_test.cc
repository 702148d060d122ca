#include "driver/diagnostic_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>

#include "failure/refusal.h"
#include "support/case_name.h"
#include "support/failure_of.h"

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

// Every refusal the program makes by itself, with its reason; a failure
// with neither a reason nor an errno gives no line.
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
        LineCase{"PartlyWritten", {61, FailureLocation::kDirectoryFileWriteLine, "A.", OwnRefusal::kPartlyWritten},
                 "zelvane: A.: only part could be written\n"},
        LineCase{"NotARegularFile", {75, FailureLocation::kFileBaseOpen, "FIFO", OwnRefusal::kNotRegularFile},
                 "zelvane: FIFO: not a regular file\n"},
        LineCase{"SymbolicLink", {75, FailureLocation::kDirectoryFileOpen, "A.", OwnRefusal::kSymbolicLink},
                 "zelvane: A.: is a symbolic link\n"},
        LineCase{"ReadOnlyFile", {75, FailureLocation::kDirectoryFileOpen, "A.", OwnRefusal::kReadOnlyFile},
                 "zelvane: A.: read-only file\n"},
        LineCase{"FileBeingRead", {75, FailureLocation::kDirectoryFileOpen, "A.", OwnRefusal::kFileBeingRead},
                 "zelvane: A.: is the FileBase being read\n"},
        LineCase{"ReplacedWhileOpened",
                 {75, FailureLocation::kDirectoryFileOpen, "A.", OwnRefusal::kReplacedWhileOpened},
                 "zelvane: A.: replaced while it was opened\n"},
        LineCase{"NeitherReasonNorErrno", {64, FailureLocation::kFileBaseOpen, ""}, std::nullopt}),
    testing::CaseName());

struct RefusalCase {
  const char* name;
  platform::Status status;
  std::string line;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusalLineTest : public ::testing::TestWithParam<RefusalCase> {};

// Whatever step raises it, a refused call's failure names what the call
// concerned and says why in the system's words (the program's own reasons
// for the entries it refuses are the table above).
TEST_P(RefusalLineTest, NamesTheFileAndTheReason) {
  const Failure failure = testing::FailureOf([] { failure::RaiseRefusal(GetParam().status, FailureLocation::kRecordRead); });
  EXPECT_EQ(failure.number, failure::FailureForRefusal(GetParam().status));
  EXPECT_EQ(DiagnosticLineOf(failure), GetParam().line);
}

using platform::Operation;
using platform::Status;

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalLineTest,
    ::testing::Values(
        RefusalCase{"Unreadable", Status::Refused(EACCES, Operation::kOpen, "FB.DAT"),
                    "zelvane: FB.DAT: Permission denied\n"},
        RefusalCase{"Directory", Status::Refused(EISDIR, Operation::kOpen, "AREA"), "zelvane: AREA: Is a directory\n"},
        RefusalCase{"MissingDirectory", Status::Refused(ENOENT, Operation::kSearch, "NODIR", true),
                    "zelvane: NODIR: No such file or directory\n"},
        RefusalCase{"DiskFull", Status::Refused(ENOSPC, Operation::kWrite, "A."),
                    "zelvane: A.: No space left on device\n"},
        RefusalCase{"WorkingDirectory", Status::Refused(EROFS, Operation::kLock, "."),
                    "zelvane: .: Read-only file system\n"},
        // As every other run that finds no memory says it.
        RefusalCase{"NoMemory", Status::Refused(ENOMEM, Operation::kOpen, "FB.DAT"),
                    "zelvane: FB.DAT: out of memory\n"},
        // A name from the command line keeps its control bytes from the terminal.
        RefusalCase{"ControlBytesInTheName", Status::Refused(EACCES, Operation::kOpen, "F\x1b[2J"),
                    "zelvane: F\\x1B[2J: Permission denied\n"}),
    testing::CaseName());

// Bytes from 0x80 on are a name's own (UTF-8, code page 437) and pass as
// they are; so do blanks, where a name has them.
TEST(DiagnosticLineTest, KeepsEveryByteButControlBytes) {
  EXPECT_EQ(DiagnosticLine(" caf\xc3\xa9\x81 x ", kNoSuchFile), "zelvane:  caf\xc3\xa9\x81 x : no such file\n");
  EXPECT_EQ(DiagnosticLine("a\tb\nc", kNoSuchFile), "zelvane: a\\x09b\\x0Ac: no such file\n");
}

}  // namespace
}  // namespace zelvane::driver
