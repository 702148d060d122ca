// Whole runs of the converter on the in-memory disk with platform calls made
// to fail: which failure each refusal gives and where, what the run leaves
// behind, and that no single failing call, wherever it comes, can lose or
// garble output, change the FileBase or leave a file open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "dirfile/directory_file_writer.h"
#include "dirfile/entry_formatter.h"
#include "driver/run_converter.h"
#include "failure/failure_location.h"
#include "failure/refusal.h"
#include "support/case_name.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"
#include "support/records.h"
#include "support/program_texts.h"

namespace zelvane::driver {
namespace {

using platform::DosStatus;
using testing::Call;
using testing::Entry;
using testing::FaultInjectingPlatform;
using testing::MemoryPlatform;
using testing::RecordSource;
using testing::LogLinesOf;
using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

constexpr char kFileBaseName[] = "FB.DAT";
constexpr char kErrorStart[] = "Error ";
constexpr char kDone[] = " - Done!";
constexpr char kLastUsageLine[] = "in Quorvex 14.x format.";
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
  explicit ConverterRun(const Disk& disk, std::string commandTail = kFileBaseName, bool display = true) {
    memory.AddFile(kFileBaseName, testing::FileBaseOf(disk.records));
    for (const auto& [name, content] : disk.oldFiles) memory.AddFile(name, content);
    memory.AddDirectory("AREA");
    memory.AddFile("AREA/X.ZIP", "x");
    memory.SetCommandTail(std::move(commandTail));
    if (!display) memory.SetNoDisplay();
  }
  ConverterRun(const ConverterRun&) = delete;
  ConverterRun& operator=(const ConverterRun&) = delete;

  int Go() { return RunConverter(platform); }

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
};

// The lines of the line log; its last line end gives no empty line.
Lines ErrorLines(const Lines& lines) {
  Lines errors;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(errors),
               [](const std::string& line) { return line.starts_with(kErrorStart); });
  return errors;
}

std::vector<platform::FileHandle> Reversed(std::vector<platform::FileHandle> handles) {
  std::reverse(handles.begin(), handles.end());
  return handles;
}

// --- One failing call, the whole run ---

// Four records, A, B, a, A: "a" names the file of "A" again, so the second
// pass opens A. a second time and appends; B. is left from an earlier run.
const Disk kSmallDisk = {
    {Entry("A", "ONE.ZIP", "first"), Entry("B", "TWO.ZIP", "second"), Entry("a", "THREE.ZIP", "third"),
     Entry("A", "FOUR.ZIP", "fourth")},
    {{"B.", "old list\r\n"}},
};

// The calls of a clean run of kSmallDisk, in order:
//   FindFirst 1; Open 1 (FileBase); Length 1; ReadAt 1-4 (first pass);
//   LockWorkingDirectory 1;
//   A.: Open 2 (absent), Create 1, ReadAt 5-8, Write 1-4, Truncate 1, Close 1;
//   B.: Open 3, SetPosition 1 (rewind), Truncate 2 (empty), ReadAt 9-12,
//       Write 5-6, Truncate 3, Close 2;
//   a.: Open 4 (A. again), SetPosition 2 (to its end), ReadAt 13-16,
//       Write 7-8, Truncate 4, Close 3;
//   Close 4 (the FileBase, at the end of the run).
// Each directory file is locked and identified (Lock, Identify 1-3) right
// after its open or create.
struct SingleFault {
  const char* name;
  Call call;
  int occurrence;
  DosStatus refusal;
  int exitStatus;        // the failure number; 2 after usage, 0 after a conversion
  std::string lastLine;  // the last line the screen shows
  std::string commandTail = kFileBaseName;
  int dosVersion = 3;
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
  ConverterRun run(kSmallDisk, c.commandTail);
  run.memory.SetDosMajorVersion(c.dosVersion);
  run.platform.FailCall(c.call, c.occurrence, c.refusal);
  EXPECT_EQ(run.Go(), c.exitStatus);
  ASSERT_TRUE(run.platform.faultHit()) << "the run never made that call";

