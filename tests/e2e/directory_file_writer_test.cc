// The built program against what already stands where a directory file is
// to go: entries it must not write through (links, FIFOs, sockets,
// devices, read-only files, the FileBase itself under another name) and a
// file that another run holds locked. Each is set up for real.
//
// A refused entry ends the run before its "-> Building " line, and every
// entry of the directory, the refused one and what it points to included,
// is left exactly as it was; the files before it are complete.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/conversion_runs.h"
#include "support/records.h"
#include "support/requirements.h"
#include "support/sanitized.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr char kOldList[] = "the list of an earlier run\r\n";
constexpr char kTarget[] = "TARGET.TXT";
constexpr char kTargetBytes[] = "a file the run must never write\n";

// A. first, then B., the name in the way, then C.
std::vector<RecordSource> ThreeIdCodes() {
  return {Entry("A", "ONE.ZIP", "the first"), Entry("B", "TWO.ZIP", "the second"),
          Entry("C", "LAST.ZIP", "the last")};
}

// Closes the descriptor it holds when it goes.
class HeldDescriptor {
 public:
  explicit HeldDescriptor(int fd) : fd_(fd) {}
  HeldDescriptor(HeldDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  HeldDescriptor& operator=(HeldDescriptor&&) = delete;
  ~HeldDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct RefusedEntry {
  const char* name;
  // Puts the FileBase and the entry named B. in `directory`; gives the
  // argument that names the FileBase from there.
  std::function<std::string(const std::string& directory)> setUp;
  std::string diagnostic;  // the line after the failure message
  // Why the case cannot run here, or "" when it can.
  std::function<std::string()> cannotRun = [] { return std::string(); };
};

std::string WriteFileBase(const std::string& directory, const std::string& name) {
  WriteFile(directory + "/" + name, FileBaseOf(ThreeIdCodes()));
  return name;
}

std::string FileBaseAndLink(const std::string& directory, const std::string& linkTarget) {
  fs::create_symlink(linkTarget, directory + "/B.");
  return WriteFileBase(directory, kFileBaseName);
}

std::string NeedsRoot() { return RunningAsRoot() ? "" : "needs root: the case is about what root may write"; }

std::string ReadOnlyOldList(const std::string& directory) {
  WriteFile(directory + "/B.", kOldList);
  fs::permissions(directory + "/B.", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  return WriteFileBase(directory, kFileBaseName);
}

std::string Fifo(const std::string& directory) {
  EXPECT_EQ(mkfifo((directory + "/B.").c_str(), 0666), 0) << std::strerror(errno);
  return WriteFileBase(directory, kFileBaseName);
}

std::string Socket(const std::string& directory) {
  const HeldDescriptor socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = directory + "/B.";
  EXPECT_LT(path.size(), sizeof address.sun_path) << "the scratch path is too long for a socket";
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  return WriteFileBase(directory, kFileBaseName);
}

// mknod takes root, and some containers refuse it even then.
std::string CannotMakeDevices() {
  if (!RunningAsRoot()) return "needs root to make a device node (mknod)";
  TemporaryDirectory probe;
  if (mknod((probe / "probe").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    return std::string("cannot make a device node here (mknod: ") + std::strerror(errno) + ")";
  }
  return "";
}

// The device /dev/null is: opening it for writing would succeed.
std::string CharacterDevice(const std::string& directory) {
  EXPECT_EQ(mknod((directory + "/B.").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
  return WriteFileBase(directory, kFileBaseName);
}

std::string HardLinkToFileBase(const std::string& directory) {
  WriteFileBase(directory, kFileBaseName);
  fs::create_hard_link(directory + "/" + kFileBaseName, directory + "/B.");
  return kFileBaseName;
}

// The FileBase is B. itself, named through a link to its own directory.
std::string FileBaseThroughLinkedDirectory(const std::string& directory) {
  WriteFileBase(directory, "B.");
  fs::create_directory_symlink(".", directory + "/HERE");
  return "HERE/B.";
}

std::string FileBaseThroughParent(const std::string& directory) {
  WriteFileBase(directory, "B.");
  return "../" + fs::path(directory).filename().string() + "/B.";
}

// Anything that is a FIFO gets a reader for the run, so that a write into
// it would go through and show.
int ReaderIfFifo(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) return -1;
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

class RefusedEntryTest : public ::testing::TestWithParam<RefusedEntry> {};

TEST_P(RefusedEntryTest, EndsWith75BeforeItsBuildingLineAndChangesNothing) {
  const RefusedEntry& c = GetParam();
  if (const std::string why = c.cannotRun(); !why.empty()) GTEST_SKIP() << why;
  const Files clean = CleanConversion(ThreeIdCodes());
  TemporaryDirectory scratch;
  const std::string directory = scratch / "board";
  fs::create_directory(directory);
  WriteFile(directory + "/" + kTarget, kTargetBytes);
  fs::create_directory(directory + "/AREA");
  const std::string argument = c.setUp(directory);
  const Files before = EntriesOf(directory);
  const HeldDescriptor reader(ReaderIfFifo(directory + "/B."));

  const ProcessRun run = RunWithoutTerminal(In(directory, {argument}));
  EXPECT_EQ(run.exitStatus, 75) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 4), (Lines{"-> Building A.", "", "Error 75 at pgm-ctr: 3201", c.diagnostic}))
      << run.stderrBytes;
  Files expected = before;
  expected["A."] = clean.at("A.");
  EXPECT_EQ(EntriesOf(directory), expected);
  EXPECT_TRUE(fs::is_empty(directory + "/AREA"));
  if (reader.get() >= 0) {
    char byte = 0;
    EXPECT_LE(read(reader.get(), &byte, 1), 0) << "the FIFO was written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedEntryTest,
    ::testing::Values(
        RefusedEntry{"ReadOnlyFileAsRoot", ReadOnlyOldList, "zelvane: B.: read-only file", NeedsRoot},
        RefusedEntry{"LinkToAFile", [](const std::string& d) { return FileBaseAndLink(d, kTarget); }, "zelvane: B.: is a symbolic link"},
        RefusedEntry{"LinkToADirectory", [](const std::string& d) { return FileBaseAndLink(d, "AREA"); }, "zelvane: B.: is a symbolic link"},
        RefusedEntry{"LinkToNothing", [](const std::string& d) { return FileBaseAndLink(d, "AREA/GONE"); }, "zelvane: B.: is a symbolic link"},
        RefusedEntry{"LinkToItself", [](const std::string& d) { return FileBaseAndLink(d, "B."); }, "zelvane: B.: is a symbolic link"},
        RefusedEntry{"LinkToTheFileBase", [](const std::string& d) { return FileBaseAndLink(d, kFileBaseName); },
                     "zelvane: B.: is a symbolic link"},
        RefusedEntry{"FifoWithAReader", Fifo, "zelvane: B.: not a regular file"},
        RefusedEntry{"Socket", Socket, "zelvane: B.: not a regular file"},
        RefusedEntry{"CharacterDevice", CharacterDevice, "zelvane: B.: not a regular file", CannotMakeDevices},
        RefusedEntry{"HardLinkToTheFileBase", HardLinkToFileBase, "zelvane: B.: is the FileBase being read"},
        RefusedEntry{"TheFileBaseThroughALinkedDirectory", FileBaseThroughLinkedDirectory, "zelvane: B.: is the FileBase being read"},
        RefusedEntry{"TheFileBaseThroughTheParent", FileBaseThroughParent, "zelvane: B.: is the FileBase being read"}),
    CaseName());

// A hard link is the file itself, wherever its other names are: it is
// reused like any directory file left by an earlier run.
TEST(HardLinkTest, AHardLinkToAFileElsewhereIsWrittenAsThatFile) {
  const Files clean = CleanConversion(ThreeIdCodes());
  TemporaryDirectory scratch;
  const std::string directory = scratch / "board";
  fs::create_directory(directory);
  WriteFile(scratch / "ELSEWHERE", kOldList);
  fs::create_hard_link(scratch / "ELSEWHERE", directory + "/B.");
  WriteFileBase(directory, kFileBaseName);

  const ProcessRun run = RunWithoutTerminal(In(directory, {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(ReadFile(scratch / "ELSEWHERE"), clean.at("B."));
  EXPECT_EQ(fs::hard_link_count(scratch / "ELSEWHERE"), 2u);
}

// --- An entry swapped between the look and the open ---

struct SwappedEntry {
  const char* name;
  const char* swap;  // the shell command that puts the new B. in place
  int failure;
  std::string diagnostic;
};

void PrintTo(const SwappedEntry& c, std::ostream* out) { *out << c.name; }

class SwappedEntryTest : public ::testing::TestWithParam<SwappedEntry> {};

// B. is an ordinary old list when the run looks at it; strace holds the
// open back until the test has put something else in its place. The
// descriptor must then be refused as not the entry looked at, and nothing
// written through it.
TEST_P(SwappedEntryTest, TheOpenRefusesWhatIsNoLongerTheEntryLookedAt) {
  if (kSanitized) GTEST_SKIP() << "the leak checker cannot run under strace; the plain build runs this";
  ZELVANE_SKIP_WITHOUT_TOOL("strace");
  const Files clean = CleanConversion(ThreeIdCodes());
  TemporaryDirectory directory;
  WriteFileBase(directory.path(), kFileBaseName);
  WriteFile(directory / "B.", kOldList);
  const std::string log = directory / "trace.log";
  // The look at B. shows in the trace before the open that is held back.
  const std::string script = std::string("strace -f -qq -o ") + log +
                             " -P B. -e trace=lstat,newfstatat,openat -e inject=openat:delay_enter=2000000 \"$@\" &"
                             " pid=$!;"
                             " until grep -q 'B\\.' " + log + " 2>/dev/null || ! kill -0 $pid 2>/dev/null; do sleep 0.01; done;"
                             " " + GetParam().swap + ";"
                             " wait $pid";
  RunOptions options = In(directory.path(), {kFileBaseName});
  options.commandPrefix = {"/bin/sh", "-c", script, "sh"};
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, GetParam().failure) << run.stderrBytes << ReadFile(log);
  EXPECT_EQ(LastLines(run, 4), (Lines{"-> Building A.", "",
                                      "Error " + std::to_string(GetParam().failure) + " at pgm-ctr: 3201",
                                      GetParam().diagnostic}))
      << run.stderrBytes;
  EXPECT_EQ(ReadFile(directory / kFileBaseName), FileBaseOf(ThreeIdCodes())) << "written through B.";
  EXPECT_EQ(ReadFile(directory / "A."), clean.at("A."));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwappedEntryTest,
    ::testing::Values(SwappedEntry{"ForAHardLinkToTheFileBase", "ln -f FB.DAT B.new && mv -f B.new B.", 75,
                                   "zelvane: B.: replaced while it was opened"},
                      // The open of a FIFO without a reader is refused (ENXIO): it
                      // is another entry all the same.
                      SwappedEntry{"ForAFifo", "mkfifo B.new && mv -f B.new B.", 75,
                                   "zelvane: B.: replaced while it was opened"},
                      // The open does not follow it: a link where a file was looked at.
                      SwappedEntry{"ForASymbolicLinkToTheFileBase", "ln -sf FB.DAT B.new && mv -f B.new B.", 76,
                                   "zelvane: B.: is a symbolic link"}),
    CaseName());

// An operator shares one list between two areas: A001. is a hard link of
// A000. Both names reach one file, which gathers the entries of both
// IdCodes, A000's first, as IdCodes that differ only in letter case do.
TEST(HardLinkTest, TwoNamesOfOneFileGatherTheEntriesOfBothIdCodes) {
  const std::vector<RecordSource> records = {Entry("A000", "ONE.ZIP", "the first"),
                                             Entry("A001", "TWO.ZIP", "the second"),
                                             Entry("A000", "THREE.ZIP", "the third")};
  const Files clean = CleanConversion(records);
  TemporaryDirectory directory;
  WriteFile(directory / kFileBaseName, FileBaseOf(records));
  WriteFile(directory / "A000.", kOldList);
  fs::create_hard_link(directory / "A000.", directory / "A001.");

  const ProcessRun run = RunWithoutTerminal(In(directory.path(), {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 3), (Lines{"-> Building A000.", "-> Building A001.", " - Done!"}));
  EXPECT_EQ(ReadFile(directory / "A000."), clean.at("A000.") + clean.at("A001."));
  EXPECT_EQ(fs::hard_link_count(directory / "A000."), 2u);
}

// File names are written in capitals, so IdCodes that differ only in
// letter case ("a", then "A") name one file on Linux too: the second opens
// the file the first wrote this run and goes on at its end, an offset
// that is no refusal. An old list of that name is emptied once, by the first.
TEST(LetterCaseTest, IdCodesThatDifferOnlyInLetterCaseGatherInOneFile) {
  const RecordSource first = Entry("a", "ONE.ZIP", "the first");
  const RecordSource second = Entry("A", "TWO.ZIP", "the second");
  const RecordSource third = Entry("a", "THREE.ZIP", "the third");
  const std::string gathered = CleanConversion({first, third}).at("A.") + CleanConversion({second}).at("A.");
  for (const bool oldList : {false, true}) {
    SCOPED_TRACE(oldList ? "over an old list" : "a new file");
    TemporaryDirectory directory;
    WriteFile(directory / kFileBaseName, FileBaseOf({first, second, third}));
    if (oldList) WriteFile(directory / "A.", kOldList);

    const ProcessRun run = RunWithoutTerminal(In(directory.path(), {kFileBaseName}));

    EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
    EXPECT_EQ(LastLines(run, 3), (Lines{"-> Building a.", "-> Building A.", " - Done!"}));
    Files files = EntriesOf(directory.path());
    files.erase(kFileBaseName);
    EXPECT_EQ(files, (Files{{"A.", gathered}}));
  }
}

// --- Two runs at once ---

// The lock another run would hold: taken by this process, which the
// program is not.
HeldDescriptor LockHeldHere(const std::string& path) {
  HeldDescriptor held(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_GE(held.get(), 0) << path << ": " << std::strerror(errno);
  EXPECT_EQ(flock(held.get(), LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
  return held;
}

TEST(LockTest, AFileThatAnotherRunHoldsEndsWith70BeforeItsBuildingLineUntouched) {
  const Files clean = CleanConversion(ThreeIdCodes());
  TemporaryDirectory directory;
  WriteFileBase(directory.path(), kFileBaseName);
  WriteFile(directory / "B.", kOldList);
  const Files before = EntriesOf(directory.path());
  const HeldDescriptor held = LockHeldHere(directory / "B.");

  const ProcessRun run = RunWithoutTerminal(In(directory.path(), {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 70) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 4),
            (Lines{"-> Building A.", "", "Error 70 at pgm-ctr: 3210", "zelvane: B.: held by another run"}))
      << run.stderrBytes;
  Files expected = before;
  expected["A."] = clean.at("A.");
  EXPECT_EQ(EntriesOf(directory.path()), expected);
}

// A FileBase of no records writes no file, so it takes no lock: a run
// holding the directory does not stop it.
TEST(LockTest, AnEmptyFileBaseCompletesWhileAnotherRunHoldsTheDirectory) {
  TemporaryDirectory directory;
  WriteFile(directory / kFileBaseName, "");
  const HeldDescriptor held = LockHeldHere(directory.path());

  const ProcessRun run = RunWithoutTerminal(In(directory.path(), {kFileBaseName}));
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(LastLines(run, 1), (Lines{" - Done!"})) << run.stderrBytes;
}

// Many records of B. keep the run at B. long after its "-> Building "
// line, while this process tries for the lock.
TEST(LockTest, EachDirectoryFileIsLockedWhileItIsWritten) {
  std::vector<RecordSource> records = {Entry("A")};
  for (int i = 0; i < 20000; ++i) records.push_back(Entry("B", Numbered("F", i) + ".ZIP"));
  records.push_back(Entry("C"));
  TemporaryDirectory directory;
  WriteFile(directory / kFileBaseName, FileBaseOf(records));

  std::string whileWritingB;
  RunOptions options = In(directory.path(), {kFileBaseName});
  options.onStderr = "-> Building B.\n";
  options.whileRunning = [&] {
    const HeldDescriptor file(open((directory / "B.").c_str(), O_RDONLY | O_CLOEXEC));
    const int locked = flock(file.get(), LOCK_EX | LOCK_NB);
    whileWritingB = locked == 0 ? "the lock was free" : std::strerror(errno);
  };
  const ProcessRun run = RunWithoutTerminal(options);
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  EXPECT_EQ(whileWritingB, std::strerror(EWOULDBLOCK));
  // Closed, it is free again.
  const HeldDescriptor afterwards = LockHeldHere(directory / "B.");
}

// A second run in the directory a first run writes into ends with failure
// 70 before its first "-> Building " line and changes nothing there. The
// first run is stopped once it builds its first file, so that it holds the
// directory for as long as the second run takes.
TEST(LockTest, ASecondRunInTheSameDirectoryEndsWith70AndChangesNothing) {
  std::vector<RecordSource> records;
  for (int i = 0; i < 2000; ++i) records.push_back(Entry(Numbered("C", i % 20), Numbered("F", i) + ".ZIP"));
  const Files clean = CleanConversion(records);
  TemporaryDirectory scratch;
  const std::string directory = scratch / "board";
  fs::create_directory(directory);
  WriteFile(directory + "/" + kFileBaseName, FileBaseOf(records));
  const std::string pidFile = scratch / "first.pid";

  RunOptions first = In(directory, {kFileBaseName});
  first.commandPrefix = {"sh", "-c", "echo $$ >\"$0\"; exec \"$@\"", pidFile};
  first.onStderr = "-> Building C0.\n";
  ProcessRun second;
  Files beforeSecond;
  Files afterSecond;
  first.whileRunning = [&] {
    const pid_t pid = static_cast<pid_t>(std::stol(ReadFile(pidFile)));
    ASSERT_EQ(kill(pid, SIGSTOP), 0) << std::strerror(errno);
    beforeSecond = EntriesOf(directory);
    second = RunWithoutTerminal(In(directory, {kFileBaseName}));
    afterSecond = EntriesOf(directory);
    EXPECT_EQ(kill(pid, SIGCONT), 0) << std::strerror(errno);
  };
  const ProcessRun run = RunWithoutTerminal(first);

  EXPECT_EQ(second.exitStatus, 70) << second.stderrBytes;
  EXPECT_EQ(LastLines(second, 4), (Lines{"Second Pass...  Building Quorvex directory files...", "",
                                         "Error 70 at pgm-ctr: 3212", "zelvane: .: held by another run"}))
      << second.stderrBytes;
  EXPECT_EQ(afterSecond, beforeSecond);
  EXPECT_EQ(run.exitStatus, 0) << run.stderrBytes;
  Files left = EntriesOf(directory);
  left.erase(kFileBaseName);
  EXPECT_EQ(left, clean);
}

}  // namespace
}  // namespace zelvane::testing
