// The built program started the way scripts, cron and daemons start it:
// with standard descriptors closed, its log on a pipe nobody reads, under a
// file-size or memory limit, in a working directory that was removed.
// Whatever the surroundings, the directory files must come out as a normal
// run writes them, or the run must end with its failure message and
// number; never killed without a word, never with the log inside a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/conversion_runs.h"
#include "support/program_texts.h"
#include "support/records.h"
#include "support/requirements.h"
#include "support/sanitized.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kSampleName[] = "sample.fb";

// A directory holding the sample FileBase.
void PutSample(const TemporaryDirectory& directory) { PlaceSample(directory, kSampleName); }

RunOptions SampleRunIn(const TemporaryDirectory& directory) { return In(directory, {kSampleName}); }

// The files of an undisturbed run on the sample, FileBase included.
Files NormalRunFiles() {
  const CleanRun clean = RunCleanly(Sample(), kSampleName);
  EXPECT_EQ(clean.run.exitStatus, 0) << clean.run.stderrBytes;
  return clean.files;
}

struct ClosedDescriptorsCase {
  const char* name;
  std::vector<int> closed;
};

class ClosedDescriptorsTest : public ::testing::TestWithParam<ClosedDescriptorsCase> {};

// A closed 2 is the one that matters: the first file opened after it would
// take its number and the line log with it.
TEST_P(ClosedDescriptorsTest, TheDirectoryFilesHoldNoLogLines) {
  TemporaryDirectory directory;
  PutSample(directory);
  RunOptions options = SampleRunIn(directory);
  options.closedDescriptors = GetParam().closed;
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(EntriesOf(directory.path()), NormalRunFiles());
}

INSTANTIATE_TEST_SUITE_P(ProcessEnvironment, ClosedDescriptorsTest,
                         ::testing::Values(ClosedDescriptorsCase{"InputAndError", {0, 2}},
                                         ClosedDescriptorsCase{"OutputAndError", {1, 2}},
                                         ClosedDescriptorsCase{"AllThree", {0, 1, 2}}),
                         CaseName());

// With every standard descriptor closed and room for one descriptor
// only, 1 cannot be filled: the program ends with 67 before it does
// anything, which could reach what takes the place of standard output or
// error. Asked for --help, which opens no file: a conversion under that
// limit would end with 67 all the same, at the FileBase's open, and a
// start-up that went on would answer on the closed standard output (51).
TEST(ProcessEnvironment, AStandardDescriptorThatCannotBeFilledEndsWith67) {
  ZELVANE_SKIP_WITHOUT_TOOL("prlimit");
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot run with every handle taken; the plain build runs this";
  TemporaryDirectory directory;
  PutSample(directory);
  const Files before = EntriesOf(directory.path());
  RunOptions options = In(directory.path(), {"--help"});
  options.commandPrefix = {"prlimit", "--nofile=1:1"};
  options.closedDescriptors = {0, 1, 2};
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, 67);
  EXPECT_EQ(EntriesOf(directory.path()), before);
}

