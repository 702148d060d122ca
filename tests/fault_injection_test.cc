// Whole runs of the converter on the in-memory disk with platform calls made
// to fail: which failure each refusal gives and where, what the run leaves
// behind, and that no single failing call, wherever it comes, can lose or
// garble output, change the FileBase or leave a file open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "dirfile/directory_file_writer.h"
#include "dirfile/entry_formatter.h"
#include "driver/run_converter.h"
#include "failure/failure_location.h"
#include "failure/refusal.h"
#include "platform/status.h"
#include "support/case_name.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"
#include "support/records.h"
#include "support/program_texts.h"

namespace zelvane::driver {
namespace {

using testing::Refusal;
using testing::Call;
using testing::Entry;
using testing::FaultInjectingPlatform;
using testing::MemoryPlatform;
using testing::RecordSource;
using testing::LogLinesOf;
using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

using testing::kDone;
using testing::kFileBaseName;
constexpr char kErrorStart[] = "Error ";
constexpr int kUsageStatus = 2;  // the usage text was shown: nothing converted

// A disk as a run finds it: the FileBase's records and the files left by
// earlier runs. Every run also finds the directory AREA with one file in it.
struct Disk {
  std::vector<RecordSource> records;
  Files oldFiles;
};

// One run of the program on its own copy of the disk, through the fault
// injector.
class ConverterRun {
 public:
  explicit ConverterRun(const Disk& disk, std::string commandTail = kFileBaseName, bool display = true)
      : commandTail_(std::move(commandTail)) {
    memory.AddFile(kFileBaseName, testing::FileBaseOf(disk.records));
    for (const auto& [name, content] : disk.oldFiles) memory.AddFile(name, content);
    memory.AddDirectory("AREA");
    memory.AddFile("AREA/X.ZIP", "x");
    if (!display) memory.SetNoDisplay();
  }
  ConverterRun(const ConverterRun&) = delete;
  ConverterRun& operator=(const ConverterRun&) = delete;

  int Go() { return testing::RunProgram(memory, platform, commandTail_); }

  // Every file but the FileBase and the one in AREA, with its content.
  Files OutputFiles() const {
    Files files;
    for (const std::string& name : memory.FileNames()) {
      if (name != kFileBaseName && !name.starts_with("AREA/")) files[name] = memory.Content(name);
    }
    return files;
  }

  MemoryPlatform memory;
  FaultInjectingPlatform platform{memory};