  const Lines shown = ShownLines(run.memory);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.back(), c.lastLine);
  const bool failed = c.exitStatus != 0 && c.exitStatus != kUsageStatus;
  EXPECT_EQ(ErrorLines(shown).size(), failed ? 1u : 0u);
  if (failed) {
    EXPECT_EQ(shown[shown.size() - 2], "") << "the message follows an empty line";
    // The cursor leaves the message's line: the prompt gets a line of its own.
    EXPECT_EQ(run.memory.display().shown.cursorLine, static_cast<int>(shown.size()) + 1);
    EXPECT_EQ(run.memory.display().shown.cursorColumn, 1);
  }
  EXPECT_EQ(run.memory.Content(kFileBaseName), testing::FileBaseOf(kSmallDisk.records));
  EXPECT_EQ(run.memory.OpenHandleCount(), 0u);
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
        // The existence test; finding nothing is no failure but the usage text.
        SingleFault{"SearchPathNotFound", Call::kFindFirst, 1, DosStatus::Error(3), 76, "Error 76 at pgm-ctr: 1101"},
        SingleFault{"SearchDriveNotReady", Call::kFindFirst, 1, DosStatus::Device(2), 71,
                    "Error 71 at pgm-ctr: 1101"},
        SingleFault{"SearchFindsNoFile", Call::kFindFirst, 1, DosStatus::Error(2), kUsageStatus, kLastUsageLine},
        SingleFault{"SearchFindsNoMoreFiles", Call::kFindFirst, 1, DosStatus::Error(18), kUsageStatus, kLastUsageLine},
        // "AREA/" first finds ".", so the search goes on to the next entry.
        SingleFault{"SearchNextRefused", Call::kFindNext, 1, DosStatus::Error(5), 75, "Error 75 at pgm-ctr: 1102",
                    "AREA/"},
        SingleFault{"SearchNextFindsNoMore", Call::kFindNext, 1, DosStatus::Error(18), kUsageStatus, kLastUsageLine, "AREA/"},
        // The FileBase: a FileBase that vanished since the search is a failure.
        SingleFault{"FileBaseVanished", Call::kOpen, 1, DosStatus::Error(2), 53, "Error 53 at pgm-ctr: 2101"},
        SingleFault{"FileBaseAccessDenied", Call::kOpen, 1, DosStatus::Error(5), 75, "Error 75 at pgm-ctr: 2101"},
        SingleFault{"FileBaseNoHandleLeft", Call::kOpen, 1, DosStatus::Error(4), 67, "Error 67 at pgm-ctr: 2101"},
        SingleFault{"FileBaseSharingViolation", Call::kOpen, 1, DosStatus::Error(32), 70,
                    "Error 70 at pgm-ctr: 2101"},
        SingleFault{"FileBaseUnclassified", Call::kOpen, 1, DosStatus::Error(83), 75, "Error 75 at pgm-ctr: 2101"},
        SingleFault{"FileBaseMemoryDamaged", Call::kOpen, 1, DosStatus::Error(7), 242, "Error 242"},
        SingleFault{"FileBaseDriveNotReadyUnderVersion2", Call::kOpen, 1, DosStatus::Error(21), 70,
                    "Error 70 at pgm-ctr: 2101", kFileBaseName, 2},
        SingleFault{"FileBaseNotFoundUnderVersion2", Call::kOpen, 1, DosStatus::Error(18), 53,
                    "Error 53 at pgm-ctr: 2101", kFileBaseName, 2},
        SingleFault{"LengthDataError", Call::kLength, 1, DosStatus::Device(4), 72, "Error 72 at pgm-ctr: 2102"},
        SingleFault{"LengthInvalidHandle", Call::kLength, 1, DosStatus::Error(6), 51, "Error 51 at pgm-ctr: 2102"},
        SingleFault{"FirstPassReadFault", Call::kReadAt, 1, DosStatus::Error(30), 72, "Error 72 at pgm-ctr: 2104"},
        SingleFault{"FirstPassOutOfMemory", Call::kReadAt, 2, DosStatus::Error(8), 7, "Error 7 at pgm-ctr: 2104"},
        SingleFault{"SecondPassReadFault", Call::kReadAt, 5, DosStatus::Device(11), 72,
                    "Error 72 at pgm-ctr: 2104"},
        SingleFault{"SecondPassPrinterOutOfPaper", Call::kReadAt, 16, DosStatus::Device(9), 27,
                    "Error 27 at pgm-ctr: 2104"},
        // The directory file: absence at the open means "create it".
        SingleFault{"DirectoryFileAbsent", Call::kOpen, 2, DosStatus::Error(2), 0, kDone},
        SingleFault{"DirectoryFileNoMoreFiles", Call::kOpen, 2, DosStatus::Error(18), 0, kDone},
        SingleFault{"DirectoryFileAccessDenied", Call::kOpen, 2, DosStatus::Error(5), 75,
                    "Error 75 at pgm-ctr: 3201"},
        SingleFault{"DirectoryFilePathNotFound", Call::kOpen, 2, DosStatus::Error(3), 76,
                    "Error 76 at pgm-ctr: 3201"},
        SingleFault{"DirectoryFileNoHandleLeft", Call::kOpen, 2, DosStatus::Error(4), 67,
                    "Error 67 at pgm-ctr: 3201"},
        SingleFault{"OldDirectoryFileWriteProtected", Call::kOpen, 3, DosStatus::Device(0), 70,
                    "Error 70 at pgm-ctr: 3201"},
        SingleFault{"GatheringFileReopenRefused", Call::kOpen, 4, DosStatus::Error(5), 75,
                    "Error 75 at pgm-ctr: 3201"},
        SingleFault{"DirectoryHeldByAnotherRun", Call::kLockWorkingDirectory, 1, DosStatus::Error(33), 70,
                    "Error 70 at pgm-ctr: 3212"},
        SingleFault{"DirectoryLockUnclassified", Call::kLockWorkingDirectory, 1, DosStatus::Error(83), 75,
                    "Error 75 at pgm-ctr: 3212"},
        SingleFault{"IdentifyInvalidHandle", Call::kIdentify, 3, DosStatus::Error(6), 51,
                    "Error 51 at pgm-ctr: 3211"},
        SingleFault{"CreateAccessDenied", Call::kCreate, 1, DosStatus::Error(5), 75, "Error 75 at pgm-ctr: 3202"},
        SingleFault{"CreateWriteProtected", Call::kCreate, 1, DosStatus::Error(19), 70,
                    "Error 70 at pgm-ctr: 3202"},
        // Only the open before it takes "not found" for absence.
        SingleFault{"CreateNotFound", Call::kCreate, 1, DosStatus::Error(2), 53, "Error 53 at pgm-ctr: 3202"},
        SingleFault{"CreateUnknownUnit", Call::kCreate, 1, DosStatus::Device(1), 68, "Error 68 at pgm-ctr: 3202"},
        SingleFault{"RewindSeekError", Call::kSetPosition, 1, DosStatus::Error(25), 72,
                    "Error 72 at pgm-ctr: 3203"},
        SingleFault{"EmptyAccessDenied", Call::kTruncate, 2, DosStatus::Error(5), 75, "Error 75 at pgm-ctr: 3204"},
        SingleFault{"AppendSeekError", Call::kSetPosition, 2, DosStatus::Device(6), 72,
                    "Error 72 at pgm-ctr: 3205"},
        SingleFault{"LineDiskFull", Call::kWrite, 1, DosStatus::DiskFull(), 61, "Error 61 at pgm-ctr: 3206"},
        SingleFault{"LineWriteFault", Call::kWrite, 3, DosStatus::Error(29), 72, "Error 72 at pgm-ctr: 3206"},
        SingleFault{"LineEndDiskFull", Call::kWrite, 2, DosStatus::DiskFull(), 61, "Error 61 at pgm-ctr: 3207"},
        SingleFault{"LineEndGeneralFailure", Call::kWrite, 8, DosStatus::Device(12), 57,
                    "Error 57 at pgm-ctr: 3207"},
        SingleFault{"CutAccessDenied", Call::kTruncate, 1, DosStatus::Error(5), 75, "Error 75 at pgm-ctr: 3208"},
        SingleFault{"CloseWriteFault", Call::kClose, 1, DosStatus::Device(10), 72, "Error 72 at pgm-ctr: 3209"},
        SingleFault{"CloseInvalidHandle", Call::kClose, 3, DosStatus::Error(6), 51, "Error 51 at pgm-ctr: 3209"},
        // After " - Done!": the FileBase is closed as a step like any other.
        SingleFault{"EndOfRunCloseDriveNotReady", Call::kClose, 4, DosStatus::Device(2), 71,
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
  run.platform.FailCall(Call::kSetPosition, 2, DosStatus::Device(6));
  EXPECT_EQ(run.Go(), 72);
  ASSERT_TRUE(run.memory.Exists("A."));
  const std::string gathered = clean.memory.Content("A.");
  const std::string entriesOfA = gathered.substr(0, gathered.find("THREE.ZIP"));
  EXPECT_EQ(run.memory.Content("A."), entriesOfA);
}

