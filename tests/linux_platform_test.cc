#include "platform/linux_platform.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "failure/refusal.h"
#include "platform/command_tail.h"
#include "platform/dos_names.h"

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace attribute;

// --- Child processes -------------------------------------------------------
// Whatever changes the process (the current directory, the user, a file size
// limit) or might hang runs in a child, which reports back in a text.

constexpr unsigned kHangGuardSeconds = 30;  // a child still busy then has hung
constexpr uid_t kUnprivilegedUser = 65534;
constexpr std::string_view kSkipMark = "skip: ";

void WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(descriptor, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[4096];
  ssize_t received = 0;
  while ((received = read(descriptor, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(received));
  }
  return text;
}

// Root passes every permission check; only another user shows a refusal.
// Without root the checks apply to this user already.
std::string DropPrivileges() {
  if (geteuid() != 0) return "";
  if (setgroups(0, nullptr) != 0 || setresgid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0 ||
      setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0) {
    return std::string(kSkipMark) + "cannot drop root privileges: " + std::strerror(errno);
  }
  return "";
}

enum class As { kThisUser, kUnprivileged };

std::string RunInChild(As as, const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(channel[0]);
    signal(SIGALRM, SIG_DFL);
    alarm(kHangGuardSeconds);
    std::string report = as == As::kUnprivileged ? DropPrivileges() : "";
    if (report.empty()) report = body();
    WriteAll(channel[1], report);
    _exit(0);
  }
  close(channel[1]);
  const std::string report = ReadAll(channel[0]);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) {
    return "child killed by signal " + std::to_string(WTERMSIG(status)) +
           (WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
  }
  return report;
}

bool Skipped(const std::string& report) { return report.starts_with(kSkipMark); }

std::string Describe(const DosStatus& status) {
  if (status.diskFull) return "disk full";
  return std::to_string(status.errorCode);
}

// --- The scratch directory ---------------------------------------------------

// An open that waits (for the other end of a FIFO, for a device) would stall
// the whole run: end the test process with a message instead.
void ReportHang(int) {
  constexpr std::string_view kMessage = "a platform call blocked: the test hung\n";
  if (write(STDERR_FILENO, kMessage.data(), kMessage.size()) < 0) _exit(2);
  _exit(1);
}

void MakeRemovable(const fs::path& path) {
  std::error_code ignored;
  if (!fs::is_directory(fs::symlink_status(path, ignored))) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::directory_iterator(path, ignored)) MakeRemovable(entry.path());
}

class LinuxPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zelvane-platform-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    signal(SIGALRM, ReportHang);
    alarm(kHangGuardSeconds);
    // Another user must be able to reach the entries the tests protect.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    alarm(0);
    signal(SIGALRM, SIG_DFL);
    MakeRemovable(root_);
    fs::remove_all(root_);
  }

  std::string Path(std::string_view relative) const { return root_.string() + "/" + std::string(relative); }

  void MakeFile(std::string_view relative, std::string_view contents,
                fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
    std::ofstream(Path(relative), std::ios::binary) << contents;
    fs::permissions(Path(relative), mode);
  }
  void MakeDirectory(std::string_view relative) { fs::create_directory(Path(relative)); }
  void MakeLink(std::string_view relative, std::string_view target) { fs::create_symlink(target, Path(relative)); }
  void MakeFifo(std::string_view relative) { ASSERT_EQ(mkfifo(Path(relative).c_str(), 0600), 0); }

  std::string Contents(std::string_view relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs `body` as an unprivileged user that can reach the scratch directory.
  std::string RunUnprivileged(const std::function<std::string()>& body) const {
    const std::string root = root_.string();
    return RunInChild(As::kUnprivileged, [&]() -> std::string {
      if (access(root.c_str(), X_OK) != 0) {
        return std::string(kSkipMark) + "an unprivileged user cannot reach " + root;
      }
      return body();
    });
  }

  fs::path root_;
  LinuxPlatform platform_;
};

// --- The program's environment -------------------------------------------------

