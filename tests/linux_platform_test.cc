// LinuxPlatform on real files: its handles (open, create, read, write, seek,
// cut, close) and the DOS codes its refusals give, and what it says of the
// program's environment.
#include "platform/linux_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "failure/refusal.h"
#include "platform/command_tail.h"
#include "support/linux_platform_scratch.h"

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace attribute;

using LinuxPlatformTest = testing::LinuxPlatformScratch;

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
  // argv is laid out as main receives it, the program's name first and a null pointer last. The
  // count passed on leaves the null out: for "two" and "words" argv has four entries and the count
  // is 3. The pointers lead into the strings of c.arguments, which outlive the call.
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

TEST_F(LinuxPlatformTest, ReadsOneRequestAtAPositionShortAtTheEnd) {
  std::string contents;
  // The letters repeat after 26 bytes and 338 is 13 times 26, so the reads at 0 and at 338 both
  // begin with 'A' and differ in their counts. The read at 100 begins with 'W' (100 % 26 is 22),
  // which shows that the position is honoured.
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
  // A request for 338 bytes gives what is left of the 500: 500 - 338 = 162 at 338, and one byte at
  // 499. At the end or past it the read succeeds with a count of 0. UINT64_MAX, more than a signed
  // 64-bit file offset can hold, has to answer the same way.
  const Read reads[] = {{0, 338}, {338, 162}, {100, 338}, {499, 1}, {500, 0}, {10000, 0}, {UINT64_MAX, 0}};
  for (const Read& r : reads) {
    std::string buffer(338, '\0');
    // No read into 338 bytes can give 999, so a count that ReadAt leaves unset shows up.
    std::size_t transferred = 999;
    ASSERT_TRUE(platform_.ReadAt(handle, r.position, buffer.data(), buffer.size(), &transferred).ok()) << r.position;
    ASSERT_EQ(transferred, r.expected) << "at " << r.position;
    // substr throws when its start lies past the end of the string, so positions such as 10000
    // must not reach the comparison.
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
  // From here the position moves on from each step to the next: the seek sets 4, writing "XY" over
  // "45" leaves it at 6, and the seek by 2 makes it 8. Truncate takes no length and cuts at that
  // position, so "89abcdef" goes and 8 bytes stay.
  ASSERT_TRUE(platform_.SetPosition(handle, 4, SeekOrigin::kStart, &position).ok());
  EXPECT_EQ(position, 4u);
  ASSERT_TRUE(platform_.Write(handle, "XY", &transferred).ok());
  ASSERT_TRUE(platform_.SetPosition(handle, 2, SeekOrigin::kCurrent, &position).ok());
  EXPECT_EQ(position, 8u);
  ASSERT_TRUE(platform_.Truncate(handle).ok());
  std::uint64_t length = 0;
  ASSERT_TRUE(platform_.Length(handle, &length).ok());
  EXPECT_EQ(length, 8u);
  // Counted from the new end: 8 - 3 = 5. The seek after it would land before the first byte, and
  // that is refused.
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
  // Open nothing between the close and these two calls. Linux gives out the lowest free descriptor
  // number, so a new file could take over the old handle and make it valid again.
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
  // Code 2 means that the directory was reached but the last name leads to no file, a dangling
  // link included. Code 3 means that the path itself fails: a missing directory, a plain file or
  // dangling link used as one, a link to itself, or a name of 300 bytes, over the usual Linux
  // limit of 255. The name with a zero byte is built with its length, 8, because a C string would
  // end at "fb.dat", which exists.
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
    // The names are looked up with folded case, so the search through the directories has to keep
    // codes 2 and 3 apart too.
    const DosStatus status = platform_.Open(Path(c.name), c.access, NameMatch::kFoldCase, &handle);
    EXPECT_EQ(status.errorCode, c.code) << c.name << " access " << static_cast<int>(c.access);
    EXPECT_EQ(int{failure::FailureForRefusal(status, platform_.DosMajorVersion())}, c.failure) << c.name;
    // A refused open leaves the caller's handle as it was.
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
  // Folding covers the directories of a path as well as its last name: "SUB" finds "Sub". With an
  // exact match a wrong case counts as a missing name, giving 2 in the last part and 3 in a
  // directory.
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
  // chdir acts on the whole process, so it is done in the child, where it cannot disturb the other
  // tests. The outcome comes back as text, and the parent does the checking.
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

// Only a regular file is opened for reading: a FIFO (here without a
// writer, which an open for reading could wait for) or a device is refused
// like a directory, and neither is ever opened for writing.
TEST_F(LinuxPlatformTest, OnlyARegularFileIsOpenedForReadingAndNoFifoOrDeviceForWriting) {
  MakeFifo("pipe");
  const std::string fifo = Path("pipe");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    LinuxPlatform platform;
    std::string codes;
    // /dev/null is ordinarily open to all users for reading and writing, so its code 5 comes from
    // the kind of file and not from its permissions.
    for (const std::string& name : {fifo, std::string("/dev/null")}) {
      for (const Access access : {Access::kReadOnly, Access::kWriteOnly, Access::kReadWrite}) {
        FileHandle handle = -1;
        const DosStatus opened = platform.Open(name, access, NameMatch::kExact, &handle);
        // The handle is checked along with the code: a refusal that still set it would put
        // "(opened)" into the report.
        codes += std::to_string(opened.errorCode) + (handle == -1 ? " " : "(opened) ");
      }
    }
    return codes;
  });
  EXPECT_EQ(report, "5 5 5 5 5 5 ");
}