// --- No memory left ---

// Notes which handles are open, and the ones closed once memory ran out.
class HandleLog : public testing::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  void RunOutOfMemory() {
    outOfMemory_ = true;
    openAtFault_ = open_;
  }
  const std::vector<platform::FileHandle>& openAtFault() const { return openAtFault_; }
  const std::vector<platform::FileHandle>& closedAfterFault() const { return closedAfterFault_; }

  DosStatus Open(std::string_view name, platform::Access access, platform::NameMatch match,
                 platform::FileHandle* handle) override {
    return Opened(PlatformWrapper::Open(name, access, match, handle), handle);
  }
  DosStatus Create(std::string_view name, platform::FileHandle* handle) override {
    return Opened(PlatformWrapper::Create(name, handle), handle);
  }
  DosStatus Close(platform::FileHandle handle) override {
    std::erase(open_, handle);
    if (outOfMemory_) closedAfterFault_.push_back(handle);
    return PlatformWrapper::Close(handle);
  }

 private:
  DosStatus Opened(DosStatus status, const platform::FileHandle* handle) {
    if (status.ok()) open_.push_back(*handle);
    return status;
  }

  bool outOfMemory_ = false;
  std::vector<platform::FileHandle> open_;
  std::vector<platform::FileHandle> openAtFault_;
  std::vector<platform::FileHandle> closedAfterFault_;
};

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
  HandleLog log(run.platform);
  std::map<Call, int> made;
  run.platform.WatchCalls([&](Call call, int) {
    if (call != c.call || ++made[call] != c.occurrence) return;
    log.RunOutOfMemory();
    throw std::bad_alloc();
  });
  EXPECT_EQ(RunConverter(log), 7);
  const Lines logLines = LogLinesOf(run.memory.lineLog());
  ASSERT_GE(logLines.size(), 2u);
  EXPECT_EQ(logLines[logLines.size() - 2], "Error 7 at pgm-ctr: 9001");
  EXPECT_EQ(logLines.back(), "zelvane: out of memory");
  EXPECT_EQ(ErrorLines(logLines).size(), 1u);
  EXPECT_EQ(log.openAtFault().size(), c.open);
  EXPECT_EQ(log.closedAfterFault(), Reversed(log.openAtFault()));
  EXPECT_EQ(run.memory.OpenHandleCount(), 0u);
  EXPECT_EQ(run.memory.Content(kFileBaseName), testing::FileBaseOf(kSmallDisk.records));
}

