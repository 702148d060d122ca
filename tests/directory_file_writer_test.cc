/*
 * Runs a DirectoryFileWriter against a file system held in memory and checks the files, calls and
 * failures that result. The writer talks to a fault-injecting platform, which stands in front of
 * the memory platform; tests plant faults in the first and read contents, open files and the call
 * log from the second. A file goes through Create, WriteEntry and Close in that order, and one
 * writer serves several files in turn. Which files it has already written carries over from one to
 * the next, so tests about gathering entries must keep to the same writer. Tables of cases cover
 * refused names and a failure at each step.
 */
#include "dirfile/directory_file_writer.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

#include <cerrno>
#include <functional>
#include <string>

#include "failure/failure.h"
#include "support/failure_of.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"

namespace zelvane::dirfile {
namespace {

using failure::Failure;
using testing::FailureOf;
using testing::SystemRefusal;
using failure::FailureLocation;
using failure::OwnRefusal;
using testing::Refusal;
using testing::Call;
using Lines = std::vector<std::string_view>;

class DirectoryFileWriterTest : public ::testing::Test {
 protected:
  // Takes one file through its whole life. A failure raised in Create or WriteEntry leaves before
  // Close is reached.
  void WriteFile(const std::string& name, const Lines& lines) {
    writer.Create(name);
    writer.WriteEntry(lines);
    writer.Close();
  }

