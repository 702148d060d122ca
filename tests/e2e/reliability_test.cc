// The built program against real file systems that misbehave: a disk that
// fills up, no file handle left, files and directories the user may not
// write or read, FileBases that are not plain files. Each fault is set up
// for real. The tests run as root, and root may write anything, so every
// permission case runs the program as the unprivileged user 65534.
//
// Whatever happens, the FileBase must be byte for byte what it was, the
// directory files closed before a failure complete, the one being written
// a true prefix of its complete self, and the run must end with one failure
// message and the failure number as exit status, or with " - Done!" and 0.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/case_name.h"
#include "support/conversion_runs.h"
#include "support/records.h"
#include "support/requirements.h"
#include "support/tmpfs_mount.h"
#include "support/unprivileged_scratch.h"
#include "support/sanitized.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"
#include "support/program_texts.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;


std::size_t CountStartingWith(const Lines& lines, const std::string& start) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
}

constexpr auto kReadable = kPrivate | fs::perms::group_read | fs::perms::others_read;
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

const std::string kLongText =
    "A long description that goes on and on, with words enough for several lines of the directory file, so "
    "that the output of this IdCode grows faster than its part of the FileBase does.";

// One record of A, many long ones of B, one of C.
std::vector<RecordSource> ThreeIdCodes(int recordsOfB) {
  std::vector<RecordSource> records = {Entry("A", "ONE.ZIP", "the first")};
  for (int i = 0; i < recordsOfB; ++i) records.push_back(Entry("B", "F" + std::to_string(i) + ".ZIP", kLongText));
  records.push_back(Entry("C", "LAST.ZIP", "the last"));
  return records;
}

// --- The disk fills up ---