 private:
  std::string commandTail_;
};

// The lines of the line log; its last line end gives no empty line.
Lines ErrorLines(const Lines& lines) {
  Lines errors;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(errors),
               [](const std::string& line) { return line.starts_with(kErrorStart); });
  return errors;
}

std::vector<testing::FileNumber> Reversed(std::vector<testing::FileNumber> files) {
  std::reverse(files.begin(), files.end());
  return files;
}

// --- One failing call, the whole run ---

// Four records, A, B, a, A: "a" names the file of "A" again, so the second
// pass opens A. a second time and appends; B. is left from an earlier run.
const Disk kSmallDisk = {
    {Entry("A", "ONE.ZIP", "first"), Entry("B", "TWO.ZIP", "second"), Entry("a", "THREE.ZIP", "third"),
     Entry("A", "FOUR.ZIP", "fourth")},
    {{"B.", "old list\r\n"}},
};

// The steps of a clean run of kSmallDisk, in order:
//   Search FB.DAT; OpenFileBase FB.DAT; Read FB.DAT 1-4 (first pass);
//   LockWorkingDirectory;
//   A.: OpenDirectoryFile (absent), Create, Lock, Identify, Read 5-8,
//       Write 1-4, Cut, Close;
//   B.: OpenDirectoryFile, Lock, Identify, MoveToStart, Cut (empty),
//       Read 9-12, Write 1-2, Cut, Close;
//   a.: OpenDirectoryFile A. (its second), Lock, Identify, MoveToEnd,
//       Read 13-16, Write 5-6 of A., Cut, Close;
//   Close FB.DAT (at the end of the run).
// A step is the call, the file it concerns and the how-manieth call of
// that kind on that file.
struct SingleFault {
  const char* name;
  Call call;
  std::string file;
  int occurrence;
  Refusal refusal;
  int exitStatus;        // the failure number; 2 after usage, 0 after a conversion
  std::string lastLine;  // the last line the screen shows
  // A second refusal the same fault brings (a directory gone is gone for
  // every call after): the call, the name and its occurrence.
  std::optional<std::tuple<Call, std::string, int>> alsoRefused = std::nullopt;
};

void PrintTo(const SingleFault& c, std::ostream* out) { *out << c.name; }

class SingleFaultTest : public ::testing::TestWithParam<SingleFault> {};

// The screen's lines down to the last one that shows anything.
Lines ShownLines(const MemoryPlatform& memory) {
  Lines lines = memory.ScreenLines();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

TEST_P(SingleFaultTest, EndsTheWayTheRefusalSays) {
  const SingleFault& c = GetParam();
  ConverterRun run(kSmallDisk);
  run.platform.FailStep(c.call, c.file, c.occurrence, c.refusal);
  if (c.alsoRefused) {
    const auto& [call, file, occurrence] = *c.alsoRefused;
    run.platform.FailStep(call, file, occurrence, c.refusal);
  }
  EXPECT_EQ(run.Go(), c.exitStatus);
  ASSERT_TRUE(run.platform.faultHit()) << "the run never made that call";

  const Lines shown = ShownLines(run.memory);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.back(), c.lastLine);
  const bool failed = c.exitStatus != 0 && c.exitStatus != kUsageStatus;
  EXPECT_EQ(ErrorLines(shown).size(), failed ? 1u : 0u);
  if (failed) {
    EXPECT_EQ(std::ranges::count(shown, kDone), 0) << "a failed run never shows \"" << kDone << "\"";
    EXPECT_EQ(shown[shown.size() - 2], "") << "the message follows an empty line";
    // The cursor leaves the message's line: the prompt gets a line of its own.
    EXPECT_EQ(run.memory.display().shown.cursorLine, static_cast<int>(shown.size()) + 1);
    EXPECT_EQ(run.memory.display().shown.cursorColumn, 1);
  }
  EXPECT_EQ(run.memory.Content(kFileBaseName), testing::FileBaseOf(kSmallDisk.records));
  EXPECT_EQ(run.memory.OpenFileCount(), 0u);
  if (failed) {
    EXPECT_EQ(run.platform.closedAfterFault(), Reversed(run.platform.openAtFault()))
        << "the files open at the failure are closed, the most recently opened first";
  }
  if (c.lastLine == kDone) {
    // Absence taken for "create it": the conversion is what a clean one is.
    ConverterRun clean(kSmallDisk);
    ASSERT_EQ(clean.Go(), 0);
    EXPECT_EQ(run.OutputFiles(), clean.OutputFiles());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SingleFaultTest,
    ::testing::Values(
        // The existence test: its look at the directory it searches.
        SingleFault{"SearchPathNotFound", Call::kLook, ".", 1, {ENOENT}, 76, "Error 76 at pgm-ctr: 1101"},
        SingleFault{"SearchDeviceNotReady", Call::kLook, ".", 1, {ENXIO}, 71, "Error 71 at pgm-ctr: 1101"},
        SingleFault{"SearchUnreadable", Call::kLook, ".", 1, {EACCES}, 75, "Error 75 at pgm-ctr: 1101"},
        // The FileBase: a FileBase that vanished since the search is a failure.
        SingleFault{"FileBaseVanished", Call::kOpenForReading, "FB.DAT", 1, {ENOENT}, 53, "Error 53 at pgm-ctr: 2101"},
        SingleFault{"FileBaseAccessDenied", Call::kOpenForReading, "FB.DAT", 1, {EACCES}, 75,
                    "Error 75 at pgm-ctr: 2101"},
        SingleFault{"FileBaseNoDescriptorLeft", Call::kOpenForReading, "FB.DAT", 1, {EMFILE}, 67,
                    "Error 67 at pgm-ctr: 2101"},
        SingleFault{"FileBaseBusy", Call::kOpenForReading, "FB.DAT", 1, {ETXTBSY}, 70, "Error 70 at pgm-ctr: 2101"},
        SingleFault{"FileBaseUnclassified", Call::kOpenForReading, "FB.DAT", 1, {EPROTO}, 75,
                    "Error 75 at pgm-ctr: 2101"},
        SingleFault{"FirstPassReadFault", Call::kRead, "FB.DAT", 1, {EIO}, 72, "Error 72 at pgm-ctr: 2104"},
        SingleFault{"FirstPassOutOfMemory", Call::kRead, "FB.DAT", 2, {ENOMEM}, 7, "Error 7 at pgm-ctr: 2104"},
        SingleFault{"SecondPassReadFault", Call::kRead, "FB.DAT", 5, {EIO}, 72, "Error 72 at pgm-ctr: 2104"},
        SingleFault{"LastReadBadDescriptor", Call::kRead, "FB.DAT", 16, {EBADF}, 51, "Error 51 at pgm-ctr: 2104"},
        // The directory file: absence at the look before the open means
        // "create it".
        SingleFault{"DirectoryFileAbsent", Call::kLook, "A.", 1, {ENOENT}, 0, kDone},
        SingleFault{"DirectoryFileAccessDenied", Call::kLook, "A.", 1, {EACCES}, 75, "Error 75 at pgm-ctr: 3201"},
        // ENOENT, and the directory that would hold it is gone too (its
        // second look: the existence test made the first).
        SingleFault{"DirectoryFilePathNotFound", Call::kLook, "A.", 1, {ENOENT}, 76, "Error 76 at pgm-ctr: 3201",
                    std::tuple{Call::kLook, std::string("."), 2}},
        SingleFault{"DirectoryFileNoDescriptorLeft", Call::kOpenForWriting, "B.", 1, {EMFILE}, 67,
                    "Error 67 at pgm-ctr: 3201"},
        SingleFault{"OldDirectoryFileReadOnlyFileSystem", Call::kOpenForWriting, "B.", 1, {EROFS}, 70,
                    "Error 70 at pgm-ctr: 3201"},
        SingleFault{"GatheringFileReopenRefused", Call::kOpenForWriting, "A.", 1, {EACCES}, 75,
                    "Error 75 at pgm-ctr: 3201"},
        SingleFault{"DirectoryHeldByAnotherRun", Call::kLockWorkingDirectory, ".", 1, {EWOULDBLOCK}, 70,
                    "Error 70 at pgm-ctr: 3212"},
        SingleFault{"DirectoryLockUnclassified", Call::kLockWorkingDirectory, ".", 1, {EPROTO}, 75,
                    "Error 75 at pgm-ctr: 3212"},
        SingleFault{"IdentifyBadDescriptor", Call::kIdentify, "A.", 2, {EBADF}, 51, "Error 51 at pgm-ctr: 3211"},
        SingleFault{"CreateAccessDenied", Call::kCreateExclusive, "A.", 1, {EACCES}, 75, "Error 75 at pgm-ctr: 3202"},
        SingleFault{"CreateReadOnlyFileSystem", Call::kCreateExclusive, "A.", 1, {EROFS}, 70, "Error 70 at pgm-ctr: 3202"},
        // Only the open before it takes "not found" for absence.
        SingleFault{"CreateNotFound", Call::kCreateExclusive, "A.", 1, {ENOENT}, 53, "Error 53 at pgm-ctr: 3202"},
        SingleFault{"CreateQuotaExceeded", Call::kCreateExclusive, "A.", 1, {EDQUOT}, 61, "Error 61 at pgm-ctr: 3202"},
        SingleFault{"LockHeldElsewhere", Call::kLock, "B.", 1, {EWOULDBLOCK}, 70, "Error 70 at pgm-ctr: 3210"},
        // A file system that keeps no locks: the files are written unlocked.
        SingleFault{"FileLocksNotKept", Call::kLock, "B.", 1, {ENOLCK}, 0, kDone},
        SingleFault{"DirectoryLocksNotKept", Call::kLockWorkingDirectory, ".", 1, {EOPNOTSUPP}, 0, kDone},
        SingleFault{"RewindFault", Call::kMoveToStart, "B.", 1, {EIO}, 72, "Error 72 at pgm-ctr: 3203"},
        SingleFault{"EmptyAccessDenied", Call::kCut, "B.", 1, {EACCES}, 75, "Error 75 at pgm-ctr: 3204"},
        SingleFault{"AppendFault", Call::kMoveToEnd, "A.", 1, {EIO}, 72, "Error 72 at pgm-ctr: 3205"},
        SingleFault{"LineDiskFull", Call::kWrite, "A.", 1, {ENOSPC}, 61, "Error 61 at pgm-ctr: 3206"},
        SingleFault{"LineWriteFault", Call::kWrite, "A.", 3, {EIO}, 72, "Error 72 at pgm-ctr: 3206"},
        SingleFault{"LineEndDiskFull", Call::kWrite, "A.", 2, {ENOSPC}, 61, "Error 61 at pgm-ctr: 3207"},
        SingleFault{"LineEndFileTooLarge", Call::kWrite, "A.", 6, {EFBIG}, 61, "Error 61 at pgm-ctr: 3207"},
        SingleFault{"CutAccessDenied", Call::kCut, "A.", 1, {EACCES}, 75, "Error 75 at pgm-ctr: 3208"},
        SingleFault{"CloseWriteFault", Call::kClose, "A.", 1, {EIO}, 72, "Error 72 at pgm-ctr: 3209"},
        SingleFault{"CloseBadDescriptor", Call::kClose, "A.", 2, {EBADF}, 51, "Error 51 at pgm-ctr: 3209"},
        // Closed as a step like any other, before " - Done!".
        SingleFault{"EndOfRunCloseDeviceNotReady", Call::kClose, "FB.DAT", 1, {ENXIO}, 71,
                    "Error 71 at pgm-ctr: 1103"}),
    testing::CaseName());

// A. holds the entries of "A" when "a" opens it again to append its own. A
// failure of the move to its end must leave those entries in place: the
// closing after it must not cut A. at the position the reopened handle
// still has, 0.
TEST(GatheringFileTest, AFailedMoveToItsEndKeepsTheEntriesGatheredSoFar) {
  ConverterRun clean(kSmallDisk);
  ASSERT_EQ(clean.Go(), 0);
  ConverterRun run(kSmallDisk);
  run.platform.FailStep(Call::kMoveToEnd, "A.", 1, Refusal{EIO});
  EXPECT_EQ(run.Go(), 72);
  ASSERT_TRUE(run.memory.Exists("A."));
  const std::string gathered = clean.memory.Content("A.");
  const std::string entriesOfA = gathered.substr(0, gathered.find("THREE.ZIP"));
  EXPECT_EQ(run.memory.Content("A."), entriesOfA);
}

// --- No memory left ---

struct MemoryFault {
  const char* name;
  Call call;
  int occurrence;     // of that kind of call (see the calls of kSmallDisk)
  std::size_t open;   // files open when memory runs out
};

void PrintTo(const MemoryFault& c, std::ostream* out) { *out << c.name; }

class OutOfMemoryTest : public ::testing::TestWithParam<MemoryFault> {};

// Wherever a request for memory fails, the run ends as with any failure:
// failure 7 at its own location, every file closed, the newest first.
TEST_P(OutOfMemoryTest, EndsWithFailure7AndClosesTheNewestFileFirst) {
  const MemoryFault& c = GetParam();
  ConverterRun run(kSmallDisk, kFileBaseName, false);
  std::map<Call, int> made;
  run.platform.WatchCalls([&](Call call, int) {
    if (call != c.call || ++made[call] != c.occurrence) return;
    run.platform.NoteFaultNow();
    throw std::bad_alloc();
  });
  EXPECT_EQ(run.Go(), 7);
  const Lines logLines = LogLinesOf(run.memory.lineLog());
  ASSERT_GE(logLines.size(), 2u);
  EXPECT_EQ(logLines[logLines.size() - 2], "Error 7 at pgm-ctr: 9001");
  EXPECT_EQ(logLines.back(), "zelvane: out of memory");
  EXPECT_EQ(ErrorLines(logLines).size(), 1u);
  EXPECT_EQ(run.platform.openAtFault().size(), c.open);
  EXPECT_EQ(run.platform.closedAfterFault(), Reversed(run.platform.openAtFault()));
  EXPECT_EQ(run.memory.OpenFileCount(), 0u);
  EXPECT_EQ(run.memory.Content(kFileBaseName), testing::FileBaseOf(kSmallDisk.records));
}

INSTANTIATE_TEST_SUITE_P(Calls, OutOfMemoryTest,
                         ::testing::Values(MemoryFault{"SearchingForTheFileBase", Call::kLook, 1, 0},
                                           MemoryFault{"ReadingTheFirstPass", Call::kRead, 2, 1},
                                           MemoryFault{"WritingAnEntry", Call::kWrite, 3, 2},
                                           MemoryFault{"CuttingTheGatheringFile", Call::kCut, 4, 2}),
                         testing::CaseName());

// --- A refusal while the files are closed after a failure ---

struct ClosingFault {
  const char* name;
  Call call;  // the step that ends the run
  std::string file;
  int occurrence;
  Refusal refusal;
  Call closingCall;  // a step of the closing after the failure
  std::string closingFile;
  Refusal closingRefusal;
  std::string message;
};

void PrintTo(const ClosingFault& c, std::ostream* out) { *out << c.name; }

class ClosingFaultTest : public ::testing::TestWithParam<ClosingFault> {};

// Each file releases its descriptor whatever its closing meets, so nothing
// is left open; the message is the first failure's alone.
TEST_P(ClosingFaultTest, IsReportedNowhereAndEveryFileIsStillReleased) {
  const ClosingFault& c = GetParam();
  ConverterRun run(kSmallDisk);
  run.platform.FailStep(c.call, c.file, c.occurrence, c.refusal);
  run.platform.FailStep(c.closingCall, c.closingFile, 1, c.closingRefusal);
  const int exitStatus = run.Go();
  EXPECT_EQ(run.platform.faultsHit(), 2);
  EXPECT_EQ(exitStatus, std::stoi(c.message.substr(std::string(kErrorStart).size())));
  const Lines shown = ShownLines(run.memory);
  EXPECT_EQ(ErrorLines(shown), Lines{c.message});
  EXPECT_EQ(shown.back(), c.message);
  EXPECT_EQ(run.memory.OpenFileCount(), 0u);
  EXPECT_EQ(run.platform.closedAfterFault(), Reversed(run.platform.openAtFault()));
}

// In a run that fails while A. is written, the closing cuts A. and closes
// it, then closes the FileBase.
INSTANTIATE_TEST_SUITE_P(
    Calls, ClosingFaultTest,
    ::testing::Values(
        ClosingFault{"CutOfTheDirectoryFile", Call::kWrite, "A.", 1, {ENOSPC}, Call::kCut, "A.", {ENXIO},
                     "Error 61 at pgm-ctr: 3206"},
        ClosingFault{"CloseOfTheDirectoryFile", Call::kWrite, "A.", 1, {ENOSPC}, Call::kClose, "A.", {EBADF},
                     "Error 61 at pgm-ctr: 3206"},
        ClosingFault{"CloseOfTheFileBaseAfterTheDirectoryFile", Call::kWrite, "A.", 3, {EIO}, Call::kClose,
                     "FB.DAT", {EIO}, "Error 72 at pgm-ctr: 3206"},
        ClosingFault{"CloseOfTheFileBaseAlone", Call::kRead, "FB.DAT", 1, {EIO}, Call::kClose, "FB.DAT", {ENXIO},
                     "Error 72 at pgm-ctr: 2104"}),
    testing::CaseName());

// --- Every call in turn ---

// Four IdCodes over six records, entries of one to four lines. UTIL and
// util come first and share the file UTIL., which the second of them opens
// again and appends to; DOCS. is left from an earlier run.
const std::string kOldDocs = "old list of an earlier run\r\n";

const Disk kLoopDisk = {
    {
        {"ZIPPER.ZIP", 48213, "03/15/92", "UTIL",
         "Utility that sorts the file lists of a board by date, size or name, and prints a summary of each area."},
        {"TOOLS.ZIP", 77, "1/2/92", "util", "small tools"},
        {"CHESS.ARJ", 300000, "12/31/91", "GAMES", "Chess against the machine, with an opening book of some size."},
        {"MORE.ZIP", -1, "07/04/93", "UTIL",
         "More of the same utilities, now with a longer description that needs three or even four lines to be "
         "shown in full, because its words are many and its sentences run on."},
        {"README.TXT", 0, "01/01/90", "DOCS", ""},
        {"GO.ZIP", 12, "02/02/92", "GAMES", "go"},
    },
    {{"DOCS.", kOldDocs}},
};

// A run without faults, and the directory files as they stood before each
// of its calls.
struct CleanRun {
  Files files;
  std::vector<Files> before;     // before[n - 1]: just before call n
  std::vector<Call> kinds;       // kinds[n - 1]: what call n is
  std::vector<int> writeCalls;   // the number of every Write call, in order
  std::vector<int> readCalls;    // the number of every ReadAt call, in order
};

CleanRun MakeCleanRun() {
  ConverterRun run(kLoopDisk, kFileBaseName, false);
  CleanRun clean;
  run.platform.WatchCalls([&](Call call, int nth) {
    clean.before.push_back(run.OutputFiles());
    clean.kinds.push_back(call);
    if (call == Call::kWrite) clean.writeCalls.push_back(nth);
    if (call == Call::kRead) clean.readCalls.push_back(nth);
  });
  EXPECT_EQ(run.Go(), 0);
  clean.files = run.OutputFiles();
  return clean;
}

const CleanRun& Clean() {
  static const CleanRun clean = MakeCleanRun();
  return clean;
}

// A file's content in short: its length, and how it begins.
std::string Shown(const Files& files, const std::string& name) {
  const auto found = files.find(name);
  if (found == files.end()) return "(absent)";
  return std::to_string(found->second.size()) + " bytes \"" + found->second.substr(0, 20) + "...\"";
}

// Compares the directory files with what they must hold; empty when all is
// well.
std::string WhatIsWrongWithTheFiles(const Files& left, const Files& expected) {
  std::set<std::string> names;
  for (const auto& [name, content] : left) names.insert(name);
  for (const auto& [name, content] : expected) names.insert(name);
  std::string wrong;
  for (const std::string& name : names) {
    const auto now = left.find(name);
    const auto then = expected.find(name);
    if (now != left.end() && then != expected.end() && now->second == then->second) continue;
    wrong += name + " holds " + Shown(left, name) + " instead of " + Shown(expected, name) + "; ";
  }
  return wrong;
}

// The distinct IdCodes of the loop disk, in order of first occurrence.
Lines IdCodesInOrder() {
  Lines idCodes;
  for (const RecordSource& record : kLoopDisk.records) {
    if (std::find(idCodes.begin(), idCodes.end(), record.idCode) == idCodes.end()) idCodes.push_back(record.idCode);
  }
  return idCodes;
}

std::string EntryOf(const RecordSource& source) {
  filebase::FileBaseRecord record = testing::RecordOf(source);
  std::string entry;
  dirfile::EntryFormatter formatter;
  for (const std::string_view line : formatter.FormatEntry(record)) {
    entry += line;
    entry += "\r\n";
  }
  return entry;
}

// What must be in the directory files when the second pass reads record
// `number` (from 1) for the IdCode at `position` (from 0) of the list:
// every entry of the records before it, since the writer keeps nothing back.
Files FilesWhenReading(std::size_t position, std::size_t number) {
  const Lines idCodes = IdCodesInOrder();
  Files files = kLoopDisk.oldFiles;
  std::set<std::string> made;
  for (std::size_t pass = 0; pass <= position; ++pass) {
    const std::string name = dirfile::DiskNameOf(idCodes[pass] + ".");
    if (made.insert(name).second) files[name] = "";
    const std::size_t records = pass < position ? kLoopDisk.records.size() : number - 1;
    for (std::size_t index = 0; index < records; ++index) {
      if (kLoopDisk.records[index].idCode == idCodes[pass]) files[name] += EntryOf(kLoopDisk.records[index]);
    }
  }
  return files;
}

bool IsFailureLocation(std::uint32_t value) {
  const auto all = failure::AllFailureLocations();
  return std::any_of(all.begin(), all.end(), [value](const failure::FailureLocationInfo& info) {
    return static_cast<std::uint32_t>(info.location) == value;
  });
}

// What a failed run must show and leave, whatever the fault.
struct FailedRun {
  std::uint32_t location = 0;
  std::string wrong;  // empty when all is well
};

// The log must end with the one failure message, after an empty line, and
// the diagnostic line with `reason`, and never show " - Done!".
FailedRun JudgeFailedRun(const ConverterRun& run, int failureNumber, std::string_view reason,
                         const Files& expectedFiles) {
  FailedRun judged;
  const std::string log = run.memory.lineLog();
  const Lines lines = LogLinesOf(log);
  const std::string start = kErrorStart + std::to_string(failureNumber) + " at pgm-ctr: ";
  if (ErrorLines(lines).size() != 1 || lines.size() < 3 || !lines[lines.size() - 2].starts_with(start) ||
      !lines[lines.size() - 3].empty() || !lines.back().starts_with("zelvane: ") || !lines.back().ends_with(": " + std::string(reason))) {
    judged.wrong = "the log does not end with one message \"" + start + "...\" after an empty line and \"zelvane: " +
                   "...: " + std::string(reason) + "\":\n" + log;
    return judged;
  }
  const std::string& message = lines[lines.size() - 2];
  judged.location = static_cast<std::uint32_t>(std::stoul(message.substr(start.size())));
  if (!IsFailureLocation(judged.location)) judged.wrong += "no such location: " + message + "; ";
  if (std::find(lines.begin(), lines.end(), kDone) != lines.end()) {
    judged.wrong += "\"" + std::string(kDone) + "\" shown; ";
  }
  if (run.memory.Content(kFileBaseName) != testing::FileBaseOf(kLoopDisk.records)) {
    judged.wrong += "the FileBase changed; ";
  }
  if (run.memory.OpenFileCount() != 0) judged.wrong += "a handle was left open; ";
  if (run.platform.closedAfterFault() != Reversed(run.platform.openAtFault())) {
    judged.wrong += "the open files were not closed most recently opened first; ";
  }
  judged.wrong += WhatIsWrongWithTheFiles(run.OutputFiles(), expectedFiles);
  return judged;
}

TEST(EveryCallInTurnTest, FailingAnyOneCallEndsWithOneMessageAndLosesNoByte) {
  const Refusal refusals[] = {{EACCES}, {ENOSPC}, {ENXIO}, {EIO}};
  const int calls = static_cast<int>(Clean().before.size());
  ASSERT_GT(calls, 0);
  std::map<int, std::uint32_t> locationOfCall;  // the same whatever the refusal
  Lines problems;
  for (const Refusal& refusal : refusals) {
    const int failureNumber =
        failure::FailureForRefusal(platform::Status::Refused(refusal.errnoValue, platform::Operation::kOpen, "A."));
    for (int nth = 1; nth <= calls + 1; ++nth) {
      ConverterRun run(kLoopDisk, kFileBaseName, false);
      run.platform.FailNthCall(nth, refusal);
      const int exitStatus = run.Go();
      const std::string which = "failure " + std::to_string(failureNumber) + " at call " + std::to_string(nth);
      if (nth > calls) {
        // Past the last call: no fault is hit, and the conversion is whole.
        EXPECT_FALSE(run.platform.faultHit()) << "a faulted run makes more calls than a clean one";
        EXPECT_EQ(exitStatus, 0);
        EXPECT_EQ(run.OutputFiles(), Clean().files);
        EXPECT_TRUE(run.memory.lineLog().ends_with("\n - Done!\n"));
        break;
      }
      // A look at one spelling of a name that is refused finds nothing
      // under that spelling: the lookup goes on to the next, and the run
      // is a clean one.
      const Call kind = Clean().kinds[static_cast<std::size_t>(nth - 1)];
      if (kind == Call::kLook && exitStatus == 0 && run.OutputFiles() == Clean().files) continue;
      // An open of an entry that the look before it found a regular file
      // cannot give ENXIO: another entry took its place.
      const bool replaced =
          refusal.errnoValue == ENXIO && (kind == Call::kOpenForReading || kind == Call::kOpenForWriting);
      if (replaced) {
        if (exitStatus != 75 || !run.memory.lineLog().ends_with(": replaced while it was opened\n")) {
          problems.push_back(which + ": exit status " + std::to_string(exitStatus) + ", not replaced");
        }
        continue;
      }
      if (!run.platform.faultHit() || exitStatus != failureNumber) {
        problems.push_back(which + ": exit status " + std::to_string(exitStatus));
        continue;
      }
      const FailedRun judged = JudgeFailedRun(run, failureNumber, std::strerror(refusal.errnoValue), Clean().before[static_cast<std::size_t>(nth - 1)]);
      const auto [known, first] = locationOfCall.emplace(nth, judged.location);
      std::string wrong = judged.wrong;
      if (known->second != judged.location) wrong += "another refusal gave location " + std::to_string(known->second);
      if (!wrong.empty()) problems.push_back(which + " (location " + std::to_string(judged.location) + "): " + wrong);
    }
  }
  EXPECT_EQ(problems, Lines{});
  // The loop met every step of a run that finds its FileBase at once.
  std::set<std::uint32_t> locations;
  for (const auto& [nth, location] : locationOfCall) locations.insert(location);
  EXPECT_EQ(locations, (std::set<std::uint32_t>{1101, 1103, 2101, 2104, 3201, 3202, 3203, 3204, 3205, 3206, 3207,
                                                3208, 3209, 3210, 3211, 3212}));
}

// So a failure, wherever it comes, finds on the disk every entry made
// before it, and a reread never meets a half-held entry.
TEST(EveryCallInTurnTest, EveryEntryReachesTheDiskBeforeTheNextRecordIsRead) {
  const std::size_t records = kLoopDisk.records.size();
  const std::vector<int>& reads = Clean().readCalls;
  ASSERT_EQ(reads.size(), records * (IdCodesInOrder().size() + 1)) << "one first pass and one per IdCode";
  for (std::size_t read = records; read < reads.size(); ++read) {
    const std::size_t position = read / records - 1;
    const std::size_t number = read % records + 1;
    SCOPED_TRACE("reading record " + std::to_string(number) + " for IdCode " + IdCodesInOrder()[position]);
    const Files& onDisk = Clean().before[static_cast<std::size_t>(reads[read] - 1)];
    EXPECT_EQ(WhatIsWrongWithTheFiles(onDisk, FilesWhenReading(position, number)), "");
  }
}

TEST(EveryCallInTurnTest, AWriteThatStoresOnlyPartKeepsExactlyWhatWasStored) {
  const std::vector<int>& writeCalls = Clean().writeCalls;
  ASSERT_FALSE(writeCalls.empty());
  Lines problems;
  for (std::size_t write = 1; write <= writeCalls.size(); ++write) {
    // The files before this write, and what it adds to the one written.
    const auto callIndex = static_cast<std::size_t>(writeCalls[write - 1] - 1);
    const Files& before = Clean().before[callIndex];
    const Files& after = callIndex + 1 < Clean().before.size() ? Clean().before[callIndex + 1] : Clean().files;
    std::string written;
    std::size_t piece = 0;
    for (const auto& [name, content] : after) {
      const auto old = before.find(name);
      const std::size_t had = old == before.end() ? 0 : old->second.size();
      if (content.size() > had) std::tie(written, piece) = std::pair{name, content.size() - had};
    }
    ASSERT_FALSE(written.empty()) << "write " << write << " added nothing";
    // Lines and their CR LF alternate: odd writes are lines.
    const auto location = write % 2 == 1 ? failure::FailureLocation::kDirectoryFileWriteLine
                                         : failure::FailureLocation::kDirectoryFileWriteLineEnd;
    for (const std::size_t stored : {std::size_t{0}, piece / 2, piece - 1}) {
      ConverterRun run(kLoopDisk, kFileBaseName, false);
      run.platform.StoreOnlyPartOfWrite(static_cast<int>(write), stored);
      const int exitStatus = run.Go();
      Files expected = before;
      expected[written] = after.at(written).substr(0, after.at(written).size() - piece + stored);
      const FailedRun judged = JudgeFailedRun(run, 61, "only part could be written", expected);
      std::string wrong = judged.wrong;
      if (exitStatus != 61) wrong += "exit status " + std::to_string(exitStatus) + "; ";
      if (judged.location != static_cast<std::uint32_t>(location)) {
        wrong += "location " + std::to_string(judged.location) + "; ";
      }
      if (!wrong.empty()) {
        problems.push_back("write " + std::to_string(write) + " storing " + std::to_string(stored) + " of " +
                           std::to_string(piece) + " bytes: " + wrong);
      }
    }
  }
  EXPECT_EQ(problems, Lines{});
}

}  // namespace
}  // namespace zelvane::driver