  // The order of these three members matters: platform refers to memory and writer to platform, so
  // each must be built after the one it uses, and is destroyed before it.
  testing::MemoryPlatform memory;
  testing::FaultInjectingPlatform platform{memory};
  DirectoryFileWriter writer{platform};
};

// The second file goes through the same writer, which shows that Close leaves it ready for another
// Create.
TEST_F(DirectoryFileWriterTest, EndsEveryLineWithCrLfAndNothingElse) {
  WriteFile("UTIL.", {"first", "second"});
  writer.Create("UTIL2.");
  writer.WriteEntry(Lines{"head only"});
  writer.Close();
  EXPECT_EQ(memory.Content("UTIL."), "first\r\nsecond\r\n");
  EXPECT_EQ(memory.Content("UTIL2."), "head only\r\n");
  EXPECT_EQ(memory.OpenFileCount(), 0u);
}

TEST_F(DirectoryFileWriterTest, HandsEveryLineAndLineEndToTheFileSystemAtOnce) {
  writer.Create("A.");
  writer.WriteEntry(Lines{"one", "two"});
  EXPECT_EQ(memory.Content("A."), "one\r\ntwo\r\n");  // before the close
  // A line and its line end are separate writes, so two lines make 2 x 2 = 4. The tests that fail
  // the nth write rely on this count.
  EXPECT_EQ(memory.CallCount(Call::kWrite), 4);
}

TEST_F(DirectoryFileWriterTest, NamesTheFileInCapitalsAToZOnly) {
  WriteFile("misc\x84.", {"x"});
  // Both ends of a-z fold; the bytes beside them stay.
  WriteFile("az`{@[.", {"x"});
  // The bytes just outside the control bytes are allowed: blank, tilde,
  // and the code page 437 letters from 0x80 up.
  WriteFile(" ~\x80\xff.", {"x"});
  // The names are expected in byte order, not in the order of writing: blank (0x20), then A
  // (0x41), then M (0x4D).
  EXPECT_EQ(memory.FileNames(), (std::vector<std::string>{" ~\x80\xff.", "AZ`{@[.", "MISC\x84."}));
}

// The old file is longer than the new text, so overwriting without a cut would leave its tail
// behind. No exclusive create may happen: the existing file is reused, not replaced by another.
TEST_F(DirectoryFileWriterTest, EmptiesAnOldFileOfThatName) {
  memory.AddFile("UTIL.", "old contents that are longer\r\n");
  WriteFile("UTIL.", {"new"});
  EXPECT_EQ(memory.Content("UTIL."), "new\r\n");
  EXPECT_EQ(memory.CallCount(Call::kCreateExclusive), 0);
}

// The name is folded before the file system sees it, so a. is written as A. and the existing
// lower-case file is never opened.
TEST_F(DirectoryFileWriterTest, LeavesAFileOfAnotherLetterCaseAlone) {
  memory.AddFile("a.", "someone else's");
  WriteFile("a.", {"new"});
  EXPECT_EQ(memory.Content("a."), "someone else's");
  EXPECT_EQ(memory.Content("A."), "new\r\n");
}

// All three names fold to AB. The first use empties what the earlier run left; the later two must
// append, although the file was closed in between.
TEST_F(DirectoryFileWriterTest, IdCodesThatDifferOnlyInCaseGatherInOneFile) {
  memory.AddFile("AB.", "from an earlier run\r\n");
  WriteFile("ab.", {"first"});
  WriteFile("Ab.", {"second"});
  WriteFile("AB.", {"third"});
  EXPECT_EQ(memory.Content("AB."), "first\r\nsecond\r\nthird\r\n");
}

// Another name of a file written earlier in the run (a hard link here; a
// file system that folds names does the same) reaches that file: it
// gathers the entries of both names instead of being emptied again.
struct SecondNameCase {
  const char* name;
  bool fileWasThereBefore;  // emptied, rather than created, by the first name
};

class SecondNameTest : public DirectoryFileWriterTest, public ::testing::WithParamInterface<SecondNameCase> {};

TEST_P(SecondNameTest, AnotherNameOfAFileWrittenInThisRunAppendsToIt) {
  if (GetParam().fileWasThereBefore) {
    memory.AddFile("A000.", "from an earlier run\r\n");
    memory.AddHardLink("A001.", "A000.");
  }
  WriteFile("A000.", {"first"});
  // A link needs an existing file, so in this case it can be made only after the first write has
  // created A000. The writer has not met the name A001. before, so remembering names alone would
  // make it empty the file.
  if (!GetParam().fileWasThereBefore) memory.AddHardLink("A001.", "A000.");
  WriteFile("A001.", {"second"});
  EXPECT_EQ(memory.Content("A000."), "first\r\nsecond\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondNameTest,
                         ::testing::Values(SecondNameCase{"OldFile", true}, SecondNameCase{"CreatedFile", false}),
                         testing::CaseName());

// The lock comes before anything in the file changes, and a file that
// another run holds is left as it was, closed without a cut.
TEST_F(DirectoryFileWriterTest, LocksEachFileBeforeEmptyingItAndLeavesOneHeldElsewhereAlone) {
  // Expected for the old file are two cuts, the first to empty it and the second before the close.
  // The new file has nothing to empty and gets just the one before the close.
  memory.AddFile("OLD.", "from an earlier run\r\n");
  WriteFile("OLD.", {"new"});
  WriteFile("NEW.", {"new"});
  std::vector<std::string> steps;
  for (const std::string& call : memory.calls()) {
    // Writes are left out and the file name after the first blank is cut off, which leaves the
    // bare order of the other calls.
    if (!call.starts_with("Write")) steps.push_back(call.substr(0, call.find(' ')));
  }
  // A new file: the look finds nothing, the look at "." that it is there
  // to hold the file, then the create.
  EXPECT_EQ(steps, (std::vector<std::string>{"Look", "OpenForWriting", "Lock", "Identify", "MoveToStart", "Cut",
                                             "Cut", "Close", "Look", "Look", "CreateExclusive", "Lock", "Identify", "Cut",
                                             "Close"}));

  memory.AddFile("HELD.", "another run's\r\n");
  memory.LockElsewhere("HELD.");
  {
    // This writer has a scope of its own so that it is destroyed before the open files are counted
    // below.
    DirectoryFileWriter failing(platform);
    EXPECT_EQ(FailureOf([&] { failing.Create("held."); }),
              (Failure{70, FailureLocation::kDirectoryFileLock, "HELD.", OwnRefusal::kDirectoryFileHeld}));
  }
  EXPECT_EQ(memory.Content("HELD."), "another run's\r\n");
  EXPECT_EQ(memory.OpenFileCount(), 0u);
}

// The name as handed to Create, and the failure expected from it, which carries the name in
// capitals: a*. is reported as A*.
struct CreateFailureCase {
  const char* name;
  std::string fileName;
  Failure failure;
};

class DirectoryFileCreateTest : public DirectoryFileWriterTest,
                                public ::testing::WithParamInterface<CreateFailureCase> {};

// Both entries exist in every case, so the last two checks also prove that a refused name neither
// changes the read-only file nor leaves a new one. DIR. is missing from the expected list because
// it is a directory.
TEST_P(DirectoryFileCreateTest, RefusesNamesAndFilesItMayNotWrite) {
  memory.AddFile("RO.", "kept", true);
  memory.AddDirectory("DIR.");
  EXPECT_EQ(FailureOf([&] { writer.Create(GetParam().fileName); }), GetParam().failure);
  EXPECT_EQ(memory.Content("RO."), "kept");
  EXPECT_EQ(memory.FileNames(), std::vector<std::string>{"RO."});
}

// Names the program rejects by their bytes give 64; entries that exist but may not be written give
// 75. The control byte cases take both ends of the range, 0x01 and 0x1F, and 0x7F, which stands
// apart from it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryFileCreateTest,
    ::testing::Values(CreateFailureCase{"Star", "a*.",
                                        {64, FailureLocation::kDirectoryFileOpen, "A*.", OwnRefusal::kWildcardInName}},
                      CreateFailureCase{"QuestionMark", "A?.",
                                        {64, FailureLocation::kDirectoryFileOpen, "A?.", OwnRefusal::kWildcardInName}},
                      // A name from the FileBase must not choose another directory.
                      CreateFailureCase{"Separator", "../x.",
                                        {64, FailureLocation::kDirectoryFileOpen, "../X.", OwnRefusal::kSlashInName}},
                      // Control bytes would break every listing of the directory.
                      CreateFailureCase{"Newline", "b\nc.",
                                        {64, FailureLocation::kDirectoryFileOpen, "B\nC.", OwnRefusal::kControlByteInName}},
                      CreateFailureCase{"FirstControlByte", "\x01.",
                                        {64, FailureLocation::kDirectoryFileOpen, "\x01.", OwnRefusal::kControlByteInName}},
                      CreateFailureCase{"Escape", "a\x1b.",
                                        {64, FailureLocation::kDirectoryFileOpen, "A\x1b.", OwnRefusal::kControlByteInName}},
                      CreateFailureCase{"LastControlByte", "\x1f.",
                                        {64, FailureLocation::kDirectoryFileOpen, "\x1f.", OwnRefusal::kControlByteInName}},
                      CreateFailureCase{"Delete", "A\x7f.",
                                        {64, FailureLocation::kDirectoryFileOpen, "A\x7f.", OwnRefusal::kControlByteInName}},
                      // As on Linux: a file no one may write is refused by the
                      // program, a directory by the system.
                      CreateFailureCase{"ReadOnlyFile", "ro.",
                                        {75, FailureLocation::kDirectoryFileOpen, "RO.", OwnRefusal::kReadOnlyFile}},
                      CreateFailureCase{"Directory", "DIR.", SystemRefusal(75, FailureLocation::kDirectoryFileOpen, "DIR.", EISDIR)},
                      // The name of an empty IdCode names the current directory.
                      CreateFailureCase{"DotAlone", ".", SystemRefusal(75, FailureLocation::kDirectoryFileOpen, ".", EISDIR)}),
    testing::CaseName());

TEST_F(DirectoryFileWriterTest, AShortWriteIsAFullDiskAndKeepsWhatWasStored) {
  // The third write is the text "two", after "one" and its line end. Two of its bytes are stored,
  // so the file ends in "tw".
  platform.StoreOnlyPartOfWrite(3, 2);
  writer.Create("A.");
  EXPECT_EQ(FailureOf([&] { writer.WriteEntry(Lines{"one", "two"}); }),
            (Failure{61, FailureLocation::kDirectoryFileWriteLine, "A.", OwnRefusal::kPartlyWritten}));
  EXPECT_EQ(memory.Content("A."), "one\r\ntw");
}

// A step: the call, on which file, the how-manieth on that file.
struct StepFailureCase {
  const char* name;
  Call call;
  std::string file;
  // Counted from 1 for this call on this file alone: write 1 on NEW. is the line, write 2 its line
  // end.
  int occurrence;
  Refusal refusal;
  Failure failure;
};

class DirectoryFileStepTest : public DirectoryFileWriterTest,
                              public ::testing::WithParamInterface<StepFailureCase> {};

// Each case writes both files, since neither passes through all the steps: NEW. is created, while
// OLD. is opened, rewound and emptied. The planted refusal decides which of them fails.
TEST_P(DirectoryFileStepTest, EachStepReportsItsOwnLocation) {
  memory.AddFile("OLD.", "old");
  const StepFailureCase& c = GetParam();
  platform.FailStep(c.call, c.file, c.occurrence, c.refusal);
  EXPECT_EQ(FailureOf([&] {
              WriteFile("NEW.", {"line"});
              WriteFile("OLD.", {"line"});
            }),
            c.failure);
}

// The number follows the errno and the location follows the step: EIO gives 72 at the line end,
// the close and the rewind alike. The first cut on NEW. is the one before its close, but on OLD.
// it is the emptying, hence two locations for the same call.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryFileStepTest,
    ::testing::Values(
        StepFailureCase{"Look", Call::kLook, "NEW.", 1, {EACCES}, SystemRefusal(75, FailureLocation::kDirectoryFileOpen, "NEW.", EACCES)},
        StepFailureCase{"Open", Call::kOpenForWriting, "OLD.", 1, {EMFILE}, SystemRefusal(67, FailureLocation::kDirectoryFileOpen, "OLD.", EMFILE)},
        StepFailureCase{"Create", Call::kCreateExclusive, "NEW.", 1, {EROFS}, SystemRefusal(70, FailureLocation::kDirectoryFileCreate, "NEW.", EROFS)},
        StepFailureCase{"Line", Call::kWrite, "NEW.", 1, {ENOSPC}, SystemRefusal(61, FailureLocation::kDirectoryFileWriteLine, "NEW.", ENOSPC)},
        StepFailureCase{"LineEnd", Call::kWrite, "NEW.", 2, {EIO}, SystemRefusal(72, FailureLocation::kDirectoryFileWriteLineEnd, "NEW.", EIO)},
        StepFailureCase{"Cut", Call::kCut, "NEW.", 1, {EROFS}, SystemRefusal(70, FailureLocation::kDirectoryFileCut, "NEW.", EROFS)},
        StepFailureCase{"Close", Call::kClose, "NEW.", 1, {EIO}, SystemRefusal(72, FailureLocation::kDirectoryFileClose, "NEW.", EIO)},
        StepFailureCase{"Rewind", Call::kMoveToStart, "OLD.", 1, {EIO}, SystemRefusal(72, FailureLocation::kDirectoryFileRewind, "OLD.", EIO)},
        StepFailureCase{"Empty", Call::kCut, "OLD.", 1, {EACCES}, SystemRefusal(75, FailureLocation::kDirectoryFileEmpty, "OLD.", EACCES)},
        StepFailureCase{"Identify", Call::kIdentify, "NEW.", 1, {EBADF}, SystemRefusal(51, FailureLocation::kDirectoryFileIdentify, "NEW.", EBADF)}),
    testing::CaseName());

}  // namespace
}  // namespace zelvane::dirfile