// 16 KiB hold the FileBase (18 records, two pages), A. (one page) and the
// first page of B., which needs two.
TEST(DiskFullTest, EndsWith61AndKeepsEveryByteThatFitted) {
  ZELVANE_SKIP_WITHOUT_TOOL("tmux");
  const std::vector<RecordSource> records = ThreeIdCodes(16);
  const Files clean = CleanConversion(records);
  ASSERT_GT(clean.at("B.").size(), 4096u) << "B. must need more than the room left for it";

  TemporaryDirectory scratch;
  const std::string workingDirectory = scratch / "disk";
  TmpfsMount disk(workingDirectory, "size=16k");
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.whyNot()
                 << "): the disk-full run needs a small file system of its own, which takes root";
  }
  const std::string fileBase = FileBaseOf(records);
  WriteFile(workingDirectory + "/" + kFileBaseName, fileBase);

  const TerminalRun run = RunOnTerminal(In(workingDirectory, {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 61);
  // Below the last "-> Building " line: an empty line and the one message.
  const auto last = std::find(run.rows.rbegin(), run.rows.rend(), std::string(kBuilding) + "B.");
  ASSERT_NE(last, run.rows.rend()) << "no \"-> Building B.\" line";
  const auto row = static_cast<std::size_t>(run.rows.rend() - last);  // the row below it, from 0
  ASSERT_LT(row + 1, run.rows.size());
  EXPECT_EQ(run.rows[row], "");
  EXPECT_TRUE(run.rows[row + 1] == "Error 61 at pgm-ctr: 3206" || run.rows[row + 1] == "Error 61 at pgm-ctr: 3207")
      << run.rows[row + 1];
  EXPECT_EQ(CountStartingWith(run.rows, kBuilding), 2u);
  EXPECT_EQ(CountStartingWith(run.rows, "Error "), 1u);
  // The prompt's place: the start of the row below the message.
  EXPECT_EQ(run.cursorLine, static_cast<int>(row) + 3);
  EXPECT_EQ(run.cursorColumn, 1);

  Files left = EntriesOf(workingDirectory);
  EXPECT_EQ(left[kFileBaseName], fileBase);
  EXPECT_EQ(left["A."], clean.at("A."));
  const std::string& partial = left["B."];
  EXPECT_FALSE(partial.empty());
  EXPECT_LT(partial.size(), clean.at("B.").size());
  EXPECT_TRUE(clean.at("B.").starts_with(partial)) << "B. holds other bytes than a clean run's first ones";
  // Every byte that fitted was written: the disk is full to the last block.
  EXPECT_EQ(disk.FreeBlocks(), 0u);
  EXPECT_EQ(left.size(), 3u) << "C. must not exist";
}

// --- No file handle left ---

// The program may get only the standard handles and the lowest free ones up
// to the limit; whatever handles the test process holds are closed first,
// so that the limit alone decides.
RunOptions WithHandleLimit(RunOptions options, int limit) {
  const std::string closeInherited =
      "for fd in /proc/self/fd/*; do n=${fd##*/}; if [ \"$n\" -gt 2 ]; then eval \"exec $n>&-\"; fi; done; "
      "exec prlimit --nofile=" + std::to_string(limit) + ":" + std::to_string(limit) + " \"$@\"";
  options.commandPrefix = {"bash", "-c", closeInherited, "bash"};
  return options;
}

// The standard handles take 0 to 2, and the loader needs one more to start
// the program at all. With four, the existence test reads the directory
// with a handle of its own and gives it back; the FileBase then keeps it
// for the whole run, so the lock on the current directory, taken before
// the first directory file, finds none left. With five, the lock keeps the
// fifth, and the first directory file, which is looked at without a handle
// and found absent, finds none left to be created with.
TEST(HandleLimitTest, EndsWith67AtTheStepThatNeededOne) {
  // The sanitizers' runtime needs spare handles of its own while it checks a
  // call (a pipe, to probe memory); with none left it reports errors that
  // are not there.
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot run with every handle taken; the plain build runs this";
  ZELVANE_SKIP_WITHOUT_TOOL("prlimit");
  ZELVANE_SKIP_WITHOUT_TOOL("bash");
  const std::tuple<int, std::string, std::string> cases[] = {
      {4, "Error 67 at pgm-ctr: 3212", "zelvane: .: Too many open files"},
      {5, "Error 67 at pgm-ctr: 3202", "zelvane: A.: Too many open files"}};
  for (const auto& [limit, message, diagnostic] : cases) {
    SCOPED_TRACE("at most " + std::to_string(limit) + " handles");
    TemporaryDirectory directory;
    const std::string fileBase = FileBaseOf(ThreeIdCodes(1));
    WriteFile(directory / kFileBaseName, fileBase);
    const ProcessRun run = RunWithoutTerminal(WithHandleLimit(In(directory.path(), {kFileBaseName}), limit));
    EXPECT_EQ(run.exitStatus, 67) << run.stderrBytes;
    EXPECT_EQ(LastLines(run, 4),
              (Lines{"Second Pass...  Building Quorvex directory files...", "", message, diagnostic}))
        << run.stderrBytes;
    EXPECT_EQ(EntriesOf(directory.path()), (Files{{kFileBaseName, fileBase}}));
  }
}

// --- Files and directories the user may not write ---

struct UnwritableFileCase {
  const char* name;
  uid_t owner;
  fs::perms mode;
  std::string diagnostic;
};

class UnwritableOutputFileTest : public UnprivilegedRunTest<::testing::TestWithParam<UnwritableFileCase>> {};

// Read-only for everyone, or writable by its owner and group but not by this
// user: either way B. is left as it was.
TEST_P(UnwritableOutputFileTest, EndsWith75BeforeItsBuildingLine) {
  const std::vector<RecordSource> records = ThreeIdCodes(2);
  const Files clean = CleanConversion(records);
  const std::string directory = scratch_.Board(kUnprivileged, kOpenDirectory);
  const std::string fileBase = FileBaseOf(records);
  UnprivilegedScratch::PlaceFileBase(directory, fileBase, kUnprivileged, kReadable);
  WriteFile(directory + "/B.", "the list of an earlier run\r\n");
  UnprivilegedScratch::Own(directory + "/B.", GetParam().owner, GetParam().mode);

  const ProcessRun run = RunWithoutTerminal(scratch_.Run(directory, {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 75) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 4), (Lines{"-> Building A.", "", "Error 75 at pgm-ctr: 3201", GetParam().diagnostic}))
      << run.stderrBytes;
  EXPECT_EQ(EntriesOf(directory), (Files{{kFileBaseName, fileBase},
                                         {"A.", clean.at("A.")},
                                         {"B.", "the list of an earlier run\r\n"}}));
}

INSTANTIATE_TEST_SUITE_P(
    PermissionTest, UnwritableOutputFileTest,
    ::testing::Values(UnwritableFileCase{"ReadOnlyForEveryone", kUnprivileged, kReadOnly, "zelvane: B.: read-only file"},
                      UnwritableFileCase{"WritableByItsOwnerAndGroupOnly", kRoot,
                                         kReadOnly | fs::perms::owner_write | fs::perms::group_write,
                                         "zelvane: B.: Permission denied"}),
    CaseName());

class PermissionTest : public UnprivilegedRunTest<> {};

TEST_F(PermissionTest, AWorkingDirectoryTheUserMayNotWriteFailsAtTheFirstCreate) {
  const std::string directory = scratch_.Board(kRoot, kOpenDirectory);
  const std::string fileBase = FileBaseOf(ThreeIdCodes(2));
  UnprivilegedScratch::PlaceFileBase(directory, fileBase, kRoot, kReadable);

  const ProcessRun run = RunWithoutTerminal(scratch_.Run(directory, {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 75) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 4), (Lines{"Second Pass...  Building Quorvex directory files...", "",
                                      "Error 75 at pgm-ctr: 3202", "zelvane: A.: Permission denied"}))
      << run.stderrBytes;
  EXPECT_EQ(EntriesOf(directory), (Files{{kFileBaseName, fileBase}}));
}

// A directory the user may write and enter but not read cannot be opened
// to be locked: the run goes on unlocked, as on a file system without
// locks, and converts.
TEST_F(PermissionTest, AWorkingDirectoryThatMayBeWrittenButNotReadRunsUnlocked) {
  const std::vector<RecordSource> records = ThreeIdCodes(2);
  const Files clean = CleanConversion(records);
  const std::string directory =
      scratch_.Board(kRoot, fs::perms::owner_all | fs::perms::group_write | fs::perms::group_exec |
                                fs::perms::others_write | fs::perms::others_exec);
  UnprivilegedScratch::PlaceFileBase(directory, FileBaseOf(records), kRoot, kReadable);

  const ProcessRun run = RunWithoutTerminal(scratch_.Run(directory, {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 1), Lines{std::string(kDone)}) << run.stderrBytes;
  Files left = EntriesOf(directory);
  left.erase(kFileBaseName);
  EXPECT_EQ(left, clean);
}

// --- FileBases that are not plain readable files ---

struct StrangeFileBase {
  const char* name;
  // Sets up the working directory; gives the argument that names it.
  std::function<std::string(const std::string& directory)> setUp;
  bool unprivileged;
  int exitStatus;
  std::string lastLine;
  // Runs the program through this (after the unprivileged user's prefix).
  std::vector<std::string> commandPrefix = {};
  std::string diagnostic = {};  // for a failure: the line after its message
};

class StrangeFileBaseTest : public ::testing::TestWithParam<StrangeFileBase> {};

TEST_P(StrangeFileBaseTest, EndsCleanlyAndChangesNothing) {
  const StrangeFileBase& c = GetParam();
  if (c.unprivileged) {
    ZELVANE_SKIP_UNLESS_ROOT("to run the program as another user");
    ZELVANE_SKIP_WITHOUT_TOOL("setpriv");
  }
  UnprivilegedScratch scratch;
  // Root's, so that the other user may not write in it; anyone else can
  // only give it to themselves.
  const uid_t owner = c.unprivileged ? kRoot : geteuid();
  const std::string directory = scratch.Board(owner, kOpenDirectory);
  const std::string argument = c.setUp(directory);
  const Files before = EntriesOf(directory);

  RunOptions options = c.unprivileged ? scratch.Run(directory, {argument}) : In(directory, {argument});
  options.commandPrefix.insert(options.commandPrefix.end(), c.commandPrefix.begin(), c.commandPrefix.end());
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.stderrBytes;
  const Lines lines = LogLinesOf(run.stderrBytes);
  ASSERT_GE(lines.size(), 2u) << run.stderrBytes;
  EXPECT_EQ(CountStartingWith(lines, "Error "), c.exitStatus == 0 ? 0u : 1u) << run.stderrBytes;
  if (c.exitStatus == 0) {
    EXPECT_EQ(lines.back(), c.lastLine) << run.stderrBytes;
  } else {
    ASSERT_GE(lines.size(), 3u) << run.stderrBytes;
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"", c.lastLine, c.diagnostic})) << run.stderrBytes;
  }
  EXPECT_EQ(CountStartingWith(lines, kBuilding), 0u) << "no directory file for what holds no records";
  EXPECT_EQ(EntriesOf(directory), before);
}