INSTANTIATE_TEST_SUITE_P(Calls, OutOfMemoryTest,
                         ::testing::Values(MemoryFault{"SearchingForTheFileBase", Call::kFindFirst, 1, 0},
                                           MemoryFault{"ReadingTheFirstPass", Call::kReadAt, 2, 1},
                                           MemoryFault{"WritingAnEntry", Call::kWrite, 3, 2},
                                           MemoryFault{"CuttingTheGatheringFile", Call::kTruncate, 4, 2}),
                         testing::CaseName());

// --- A refusal while the files are closed after a failure ---

struct ClosingFault {
  const char* name;
  Call call;  // the call that ends the run
  int occurrence;
  DosStatus refusal;
  Call closingCall;  // a call of the closing after the failure
  int closingOccurrence;
  DosStatus closingRefusal;
  std::string message;
  std::size_t leftOpen;  // files the closing gives up on, for the system to close
};

void PrintTo(const ClosingFault& c, std::ostream* out) { *out << c.name; }

class ClosingFaultTest : public ::testing::TestWithParam<ClosingFault> {};

TEST_P(ClosingFaultTest, IsReportedNowhereAndEndsTheClosing) {
  const ClosingFault& c = GetParam();
  ConverterRun run(kSmallDisk);
  run.platform.FailCall(c.call, c.occurrence, c.refusal);
  run.platform.FailCall(c.closingCall, c.closingOccurrence, c.closingRefusal);
  const int exitStatus = run.Go();
  EXPECT_EQ(run.platform.faultsHit(), 2);
  EXPECT_EQ(exitStatus, std::stoi(c.message.substr(std::string(kErrorStart).size())));
  const Lines shown = ShownLines(run.memory);
  EXPECT_EQ(ErrorLines(shown), Lines{c.message});
  EXPECT_EQ(shown.back(), c.message);
  EXPECT_EQ(run.memory.OpenHandleCount(), c.leftOpen);
}