// A minimal container or chroot has no /dev/null: a closed descriptor is
// then filled with one that takes no writes, never left for a directory
// file. The run gets a mount namespace of its own whose /dev is empty.
TEST(ProcessEnvironment, WithoutANullDeviceTheDirectoryFilesHoldNoLogLines) {
  ZELVANE_SKIP_UNLESS_ROOT("to mount over /dev in a namespace of its own");
  ZELVANE_SKIP_WITHOUT_TOOL("unshare");
  const RunOptions probe = RunOf("unshare").With({"-m", "true"});
  if (RunWithoutTerminal(probe).exitStatus != 0) GTEST_SKIP() << "this system allows no mount namespace";
  const Files normal = NormalRunFiles();
  for (const std::vector<int>& closed : {std::vector<int>{1, 2}, std::vector<int>{0, 1, 2}}) {
    SCOPED_TRACE("closed: " + ::testing::PrintToString(closed));
    TemporaryDirectory directory;
    PutSample(directory);
    RunOptions options = SampleRunIn(directory);
    options.commandPrefix = {"unshare", "-m", "/bin/sh", "-c",
                             "mount -t tmpfs none /dev && ! test -e /dev/null && exec \"$@\"", "sh"};
    options.closedDescriptors = closed;
    const ProcessRun run = RunWithoutTerminal(options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(EntriesOf(directory.path()), normal);
  }
}

// A log reader that went away (`zelvane fb 2>&1 | head`) must not end the
// run: complete files from an earlier run would be left emptied.
TEST(ProcessEnvironment, ALogNobodyReadsIsLostQuietlyAndTheRunCompletes) {
  TemporaryDirectory directory;
  const Files normal = NormalRunFiles();
  for (const auto& [name, bytes] : normal) WriteFile(directory / name, bytes);
  RunOptions options = SampleRunIn(directory);
  options.standardErrorReaderGone = true;
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(EntriesOf(directory.path()), normal);
}

struct LateReaderCase {
  const char* name;
  // The last IdCode's name taken by a directory: the run fails at its end.
  bool lastFileInTheWay;
};

class LateReaderTest : public ::testing::TestWithParam<LateReaderCase> {};

// A parent that set its pipe non-blocking and reads it late: the program
// finds the pipe full long before the end, and must wait, not drop lines.
TEST_P(LateReaderTest, ANonBlockingLogReadLateGetsEveryLine) {
  constexpr int kIdCodes = 400;  // their "-> Building " lines fill the pipe
  std::vector<RecordSource> records;
  for (int i = 0; i < kIdCodes; ++i) records.push_back(Entry(Numbered("A", i)));
  const auto runOnce = [&](bool readLate) {
    TemporaryDirectory directory;
    WriteFile(directory / kSampleName, FileBaseOf(records));
    if (GetParam().lastFileInTheWay) fs::create_directory(directory / (Numbered("A", kIdCodes - 1) + "."));
    RunOptions options = SampleRunIn(directory);
    options.standardErrorReadLate = readLate;
    const ProcessRun run = RunWithoutTerminal(options);
    return std::make_pair(run, EntriesOf(directory.path()));
  };
  const auto [normalRun, normalFiles] = runOnce(false);
  const auto [lateRun, lateFiles] = runOnce(true);
  EXPECT_EQ(lateRun.exitStatus, normalRun.exitStatus);
  EXPECT_EQ(lateRun.exitStatus == 0, !GetParam().lastFileInTheWay) << normalRun.stderrBytes;
  EXPECT_GT(normalRun.stderrBytes.size(), std::size_t{kLatePipeBytes});
  EXPECT_EQ(lateRun.stderrBytes, normalRun.stderrBytes);
  EXPECT_EQ(lateFiles, normalFiles);
}

INSTANTIATE_TEST_SUITE_P(ProcessEnvironment, LateReaderTest,
                         ::testing::Values(LateReaderCase{"ARunThatEndsNormally", false},
                                           LateReaderCase{"ARunThatFailsAtItsEnd", true}),
                         CaseName());

struct FileSizeLimitCase {
  const char* name;
  // Where the limit lies in the first directory file, UTIL.
  std::size_t (*limitIn)(const std::string& util);
  const char* location;  // of the write that meets it
  const char* diagnostic;
};

class FileSizeLimitTest : public ::testing::TestWithParam<FileSizeLimitCase> {};

// A write that starts at the limit would raise SIGXFSZ; one that crosses
// it stores what fits. Either way the disk is full for the program.
TEST_P(FileSizeLimitTest, EndsWith61AtTheWriteThatMeetsTheLimit) {
  ZELVANE_SKIP_WITHOUT_TOOL("prlimit");
  if (kCoverageBuild) GTEST_SKIP() << "a coverage build cannot write its counts under a file-size limit; the plain build runs this";
  const std::string util = NormalRunFiles().at("UTIL.");
  const std::size_t limit = GetParam().limitIn(util);
  TemporaryDirectory directory;
  PutSample(directory);
  RunOptions options = SampleRunIn(directory);
  options.commandPrefix = {"prlimit", "--fsize=" + std::to_string(limit)};
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, 61);
  EXPECT_TRUE(run.stderrBytes.ends_with(std::string("\n\nError 61 at pgm-ctr: ") + GetParam().location + "\n" +
                                        GetParam().diagnostic + "\n"))
      << run.stderrBytes;
  EXPECT_EQ(ReadFile(directory / "UTIL."), util.substr(0, limit));
  EXPECT_FALSE(fs::exists(directory / "GAMES."));
}