// Only a FIFO that nobody writes to: the converter must not wait for one.
std::string MakeFifo(const std::string& directory) {
  EXPECT_EQ(mkfifo((directory + "/" + kFileBaseName).c_str(), 0644), 0) << std::strerror(errno);
  return kFileBaseName;
}

// A socket bound to the name FB.DAT, which no open may reach: it is
// refused for what the look shows, without an open (which would say ENXIO,
// and read as an entry replaced since the look).
std::string MakeSocket(const std::string& directory) {
  const std::string path = directory + "/" + kFileBaseName;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  EXPECT_LT(path.size(), sizeof(address.sun_path)) << path;
  std::copy(path.begin(), path.end(), address.sun_path);
  const int bound = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
  close(bound);
  return kFileBaseName;
}

// `zelvane <(cat FB.DAT)`: the program is given /dev/fd/N, a pipe that
// bash fills; the FileBase itself lies beside it.
std::string FileBaseForProcessSubstitution(const std::string& directory) {
  WriteFile(directory + "/" + kFileBaseName, FileBaseOf(ThreeIdCodes(1)));
  return "(unused)";
}
const std::vector<std::string> kThroughProcessSubstitution = {
    "bash", "-c", std::string("exec \"$1\" <(cat ") + kFileBaseName + ")", "bash"};