TEST(LinuxPlatformEnvironmentTest, CommandTailJoinsTheArgumentsWithSingleBlanks) {
  struct Case {
    std::vector<std::string> arguments;
    std::string tail;
  };
  const Case cases[] = {
      {{}, ""},
      {{"fb.dat"}, "fb.dat"},
      {{"two", "words"}, "two words"},
      // Bytes as they are: blanks inside an argument, an empty argument,
      // tabs, bytes that are no UTF-8.
      {{" fb.dat ", ""}, " fb.dat  "},
      {{"\tA\x81", "B\\C:"}, "\tA\x81 B\\C:"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"zelvane"};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const std::string tail = CommandTailOf(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(tail, c.tail);
    EXPECT_EQ(LinuxPlatform(tail).CommandTail(), c.tail);
  }
}

TEST(LinuxPlatformEnvironmentTest, FollowsTheErrorConventionsOfVersion3) {
  EXPECT_EQ(LinuxPlatform().DosMajorVersion(), 3);
}

// --- Files -------------------------------------------------------------------

TEST_F(LinuxPlatformTest, ReadsOneRequestAtAPositionShortAtTheEnd) {
  std::string contents;
  for (int index = 0; index < 500; ++index) contents += static_cast<char>('A' + index % 26);
  MakeFile("fb.dat", contents);

  FileHandle handle = -1;
  ASSERT_TRUE(platform_.Open(Path("fb.dat"), Access::kReadOnly, NameMatch::kExact, &handle).ok());
  std::uint64_t length = 0;
  ASSERT_TRUE(platform_.Length(handle, &length).ok());
  EXPECT_EQ(length, 500u);

  struct Read {
    std::uint64_t position;
    std::size_t expected;
  };
  const Read reads[] = {{0, 338}, {338, 162}, {100, 338}, {499, 1}, {500, 0}, {10000, 0}, {UINT64_MAX, 0}};
  for (const Read& r : reads) {
    std::string buffer(338, '\0');
    std::size_t transferred = 999;
    ASSERT_TRUE(platform_.ReadAt(handle, r.position, buffer.data(), buffer.size(), &transferred).ok()) << r.position;
    ASSERT_EQ(transferred, r.expected) << "at " << r.position;
    if (r.expected > 0) {
      EXPECT_EQ(buffer.substr(0, transferred), contents.substr(r.position, r.expected));
    }
  }
  EXPECT_TRUE(platform_.Close(handle).ok());
}

TEST_F(LinuxPlatformTest, WritesAtThePositionAndCutsTheFileThere) {
  MakeFile("out.", "");
  FileHandle handle = -1;
  ASSERT_TRUE(platform_.Open(Path("out."), Access::kReadWrite, NameMatch::kExact, &handle).ok());
  std::size_t transferred = 0;
  ASSERT_TRUE(platform_.Write(handle, "0123456789abcdef", &transferred).ok());
  EXPECT_EQ(transferred, 16u);

  std::uint64_t position = 0;
  ASSERT_TRUE(platform_.SetPosition(handle, 4, SeekOrigin::kStart, &position).ok());
  EXPECT_EQ(position, 4u);
  ASSERT_TRUE(platform_.Write(handle, "XY", &transferred).ok());
  ASSERT_TRUE(platform_.SetPosition(handle, 2, SeekOrigin::kCurrent, &position).ok());
  EXPECT_EQ(position, 8u);
  ASSERT_TRUE(platform_.Truncate(handle).ok());
  std::uint64_t length = 0;
  ASSERT_TRUE(platform_.Length(handle, &length).ok());
  EXPECT_EQ(length, 8u);
  ASSERT_TRUE(platform_.SetPosition(handle, -3, SeekOrigin::kEnd, &position).ok());
  EXPECT_EQ(position, 5u);
  EXPECT_FALSE(platform_.SetPosition(handle, -1, SeekOrigin::kStart, &position).ok());

  // A read is not bound to the current position.
  char buffer[16] = {};
  ASSERT_TRUE(platform_.ReadAt(handle, 0, buffer, sizeof buffer, &transferred).ok());
  EXPECT_EQ(std::string(buffer, transferred), "0123XY67");
  ASSERT_TRUE(platform_.Close(handle).ok());
  EXPECT_EQ(Contents("out."), "0123XY67");
}

TEST_F(LinuxPlatformTest, ClosedHandleIsInvalid) {
  MakeFile("fb.dat", "x");
  FileHandle handle = -1;
  ASSERT_TRUE(platform_.Open(Path("fb.dat"), Access::kReadOnly, NameMatch::kExact, &handle).ok());
  ASSERT_TRUE(platform_.Close(handle).ok());
  std::uint64_t length = 0;
  EXPECT_EQ(platform_.Length(handle, &length).errorCode, dos_error::kInvalidHandle);
  EXPECT_EQ(platform_.Close(handle).errorCode, dos_error::kInvalidHandle);
}

TEST_F(LinuxPlatformTest, RefusedOpensGiveTheirDosCodes) {
  MakeFile("fb.dat", "x");
  MakeDirectory("sub");
  MakeLink("dangling", "nowhere");
  MakeLink("loop", "loop");
  struct Case {
    std::string name;
    Access access;
    std::uint16_t code;
    int failure;
  };
  const Case cases[] = {
      {"none.dat", Access::kReadOnly, 2, 53},
      {"none.dat", Access::kReadWrite, 2, 53},
      {"none.dat", Access::kWriteOnly, 2, 53},
      {"dangling", Access::kReadOnly, 2, 53},
      {"nodir/none.dat", Access::kReadOnly, 3, 76},
      {"nodir/deeper/none.dat", Access::kWriteOnly, 3, 76},
      {"fb.dat/none.dat", Access::kReadOnly, 3, 76},
      {"dangling/none.dat", Access::kReadOnly, 3, 76},
      {"loop", Access::kReadOnly, 3, 76},
      {std::string(300, 'n'), Access::kReadOnly, 3, 76},
      {std::string("fb.dat\0x", 8), Access::kReadOnly, 3, 76},
      // Linux opens a directory for reading; MS-DOS never opens one.
      {"sub", Access::kReadOnly, 5, 75},
      {"sub", Access::kWriteOnly, 5, 75},
      {"sub", Access::kReadWrite, 5, 75},
      {"sub/", Access::kReadOnly, 5, 75},
  };
  for (const Case& c : cases) {
    FileHandle handle = -1;
    const DosStatus status = platform_.Open(Path(c.name), c.access, NameMatch::kFoldCase, &handle);
    EXPECT_EQ(status.errorCode, c.code) << c.name << " access " << static_cast<int>(c.access);
    EXPECT_EQ(int{failure::FailureForRefusal(status, platform_.DosMajorVersion())}, c.failure) << c.name;
    EXPECT_EQ(handle, -1) << c.name;
  }
}

TEST_F(LinuxPlatformTest, FoldedNameOpensTheFileWhateverItsCase) {
  MakeDirectory("Sub");
  MakeFile("Sub/inner.Txt", "inside");
  struct Case {
    NameMatch match;
    std::string_view name;
    std::uint16_t code;
  };
  const Case cases[] = {
      {NameMatch::kFoldCase, "SUB/INNER.TXT", 0}, {NameMatch::kFoldCase, "sub/inner.txt", 0},
      {NameMatch::kFoldCase, "SUB/OUTER.TXT", 2}, {NameMatch::kExact, "Sub/inner.Txt", 0},
      {NameMatch::kExact, "Sub/INNER.TXT", 2},    {NameMatch::kExact, "SUB/INNER.TXT", 3},
  };
  for (const Case& c : cases) {
    FileHandle handle = -1;
    const DosStatus status = platform_.Open(Path(c.name), Access::kReadOnly, c.match, &handle);
    ASSERT_EQ(status.errorCode, c.code) << c.name;
    if (!status.ok()) continue;
    char buffer[16] = {};
    std::size_t transferred = 0;
    ASSERT_TRUE(platform_.ReadAt(handle, 0, buffer, sizeof buffer, &transferred).ok());
    EXPECT_EQ(std::string(buffer, transferred), "inside") << c.name;
    EXPECT_TRUE(platform_.Close(handle).ok());
  }
}

TEST_F(LinuxPlatformTest, RelativeNameIsOpenedFromTheCurrentDirectory) {
  MakeFile("fb.dat", "here");
  const std::string root = root_.string();
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    if (chdir(root.c_str()) != 0) return "chdir failed";
    LinuxPlatform platform;
    FileHandle handle = -1;
    std::ostringstream out;
    out << Describe(platform.Open("FB.DAT", Access::kReadOnly, NameMatch::kFoldCase, &handle)) << " "
        << Describe(platform.Open("NONE.DAT", Access::kReadOnly, NameMatch::kFoldCase, &handle));
    return out.str();
  });
  EXPECT_EQ(report, "0 2");
}