INSTANTIATE_TEST_SUITE_P(
    ProcessEnvironment, FileSizeLimitTest,
    ::testing::Values(
        FileSizeLimitCase{"AtTheLineEndOfTheFirstLine", [](const std::string& util) { return util.find("\r\n"); },
                          "3207", "zelvane: UTIL.: File too large"},
        FileSizeLimitCase{"AtTheStartOfTheSecondLine", [](const std::string& util) { return util.find("\r\n") + 2; },
                          "3206", "zelvane: UTIL.: File too large"},
        FileSizeLimitCase{"InsideTheFirstLine", [](const std::string&) -> std::size_t { return 20; }, "3206",
                          "zelvane: UTIL.: only part could be written"}),
    CaseName());

// `cd d && rmdir ../d && zelvane ...`: the directory the files go to is
// gone, which is "path not found", not a FileBase that vanished.
TEST(ProcessEnvironment, ARemovedWorkingDirectoryEndsWith76AtTheFirstDirectoryFile) {
  TemporaryDirectory fileBaseHome;
  PutSample(fileBaseHome);
  TemporaryDirectory parent;
  const std::string doomed = parent / "d";
  fs::create_directory(doomed);
  RunOptions options = ConverterRun().In(doomed).With({fileBaseHome / kSampleName});
  options.commandPrefix = {"/bin/sh", "-c", "rmdir \"$PWD\" && exec \"$@\"", "sh"};
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, 76);
  // Refused before its "-> Building " line, at the open of the first
  // directory file: the look at its entry finds the directory gone.
  EXPECT_TRUE(run.stderrBytes.ends_with(
      "Building Quorvex directory files...\n\nError 76 at pgm-ctr: 3201\nzelvane: .: No such file or directory\n"))
      << run.stderrBytes;
  EXPECT_FALSE(fs::exists(doomed));
}

// A terminal of the largest size needs more memory for its screen than the
// limit leaves: the failure goes to the line log, since no console could be
// made, and the terminal is never drawn on. A screen costs its text and a
// little per line (about 1.5 MB for 65535 lines, twice: the console's and
// the terminal's), so the limit is only just above what a run on an
// ordinary terminal needs (about 5.5 MB of address space; 6 MB is enough).
TEST(ProcessEnvironment, AScreenThatFindsNoMemoryEndsWith7OnTheLineLog) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot run under a memory limit; the plain build runs this";
  ZELVANE_SKIP_WITHOUT_TOOL("prlimit");
  ZELVANE_SKIP_WITHOUT_TOOL("stty");
  TemporaryDirectory directory;
  PutSample(directory);
  RunOptions options = SampleRunIn(directory);
  options.commandPrefix = {"/bin/sh", "-c", "stty rows 65535 cols 65535 && exec \"$@\"", "sh", "prlimit",
                           "--as=6500000"};
  const TerminalRun run = RunOnTerminal(options);
  EXPECT_EQ(run.exitStatus, 7);
  EXPECT_EQ(run.stderrBytes, "\nError 7 at pgm-ctr: 9001\nzelvane: out of memory\n");
  EXPECT_EQ(run.rows, std::vector<std::string>(25, ""));
  EXPECT_FALSE(fs::exists(directory / "UTIL."));
}