// Two names of one file give one identity; two files give two.
TEST_F(LinuxPlatformTest, IdentifiesTheFileWhateverNameReachedIt) {
  MakeFile("A000.", "x");
  fs::create_hard_link(Path("A000."), Path("A001."));
  // Same contents and length as the first file, so the identity cannot rest on either.
  MakeFile("B.", "x");
  std::vector<FileIdentity> identities;
  for (const char* name : {"A000.", "A001.", "B."}) {
    FileHandle handle = -1;
    // Opened for writing only, so Identify has to manage without the right to read.
    ASSERT_TRUE(platform_.Open(Path(name), Access::kWriteOnly, NameMatch::kExact, &handle).ok()) << name;
    FileIdentity identity;
    EXPECT_TRUE(platform_.Identify(handle, &identity).ok()) << name;
    identities.push_back(identity);
    // The identities are compared after the handles are closed, so they have to stay meaningful
    // without them. The files themselves still exist, which keeps their inode numbers from being
    // reused.
    platform_.Close(handle);
  }
  EXPECT_EQ(identities[0], identities[1]);
  EXPECT_NE(identities[0], identities[2]);
}

// The lock is on the directory itself, held as long as the platform is,
// against any other open description that asks for it.
TEST_F(LinuxPlatformTest, LocksTheCurrentDirectoryUntilItEnds) {
  const std::string directory = Path("");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    if (chdir(directory.c_str()) != 0) return std::string("chdir: ") + std::strerror(errno);
    // A flock lock belongs to the open file description, so a fresh open of "." competes with the
    // platform's lock even within one process. LOCK_NB makes the attempt return at once instead of
    // waiting, and the close drops a lock that was won, so the probe leaves nothing behind.
    const auto otherRunMayLock = [] {
      const int other = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const bool locked = flock(other, LOCK_EX | LOCK_NB) == 0;
      close(other);
      return locked;
    };
    std::string said;
    {
      // The inner block sets the lifetime of the lock: the platform is destroyed at its closing
      // brace, and the last probe must come after that to find the directory free.
      LinuxPlatform platform;
      said += Describe(platform.LockWorkingDirectory()) + " ";
      said += otherRunMayLock() ? "free " : "held ";
      // A second platform asks while the first still holds the lock, and gets code 33.
      said += Describe(LinuxPlatform().LockWorkingDirectory()) + " ";
    }
    said += otherRunMayLock() ? "free" : "held";
    return said;
  });
  EXPECT_EQ(report, "0 held 33 free");
}