// Without a writer a FIFO opened for reading would wait for one: that may
// not happen. For writing a FIFO is never opened at all.
TEST_F(LinuxPlatformTest, FifoOpensWithoutWaitingAndHasNoLength) {
  MakeFifo("pipe");
  const std::string name = Path("pipe");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    LinuxPlatform platform;
    FileHandle handle = -1;
    const DosStatus opened = platform.Open(name, Access::kReadOnly, NameMatch::kExact, &handle);
    if (!opened.ok()) return "open " + Describe(opened);
    std::uint64_t length = 99;
    const DosStatus measured = platform.Length(handle, &length);
    platform.Close(handle);
    const DosStatus forWriting = platform.Open(name, Access::kWriteOnly, NameMatch::kExact, &handle);
    return "length " + Describe(measured) + " " + std::to_string(length) + ", for writing " + Describe(forWriting) +
           " failure " + std::to_string(failure::FailureForRefusal(forWriting, platform.DosMajorVersion()));
  });
  EXPECT_EQ(report, "length 0 0, for writing 5 failure 75");
}

// A device is read like a file of no length, but never opened for
// writing: opening one can act on it.
TEST_F(LinuxPlatformTest, CharacterDevicesHaveNoLengthAndAreNeverOpenedForWriting) {
  FileHandle handle = -1;
  ASSERT_TRUE(platform_.Open("/dev/null", Access::kReadOnly, NameMatch::kFoldCase, &handle).ok());
  std::uint64_t length = 99;
  ASSERT_TRUE(platform_.Length(handle, &length).ok());
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(platform_.Close(handle).ok());
  for (const Access access : {Access::kWriteOnly, Access::kReadWrite}) {
    EXPECT_EQ(Describe(platform_.Open("/dev/null", access, NameMatch::kExact, &handle)), "5");
  }
}