// In a run that fails while A. is written, the closing cuts A. (Truncate 1)
// and closes it (Close 1), then closes the FileBase (Close 2).
INSTANTIATE_TEST_SUITE_P(
    Calls, ClosingFaultTest,
    ::testing::Values(
        ClosingFault{"CutOfTheDirectoryFile", Call::kWrite, 1, DosStatus::DiskFull(), Call::kTruncate, 1,
                     DosStatus::Device(2), "Error 61 at pgm-ctr: 3206", 2},
        ClosingFault{"CloseOfTheDirectoryFile", Call::kWrite, 1, DosStatus::DiskFull(), Call::kClose, 1,
                     DosStatus::Error(6), "Error 61 at pgm-ctr: 3206", 1},
        ClosingFault{"CloseOfTheFileBaseAfterTheDirectoryFile", Call::kWrite, 3, DosStatus::Error(29), Call::kClose,
                     2, DosStatus::Device(12), "Error 72 at pgm-ctr: 3206", 0},
        ClosingFault{"CloseOfTheFileBaseAlone", Call::kLength, 1, DosStatus::Device(4), Call::kClose, 1,
                     DosStatus::Device(2), "Error 72 at pgm-ctr: 2102", 0}),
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
  std::vector<int> writeCalls;   // the number of every Write call, in order
  std::vector<int> readCalls;    // the number of every ReadAt call, in order
};

CleanRun MakeCleanRun() {
  ConverterRun run(kLoopDisk, kFileBaseName, false);
  CleanRun clean;
  run.platform.WatchCalls([&](Call call, int nth) {
    clean.before.push_back(run.OutputFiles());
    if (call == Call::kWrite) clean.writeCalls.push_back(nth);
    if (call == Call::kReadAt) clean.readCalls.push_back(nth);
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
// show " - Done!" only when the failure came at the end-of-run close.
FailedRun JudgeFailedRun(const ConverterRun& run, int failureNumber, const Files& expectedFiles) {
  FailedRun judged;
  const std::string log = run.memory.lineLog();
  const Lines lines = LogLinesOf(log);
  const std::string start = kErrorStart + std::to_string(failureNumber) + " at pgm-ctr: ";
  if (ErrorLines(lines).size() != 1 || lines.size() < 2 || !lines.back().starts_with(start) ||
      !lines[lines.size() - 2].empty()) {
    judged.wrong = "the log does not end with one message \"" + start + "...\" after an empty line:\n" + log;
    return judged;
  }
  judged.location = static_cast<std::uint32_t>(std::stoul(lines.back().substr(start.size())));
  if (!IsFailureLocation(judged.location)) judged.wrong += "no such location: " + lines.back() + "; ";
  const bool done = std::find(lines.begin(), lines.end(), kDone) != lines.end();
  if (done != (judged.location == static_cast<std::uint32_t>(failure::FailureLocation::kEndOfRunClose))) {
    judged.wrong += "\"" + std::string(kDone) + "\" " + (done ? "shown" : "missing") + "; ";
  }
  if (run.memory.Content(kFileBaseName) != testing::FileBaseOf(kLoopDisk.records)) {
    judged.wrong += "the FileBase changed; ";
  }
  if (run.memory.OpenHandleCount() != 0) judged.wrong += "a handle was left open; ";
  if (run.platform.closedAfterFault() != Reversed(run.platform.openAtFault())) {
    judged.wrong += "the open files were not closed most recently opened first; ";
  }
  judged.wrong += WhatIsWrongWithTheFiles(run.OutputFiles(), expectedFiles);
  return judged;
}

TEST(EveryCallInTurnTest, FailingAnyOneCallEndsWithOneMessageAndLosesNoByte) {
  const DosStatus refusals[] = {DosStatus::Error(5), DosStatus::DiskFull(), DosStatus::Device(2),
                                DosStatus::Error(29)};
  const int calls = static_cast<int>(Clean().before.size());
  ASSERT_GT(calls, 0);
  std::map<int, std::uint32_t> locationOfCall;  // the same whatever the refusal
  Lines problems;
  for (const DosStatus& refusal : refusals) {
    const int failureNumber = failure::FailureForRefusal(refusal, 3);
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
      if (!run.platform.faultHit() || exitStatus != failureNumber) {
        problems.push_back(which + ": exit status " + std::to_string(exitStatus));
        continue;
      }
      const FailedRun judged = JudgeFailedRun(run, failureNumber, Clean().before[static_cast<std::size_t>(nth - 1)]);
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
  EXPECT_EQ(locations, (std::set<std::uint32_t>{1101, 1103, 2101, 2102, 2104, 3201, 3202, 3203, 3204, 3205, 3206,
                                                3207, 3208, 3209, 3210, 3211, 3212}));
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
      const FailedRun judged = JudgeFailedRun(run, 61, expected);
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