// A directory "sub" in the working directory; gives `argument`.
std::function<std::string(const std::string&)> MakeSubdirectory(std::string argument) {
  return [argument](const std::string& directory) {
    fs::create_directory(directory + "/sub");
    return argument;
  };
}

// A readable, empty FileBase home/fb.dat, in a directory of mode 0711.
std::string MakeUnlistableHome(const std::string& directory) {
  const std::string home = directory + "/home";
  fs::create_directory(home);
  WriteFile(home + "/fb.dat", "");
  UnprivilegedScratch::Own(home + "/fb.dat", kRoot, kReadable);
  UnprivilegedScratch::Own(home, kRoot, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  return "home/fb.dat";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StrangeFileBaseTest,
    ::testing::Values(
        // "." and ".." name directories, as a name of one does.
        StrangeFileBase{"Dot", [](const std::string&) { return std::string("."); }, false, 75,
                        "Error 75 at pgm-ctr: 2101", {}, "zelvane: .: Is a directory"},
        StrangeFileBase{"DotDot", [](const std::string&) { return std::string(".."); }, false, 75,
                        "Error 75 at pgm-ctr: 2101", {}, "zelvane: ..: Is a directory"},
        StrangeFileBase{"DotInADirectory", MakeSubdirectory("sub/."), false, 75, "Error 75 at pgm-ctr: 2101", {},
                        "zelvane: sub/.: Is a directory"},
        StrangeFileBase{"DotDotInADirectory", MakeSubdirectory("Sub/.."), false, 75, "Error 75 at pgm-ctr: 2101",
                        {}, "zelvane: sub/..: Is a directory"},
        // A home directory that others may enter but not list: the name
        // spelled as on disk is found without a listing; any other spelling
        // needs one, which is refused.
        StrangeFileBase{"InADirectoryThatMayBeEnteredButNotListed", MakeUnlistableHome, true, 0, " - Done!"},
        StrangeFileBase{"OtherwiseSpelledInADirectoryThatMayNotBeListed",
                        [](const std::string& directory) {
                          MakeUnlistableHome(directory);
                          return std::string("home/Fb.dat");
                        },
                        true, 75, "Error 75 at pgm-ctr: 1101", {}, "zelvane: home: Permission denied"},
        // Not regular files: no length to count records by, and a pipe
        // cannot be read twice. Refused at the open, before the first pass.
        StrangeFileBase{"Fifo", MakeFifo, false, 75, "Error 75 at pgm-ctr: 2101", {},
                        "zelvane: FB.DAT: not a regular file"},
        StrangeFileBase{"Socket", MakeSocket, false, 75, "Error 75 at pgm-ctr: 2101", {},
                        "zelvane: FB.DAT: not a regular file"},
        StrangeFileBase{"DevNull", [](const std::string&) { return std::string("/dev/null"); }, false, 75,
                        "Error 75 at pgm-ctr: 2101", {}, "zelvane: /dev/null: not a regular file"},
        // The runner's standard input is /dev/null, a character device.
        StrangeFileBase{"DevStdin", [](const std::string&) { return std::string("/dev/stdin"); }, false, 75,
                        "Error 75 at pgm-ctr: 2101", {}, "zelvane: /dev/stdin: not a regular file"},
        StrangeFileBase{"ProcessSubstitution", FileBaseForProcessSubstitution, false, 75,
                        "Error 75 at pgm-ctr: 2101", kThroughProcessSubstitution, "zelvane: /dev/fd/63: not a regular file"},
        // A regular file of no length holds no record: nothing to convert.
        StrangeFileBase{"EmptyFile",
                        [](const std::string& directory) {
                          WriteFile(directory + "/" + kFileBaseName, "");
                          return std::string(kFileBaseName);
                        },
                        false, 0, kDone},
        // A FileBase that is gone is a failure: nothing is made in its place.
        StrangeFileBase{"LinkToNothing",
                        [](const std::string& directory) {
                          fs::create_symlink("gone.dat", directory + "/" + kFileBaseName);
                          return std::string(kFileBaseName);
                        },
                        false, 53, "Error 53 at pgm-ctr: 2101", {},
                        "zelvane: FB.DAT: No such file or directory"}),
    CaseName());

// --- A successful run ---

// Read-only, and owned by another user: still converted, and never touched.
class FileBaseUnchangedTest : public UnprivilegedRunTest<> {};

TEST_F(FileBaseUnchangedTest, ASuccessfulRunLeavesTheFileBaseAsItWas) {
  const std::vector<RecordSource> records = ThreeIdCodes(3);
  const Files clean = CleanConversion(records);
  const std::string directory = scratch_.Board(kUnprivileged, kOpenDirectory);
  const std::string fileBase = FileBaseOf(records);
  const std::string path = UnprivilegedScratch::PlaceFileBase(directory, fileBase, kRoot, kReadOnly);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  const ProcessRun run = RunWithoutTerminal(scratch_.Run(directory, {"fb.dat"}));
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 1), Lines{kDone});
  Files expected = clean;
  expected[kFileBaseName] = fileBase;
  EXPECT_EQ(EntriesOf(directory), expected);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

// Run from cron with standard error on a full disk: the log is lost, the
// conversion is not.
TEST(LineLogTest, AStandardErrorThatTakesNothingDoesNotStopTheConversion) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here to stand for a standard error that takes nothing";
  const std::vector<RecordSource> records = ThreeIdCodes(3);
  const Files clean = CleanConversion(records);
  TemporaryDirectory directory;
  WriteFile(directory / kFileBaseName, FileBaseOf(records));
  RunOptions options = In(directory.path(), {kFileBaseName});
  options.commandPrefix = {"sh", "-c", "exec \"$@\" 2>/dev/full", "sh"};
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, 0);
  Files expected = clean;
  expected[kFileBaseName] = FileBaseOf(records);
  EXPECT_EQ(EntriesOf(directory.path()), expected);
}

}  // namespace
}  // namespace zelvane::testing