// Whatever the descriptor, a write that finds no room is a full disk.
TEST_F(LinuxPlatformTest, AFullDeviceFillsTheDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  const FileHandle handle = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(handle, 0) << std::strerror(errno);
  std::size_t transferred = 0;
  const DosStatus full = platform_.Write(handle, "0123456789", &transferred);
  EXPECT_TRUE(full.diskFull);
  EXPECT_FALSE(full.ok());
  EXPECT_EQ(int{failure::FailureForRefusal(full, platform_.DosMajorVersion())}, 61);
  EXPECT_TRUE(platform_.Close(handle).ok());
}

// A file size limit stands in for a disk that fills: the write that meets it
// stores what fits, the next one stores nothing.
TEST_F(LinuxPlatformTest, WriteReportsTheBytesStoredThenTheFullDisk) {
  const std::string name = Path("A.");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
    LinuxPlatform platform;
    FileHandle handle = -1;
    const DosStatus created = platform.Create(name, &handle);
    if (!created.ok()) return "create " + Describe(created);
    std::size_t first = 0;
    std::size_t second = 0;
    const DosStatus firstStatus = platform.Write(handle, "0123456789ABCDEFGHIJKLMNO", &first);
    const DosStatus secondStatus = platform.Write(handle, "PQ", &second);
    return Describe(firstStatus) + " " + std::to_string(first) + ", " + Describe(secondStatus);
  });
  EXPECT_EQ(report, "0 10, disk full");
  EXPECT_EQ(Contents("A."), "0123456789");
}

// Read and write for everyone, less what the umask takes away.
TEST_F(LinuxPlatformTest, CreateMakesAnEmptyFileWithOrdinaryPermissions) {
  const struct {
    mode_t mask;
    mode_t mode;
  } cases[] = {{0, 0666}, {027, 0640}, {0222, 0444}};
  for (const auto& c : cases) {
    const std::string name = "NEW" + std::to_string(c.mask) + ".";
    const mode_t previousMask = umask(c.mask);
    FileHandle handle = -1;
    const DosStatus status = platform_.Create(Path(name), &handle);
    umask(previousMask);
    ASSERT_TRUE(status.ok()) << name;
    std::uint64_t length = 99;
    ASSERT_TRUE(platform_.Length(handle, &length).ok());
    EXPECT_EQ(length, 0u);
    std::size_t transferred = 0;
    ASSERT_TRUE(platform_.Write(handle, "line\r\n", &transferred).ok());
    ASSERT_TRUE(platform_.Close(handle).ok());

    struct stat created {};
    ASSERT_EQ(stat(Path(name).c_str(), &created), 0);
    EXPECT_TRUE(S_ISREG(created.st_mode));
    EXPECT_EQ(created.st_mode & 07777, c.mode) << "umask " << std::oct << c.mask;
    EXPECT_EQ(Contents(name), "line\r\n");
  }
}