// Every address-space limit, a page apart, from one the program cannot even
// be loaded in up to the first one a whole run fits in. Memory may run out
// anywhere along the start-up, even before the C++ runtime holds the
// reserve it throws exceptions from: each run ends with failure 7 or
// converts the sample in full, never killed by a signal.
TEST(ProcessEnvironment, MemoryRunningOutAtAnyPointOfTheStartEndsWith7) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot run under a memory limit; the plain build runs this";
  if (kCoverageBuild) GTEST_SKIP() << "a coverage build needs memory of its own at exit; the plain build runs this";
  ZELVANE_SKIP_WITHOUT_TOOL("prlimit");
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kLowest = 4 << 20;
  constexpr std::size_t kHighest = 64 << 20;
  const Files normal = NormalRunFiles();
  bool neverLoaded = false;
  bool completed = false;
  for (std::size_t limit = kLowest; limit <= kHighest && !completed; limit += kPage) {
    SCOPED_TRACE("address space " + std::to_string(limit));
    TemporaryDirectory directory;
    PutSample(directory);
    RunOptions options = SampleRunIn(directory);
    options.commandPrefix = {"prlimit", "--as=" + std::to_string(limit)};
    const ProcessRun run = RunWithoutTerminal(options);
    switch (run.exitStatus) {
      case 127:  // the loader found no room: none of the program ran, nothing was shown or written
        EXPECT_EQ(run.stderrBytes.find(kBannerLines.front()), std::string::npos) << run.stderrBytes;
        EXPECT_EQ(EntriesOf(directory.path()), (Files{{kSampleName, normal.at(kSampleName)}}));
        neverLoaded = true;
        break;
      case 7:
        EXPECT_TRUE(run.stderrBytes.ends_with("\nError 7 at pgm-ctr: 9001\nzelvane: out of memory\n"))
            << run.stderrBytes;
        EXPECT_EQ(run.stderrBytes.find(" - Done!"), std::string::npos) << run.stderrBytes;
        break;
      case 0:
        EXPECT_EQ(EntriesOf(directory.path()), normal);
        completed = true;
        break;
      default:
        ADD_FAILURE() << "exit status " << run.exitStatus << ", signal " << run.terminatingSignal
                      << "; the log: " << run.stderrBytes;
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_TRUE(neverLoaded) << "the lowest limit, " << kLowest << ", let the program load";
  EXPECT_TRUE(completed) << "no run completed up to " << kHighest;
}

// Memory may also run out before the run begins, while the arguments are
// joined into the FileBase's name: a long command line makes that step
// need more memory than the loader. Every limit ends the way an unlimited
// run of that command line ends, or with failure 7, never by a signal.
TEST(ProcessEnvironment, MemoryRunningOutWhileTheArgumentsAreJoinedEndsWith7) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot run under a memory limit; the plain build runs this";
  if (kCoverageBuild) GTEST_SKIP() << "a coverage build needs memory of its own at exit; the plain build runs this";
  ZELVANE_SKIP_WITHOUT_TOOL("prlimit");
  constexpr std::size_t kStep = 64 << 10;
  constexpr std::size_t kLowest = 4 << 20;
  constexpr std::size_t kHighest = 96 << 20;
  TemporaryDirectory directory;
  // Each argument below the kernel's limit for one (32 pages).
  RunOptions options =
      ConverterRun().In(directory).With(std::vector<std::string>(12, std::string((128 << 10) - 1, 'X')));
  const ProcessRun unlimited = RunWithoutTerminal(options);
  bool sawFailure7 = false;
  bool ended = false;
  for (std::size_t limit = kLowest; limit <= kHighest && !ended; limit += kStep) {
    SCOPED_TRACE("address space " + std::to_string(limit));
    options.commandPrefix = {"prlimit", "--as=" + std::to_string(limit)};
    const ProcessRun run = RunWithoutTerminal(options);
    if (run.exitStatus == 7) {
      EXPECT_TRUE(run.stderrBytes.ends_with("\nError 7 at pgm-ctr: 9001\nzelvane: out of memory\n"))
          << run.stderrBytes.substr(0, 200);
      sawFailure7 = true;
    } else if (run.exitStatus == unlimited.exitStatus) {
      ended = true;
    } else if (run.exitStatus != 127) {  // 127: the loader found no room
      ADD_FAILURE() << "exit status " << run.exitStatus << ", signal " << run.terminatingSignal;
      break;
    }
  }
  EXPECT_TRUE(sawFailure7) << "no limit let the program start and then ran out";
  EXPECT_TRUE(ended) << "no run ended as the unlimited one (" << unlimited.exitStatus << ") up to " << kHighest;
}

}  // namespace
}  // namespace zelvane::testing