// Whatever the descriptor, a write that finds no room is a full disk.
TEST_F(LinuxPlatformTest, AFullDeviceFillsTheDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  // Opened directly because the platform's own Open refuses devices. This works since a FileHandle
  // is the plain descriptor number. Writes to /dev/full fail with ENOSPC.
  const FileHandle handle = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(handle, 0) << std::strerror(errno);
  std::size_t transferred = 0;
  const DosStatus full = platform_.Write(handle, "0123456789", &transferred);
  // The full disk is reported by a flag of its own, which also makes ok() false, and it maps to
  // failure 61.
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
    // By default SIGXFSZ kills the process that writes past the limit. Ignored, it lets the write
    // fail with an error that the platform can report.
    signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered too, and an ordinary process cannot raise it again, so this has to
    // stay in the child.
    const rlimit limit{10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
    LinuxPlatform platform;
    FileHandle handle = -1;
    const DosStatus created = platform.Create(name, &handle);
    if (!created.ok()) return "create " + Describe(created);
    std::size_t first = 0;
    std::size_t second = 0;
    // Of the 25 bytes 10 fit, and the write still succeeds: a caller learns of the shortfall only
    // by comparing the count with the length. The next write starts at the limit, stores nothing
    // and is the one that reports the full disk.
    const DosStatus firstStatus = platform.Write(handle, "0123456789ABCDEFGHIJKLMNO", &first);
    const DosStatus secondStatus = platform.Write(handle, "PQ", &second);
    return Describe(firstStatus) + " " + std::to_string(first) + ", " + Describe(secondStatus);
  });
  EXPECT_EQ(report, "0 10, disk full");
  EXPECT_EQ(Contents("A."), "0123456789");
}

// Read and write for everyone, less what the umask takes away.
TEST_F(LinuxPlatformTest, CreateMakesAnEmptyFileWithOrdinaryPermissions) {
  // The mode is 0666 without the bits of the mask: 027 takes write from the group and everything
  // from others, leaving 0640. With 0222 the file is read-only even for its owner, yet the write
  // below succeeds, because Linux checks permissions at the open and not at each write.
  const struct {
    mode_t mask;
    mode_t mode;
  } cases[] = {{0, 0666}, {027, 0640}, {0222, 0444}};
  for (const auto& c : cases) {
    // The mask appears in decimal, giving NEW0., NEW23. and NEW146. The names must differ because
    // Create refuses one that exists.
    const std::string name = "NEW" + std::to_string(c.mask) + ".";
    const mode_t previousMask = umask(c.mask);
    FileHandle handle = -1;
    const DosStatus status = platform_.Create(Path(name), &handle);
    // The umask belongs to the whole process. It is put back before the first ASSERT, which would
    // leave the test on failure and pass the changed mask on to later tests.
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
    // 07777 strips the file type from st_mode and keeps the permission bits with setuid, setgid
    // and sticky, so a stray one of those would show.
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
  // An existing name gives 5 whatever its kind, even a link whose target is missing. A parent that
  // is missing or is a plain file gives 3.
  const Case cases[] = {
      {"OLD.", 5}, {"DIR.", 5}, {"LINK.", 5}, {"PIPE.", 5}, {"NODIR/A.", 3}, {"OLD./A.", 3},
  };
  for (const Case& c : cases) {
    FileHandle handle = -1;
    EXPECT_EQ(platform_.Create(Path(c.name), &handle).errorCode, c.code) << c.name;
    EXPECT_EQ(handle, -1) << c.name;
  }
  EXPECT_EQ(Contents("OLD."), "keep me");
  // symlink_status looks at the name itself without following links, so the check fails if
  // anything at all was created there.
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
  // Code 0 stands for a successful open. Read and write together need both permissions, while
  // "writeonly." must open for writing without the right to read.
  const Case cases[] = {
      {"none.", Access::kReadOnly, 5},       {"none.", Access::kReadWrite, 5},     {"readonly.", Access::kReadOnly, 0},
      {"readonly.", Access::kWriteOnly, 5},  {"readonly.", Access::kReadWrite, 5}, {"writeonly.", Access::kReadOnly, 5},
      {"writeonly.", Access::kWriteOnly, 0},
  };
  std::string expected;
  for (const Case& c : cases) expected += std::string(c.name) + " " + std::to_string(c.code) + "\n";
  expected += "create in locked 5\n";

  // Root passes over permission bits, so these refusals can only be seen as an ordinary user.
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
  // The skip has to be declared here in the test itself, since the callback can only hand back
  // text.
  if (Skipped(report)) GTEST_SKIP() << report;
  EXPECT_EQ(report, expected);
  EXPECT_FALSE(fs::exists(Path("locked/A.")));
}

}  // namespace
}  // namespace zelvane::platform