TEST_F(LinuxPlatformTest, CreateRefusesEveryExistingNameAndNeverFollowsALink) {
  MakeFile("OLD.", "keep me");
  MakeDirectory("DIR.");
  MakeLink("LINK.", "target.");
  MakeFifo("PIPE.");
  struct Case {
    std::string name;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"OLD.", 5}, {"DIR.", 5}, {"LINK.", 5}, {"PIPE.", 5}, {"NODIR/A.", 3}, {"OLD./A.", 3},
  };
  for (const Case& c : cases) {
    FileHandle handle = -1;
    EXPECT_EQ(platform_.Create(Path(c.name), &handle).errorCode, c.code) << c.name;
    EXPECT_EQ(handle, -1) << c.name;
  }
  EXPECT_EQ(Contents("OLD."), "keep me");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("target.")))) << "the link's target was created";
}

TEST_F(LinuxPlatformTest, FilesTheUserMayNotUseAreRefused) {
  using fs::perms;
  MakeFile("none.", "x", perms::none);
  MakeFile("readonly.", "x", perms::owner_read | perms::group_read | perms::others_read);
  MakeFile("writeonly.", "x", perms::owner_write | perms::group_write | perms::others_write);
  MakeDirectory("locked");
  // Nobody may add an entry to it, its owner included.
  fs::permissions(Path("locked"), perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                      perms::others_read | perms::others_exec);
  struct Case {
    std::string_view name;
    Access access;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"none.", Access::kReadOnly, 5},       {"none.", Access::kReadWrite, 5},     {"readonly.", Access::kReadOnly, 0},
      {"readonly.", Access::kWriteOnly, 5},  {"readonly.", Access::kReadWrite, 5}, {"writeonly.", Access::kReadOnly, 5},
      {"writeonly.", Access::kWriteOnly, 0},
  };
  std::string expected;
  for (const Case& c : cases) expected += std::string(c.name) + " " + std::to_string(c.code) + "\n";
  expected += "create in locked 5\n";

  const std::string report = RunUnprivileged([&]() -> std::string {
    LinuxPlatform platform;
    std::string out;
    for (const Case& c : cases) {
      FileHandle handle = -1;
      const DosStatus status = platform.Open(Path(c.name), c.access, NameMatch::kExact, &handle);
      out += std::string(c.name) + " " + Describe(status) + "\n";
      if (status.ok()) platform.Close(handle);
    }
    FileHandle handle = -1;
    out += "create in locked " + Describe(platform.Create(Path("locked/A."), &handle)) + "\n";
    return out;
  });
  if (Skipped(report)) GTEST_SKIP() << report;
  EXPECT_EQ(report, expected);
  EXPECT_FALSE(fs::exists(Path("locked/A.")));
}

// --- Directory search ----------------------------------------------------------

struct SearchResult {
  std::vector<std::string> names;
  std::vector<DirEntry> entries;
  std::uint16_t endCode = 0;  // what ended the search
};

SearchResult Search(Platform& platform, const std::string& pattern, std::uint8_t mask) {
  SearchResult result;
  DirEntry entry;
  DosStatus status = platform.FindFirst(pattern, mask, &entry);
  while (status.ok()) {
    result.names.push_back(entry.name);
    result.entries.push_back(entry);
    status = platform.FindNext(&entry);
  }
  result.endCode = status.errorCode;
  return result;
}

constexpr std::uint8_t kEveryKind = kReadOnly | kHidden | kSystem | kDirectory;

class DirectorySearchTest : public LinuxPlatformTest {
 protected:
  void SetUp() override {
    LinuxPlatformTest::SetUp();
    MakeDirectory("find");
    MakeFile("find/FB.DAT", "");
    MakeFile("find/fb.bak", "");
    MakeFile("find/readme", "");
    MakeFile("find/.hidden", "");
    MakeFile("find/a.b.c", "");
    MakeFile("find/locked", "", fs::perms::owner_read);
    MakeDirectory("find/Sub");
    MakeFile("find/Sub/inner.txt", "");
    MakeDirectory("find/.git");
    MakeFifo("find/pipe");
    MakeLink("find/link", "Sub");
    MakeLink("find/dangling", "nowhere");
  }

  std::string In(std::string_view pattern) const { return Path("find/" + std::string(pattern)); }
};

TEST_F(DirectorySearchTest, ReturnsTheMatchesInByteOrderAsTheMaskAdmitsThem) {
  using Names = std::vector<std::string>;
  const Names everything = {".",        "..",     ".git", ".hidden", "FB.DAT", "Sub",   "a.b.c",
                            "dangling", "fb.bak", "link", "locked",  "pipe",   "readme"};
  const Names plainFiles = {"FB.DAT", "a.b.c", "dangling", "fb.bak", "locked", "pipe", "readme"};
  struct Case {
    std::string_view pattern;
    std::uint8_t mask;
    Names names;
  };
  const Case cases[] = {
      {"*.*", kEveryKind, everything},
      {"*", kEveryKind, everything},
      {"*.*", 0, plainFiles},
      {"*.*", kReadOnly | kSystem, plainFiles},
      {"*.*", kHidden, {".hidden", "FB.DAT", "a.b.c", "dangling", "fb.bak", "locked", "pipe", "readme"}},
      {"*.*", kDirectory, {"FB.DAT", "Sub", "a.b.c", "dangling", "fb.bak", "link", "locked", "pipe", "readme"}},
      {".*", kEveryKind, {".", "..", ".git", ".hidden"}},
      {"FB.*", 0, {"FB.DAT", "fb.bak"}},
      {"fb.dat", 0, {"FB.DAT"}},
      {"?B.BA?", 0, {"fb.bak"}},
      {"README.*", 0, {"readme"}},
      {"*.?", 0, {"a.b.c"}},
      {"*.B*", 0, {"a.b.c", "fb.bak"}},
      {"S*", kDirectory, {"Sub"}},
      {"L*", 0, {"locked"}},
      {"L*", kDirectory, {"link", "locked"}},
      {"P???", 0, {"pipe"}},
  };
  for (const Case& c : cases) {
    const SearchResult result = Search(platform_, In(c.pattern), c.mask);
    EXPECT_EQ(result.names, c.names) << c.pattern << " mask " << int{c.mask};
    EXPECT_EQ(result.endCode, dos_error::kNoMoreFiles) << c.pattern;
  }
}

TEST_F(DirectorySearchTest, DescribesEachEntryByItsAttributes) {
  const SearchResult result = Search(platform_, In("*.*"), kEveryKind);
  const std::map<std::string, std::uint8_t> expected = {
      {".", kDirectory | kHidden},
      {"..", kDirectory | kHidden},
      {".git", kDirectory | kHidden},
      {".hidden", kHidden},
      {"FB.DAT", 0},
      {"Sub", kDirectory},
      {"a.b.c", 0},
      {"dangling", 0},
      {"fb.bak", 0},
      {"link", kDirectory},
      {"locked", kReadOnly},
      {"pipe", 0},
      {"readme", 0},
  };
  std::map<std::string, std::uint8_t> seen;
  for (const DirEntry& found : result.entries) seen[found.name] = found.attributes;
  EXPECT_EQ(seen, expected);
}

TEST_F(DirectorySearchTest, NothingMatchingIsNoMoreFilesAndSoIsSearchingOnAfterTheEnd) {
  DirEntry entry;
  entry.name = "untouched";
  EXPECT_EQ(platform_.FindFirst(In("ZZZ*"), kEveryKind, &entry).errorCode, dos_error::kNoMoreFiles);
  EXPECT_EQ(platform_.FindFirst(In("S*"), 0, &entry).errorCode, dos_error::kNoMoreFiles);
  EXPECT_EQ(platform_.FindFirst(In(""), kEveryKind, &entry).errorCode, dos_error::kNoMoreFiles);
  EXPECT_EQ(platform_.FindNext(&entry).errorCode, dos_error::kNoMoreFiles);
  EXPECT_EQ(entry.name, "untouched");

  ASSERT_TRUE(platform_.FindFirst(In("readme"), 0, &entry).ok());
  EXPECT_EQ(entry.name, "readme");
  EXPECT_EQ(platform_.FindNext(&entry).errorCode, dos_error::kNoMoreFiles);
  EXPECT_EQ(platform_.FindNext(&entry).errorCode, dos_error::kNoMoreFiles);
}

TEST_F(DirectorySearchTest, DirectoryPartIsFoundWhateverItsCase) {
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {Path("FIND/FB.*"), {"FB.DAT", "fb.bak"}},
      {Path("Find/sub/*.*"), {".", "..", "inner.txt"}},
      {Path("FIND/LINK/INNER.TXT"), {"inner.txt"}},
      {Path("FIND/./SUB/../SUB/I*"), {"inner.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(platform_, c.pattern, kEveryKind).names, c.names) << c.pattern;
}

TEST_F(DirectorySearchTest, MissingOrWildDirectoryPartIsPathNotFound) {
  // Linux names may hold wildcards; a directory part may not, even then.
  MakeDirectory("W?");
  MakeFile("W?/inner", "");
  const std::string cases[] = {
      Path("W?/*"),        Path("W?/inner"), Path("nodir/*.*"), Path("nodir/deeper/*"), In("S*/inner.txt"),
      In("Su?/inner.txt"), In("readme/*.*"), In("dangling/*"),  In("pipe/*"),           std::string("fi\0nd", 5),
  };
  for (const std::string& pattern : cases) {
    DirEntry entry;
    const DosStatus status = platform_.FindFirst(pattern, kEveryKind, &entry);
    EXPECT_EQ(status.errorCode, dos_error::kPathNotFound) << pattern;
    EXPECT_EQ(int{failure::FailureForRefusal(status, platform_.DosMajorVersion())}, 76) << pattern;
    EXPECT_EQ(platform_.FindNext(&entry).errorCode, dos_error::kNoMoreFiles) << "after " << pattern;
  }
}

TEST_F(DirectorySearchTest, PatternWithoutDirectoryPartSearchesTheCurrentDirectory) {
  const std::string directory = Path("find");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    if (chdir(directory.c_str()) != 0) return "chdir failed";
    LinuxPlatform platform;
    const SearchResult result = Search(platform, "FB.*", kEveryKind);
    std::string out;
    for (const std::string& name : result.names) out += name + " ";
    return out + std::to_string(result.endCode);
  });
  EXPECT_EQ(report, "FB.DAT fb.bak 18");
}

TEST_F(DirectorySearchTest, LoneLeadingSeparatorIsTheRoot) {
  // The scratch directory's first component, spelled in capitals.
  const std::string top = std::next(root_.begin())->string();
  const SearchResult result = Search(platform_, "/" + DosUpperCase(top), kEveryKind);
  EXPECT_NE(std::find(result.names.begin(), result.names.end(), top), result.names.end())
      << "no '" << top << "' in the root";
}

TEST_F(DirectorySearchTest, DirectoryTheUserMayNotReadIsAccessDenied) {
  using fs::perms;
  struct Case {
    std::string_view directory;
    perms mode;
    std::string expected;
  };
  const Case cases[] = {
      {"closed", perms::none, "5"},
      {"searchonly", perms::owner_write | perms::owner_exec | perms::others_write | perms::others_exec, "5"},
      {"readonly", perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec, "inner 18"},
  };
  std::string expected;
  for (const Case& c : cases) {
    MakeDirectory(c.directory);
    MakeFile(std::string(c.directory) + "/inner", "", perms::owner_read | perms::others_read);
    fs::permissions(Path(c.directory), c.mode);
    expected += std::string(c.directory) + ": " + c.expected + "\n";
  }
  const std::string report = RunUnprivileged([&]() -> std::string {
    LinuxPlatform platform;
    std::string out;
    for (const Case& c : cases) {
      DirEntry entry;
      const DosStatus status = platform.FindFirst(Path(c.directory) + "/IN*", kEveryKind, &entry);
      out += std::string(c.directory) + ": ";
      out += status.ok() ? entry.name + " " + Describe(platform.FindNext(&entry)) : Describe(status);
      out += "\n";
    }
    return out;
  });
  if (Skipped(report)) GTEST_SKIP() << report;
  EXPECT_EQ(report, expected);
}

}  // namespace
}  // namespace zelvane::platform
