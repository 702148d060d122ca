// The Linux file system on real files: its file objects (open, create,
// read, write, position, cut, lock, close), the refusals it gives and the
// failures they mean, the rules of the FileBase's and the directory files'
// opens (filebase/, dirfile/) carried out on it, and the command tail it
// builds from the arguments.
#include "platform/linux_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dirfile/directory_file_open.h"
#include "failure/failure.h"
#include "filebase/file_base_open.h"
#include "names/entry_presence.h"
#include "platform/command_tail.h"
#include "support/linux_file_system_scratch.h"
#include "support/requirements.h"
#include "support/test_files.h"
#include "support/tmpfs_mount.h"

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

using LinuxFileSystemTest = testing::LinuxFileSystemScratch;

// "ok", or the number of the failure that `step` raises.
std::string Outcome(const std::function<void()>& step) {
  try {
    step();
    return "ok";
  } catch (const failure::Failure& raised) {
    return std::to_string(raised.number);
  }
}

// The FileBase opened as the run opens it.
std::string OpenToRead(FileSystem& fileSystem, const std::string& path, std::unique_ptr<FileBaseFile>* file,
                       FileIdentity* identity = nullptr) {
  return Outcome([&] {
    const FileIdentity opened = filebase::OpenFileBaseFile(fileSystem, path, file);
    if (identity != nullptr) *identity = opened;
  });
}

// An existing directory file opened as the run opens it ("53": none).
std::string OpenToOverwrite(FileSystem& fileSystem, const std::string& path, std::unique_ptr<DirectoryFile>* file,
                            const std::optional<FileIdentity>& fileBase = std::nullopt) {
  bool found = false;
  const std::string outcome =
      Outcome([&] { found = dirfile::OpenOverwritableFile(fileSystem, path, fileBase, file); });
  return outcome == "ok" && !found ? "53" : outcome;
}

// A new file, its refusal told as the run tells it.
Status Create(FileSystem& fileSystem, const std::string& path, std::unique_ptr<DirectoryFile>* file) {
  const Status created = fileSystem.CreateExclusive(path, file);
  return created.ok() ? created : names::PresenceAfter(fileSystem, created).refusal;
}

TEST(CommandTailTest, JoinsTheArgumentsWithSingleBlanks) {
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
    EXPECT_EQ(CommandTailOf(static_cast<int>(argv.size()) - 1, argv.data()), c.tail);
  }
}

// Whether `descriptor` is open in this process.
bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

// The lowest descriptor free now: the next open gets it.
int NextDescriptor() {
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(probe);
  return probe;
}

TEST_F(LinuxFileSystemTest, ReadsOneRequestAtAPositionShortAtTheEnd) {
  const std::string contents = testing::LettersOver(500);
  MakeFile("fb.dat", contents);

  std::unique_ptr<FileBaseFile> file;
  EntryLook opened;
  ASSERT_TRUE(fileSystem_.OpenForReading(Path("fb.dat"), &file, &opened).ok());
  EXPECT_EQ(file->Length(), 500u);
  EXPECT_EQ(opened.kind, EntryKind::kRegularFile);

  struct Read {
    std::uint64_t position;
    std::size_t expected;
  };
  const Read reads[] = {{0, 338}, {338, 162}, {100, 338}, {499, 1}, {500, 0}, {10000, 0}, {UINT64_MAX, 0}};
  for (const Read& r : reads) {
    std::string buffer(338, '\0');
    std::size_t transferred = 999;
    ASSERT_TRUE(file->ReadAt(r.position, buffer, &transferred).ok()) << r.position;
    ASSERT_EQ(transferred, r.expected) << "at " << r.position;
    if (r.expected > 0) {
      EXPECT_EQ(buffer.substr(0, transferred), contents.substr(r.position, r.expected));
    }
  }
  EXPECT_TRUE(file->Close().ok());
}

TEST_F(LinuxFileSystemTest, WritesAtThePositionAndCutsTheFileThere) {
  MakeFile("OUT.", "an old list, longer than the new one");
  std::unique_ptr<DirectoryFile> file;
  EntryLook opened;
  ASSERT_TRUE(fileSystem_.OpenForWriting(Path("OUT."), &file, &opened).ok());
  std::size_t stored = 0;
  ASSERT_TRUE(file->Write("0123456789", &stored).ok());
  EXPECT_EQ(stored, 10u);
  ASSERT_TRUE(file->CutHere().ok());
  EXPECT_EQ(Contents("OUT."), "0123456789");
  ASSERT_TRUE(file->MoveToStart().ok());
  ASSERT_TRUE(file->Write("XY", &stored).ok());
  ASSERT_TRUE(file->MoveToEnd().ok());
  ASSERT_TRUE(file->Write("ab", &stored).ok());
  ASSERT_TRUE(file->Close().ok());
  EXPECT_EQ(Contents("OUT."), "XY23456789ab");
}

// Each file object owns its descriptor: the close releases it once, and a
// file dropped without a close releases it all the same.
TEST_F(LinuxFileSystemTest, EveryFileReleasesItsDescriptorOnceClosedOrDropped) {
  MakeFile("fb.dat", "x");
  MakeFile("OLD.", "x");
  const int first = NextDescriptor();
  std::unique_ptr<FileBaseFile> fileBase;
  EntryLook opened;
  ASSERT_TRUE(fileSystem_.OpenForReading(Path("fb.dat"), &fileBase, &opened).ok());
  ASSERT_TRUE(IsOpen(first));
  ASSERT_TRUE(fileBase->Close().ok());
  EXPECT_FALSE(IsOpen(first));
  // Another open takes the number; a second close must not release it.
  const int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(other, first);
  EXPECT_TRUE(fileBase->Close().ok());
  fileBase.reset();
  EXPECT_TRUE(IsOpen(other));
  close(other);

  for (const bool created : {false, true}) {
    std::unique_ptr<DirectoryFile> file;
    const Status status = created ? fileSystem_.CreateExclusive(Path("NEW."), &file)
                                  : fileSystem_.OpenForWriting(Path("OLD."), &file, &opened);
    ASSERT_TRUE(status.ok());
    ASSERT_TRUE(IsOpen(first));
    file.reset();
    EXPECT_FALSE(IsOpen(first)) << (created ? "created" : "opened");
  }
}

struct RefusedOpen {
  std::string name;
  bool forWriting;
  int errnoValue;  // of the system's refusal; 0: the program's own
  std::string failure;
};

TEST_F(LinuxFileSystemTest, RefusedOpensGiveTheirErrnoAndNameAndFailure) {
  MakeFile("fb.dat", "x");
  MakeDirectory("sub");
  MakeLink("dangling", "nowhere");
  MakeLink("loop", "loop");
  const RefusedOpen cases[] = {
      {"none.dat", false, ENOENT, "53"},
      {"none.dat", true, ENOENT, "53"},
      {"dangling", false, ENOENT, "53"},
      {"nodir/none.dat", false, ENOENT, "76"},
      {"nodir/deeper/none.dat", true, ENOENT, "76"},
      {"fb.dat/none.dat", false, ENOTDIR, "76"},
      {"dangling/none.dat", false, ENOENT, "76"},
      {"loop", false, ELOOP, "76"},
      {std::string(300, 'n'), false, ENAMETOOLONG, "76"},
      {std::string("fb.dat\0x", 8), false, ENOENT, "76"},
      // Linux opens a directory for reading; it holds no records.
      {"sub", false, EISDIR, "75"},
      {"sub/", false, EISDIR, "75"},
      {"sub", true, EISDIR, "75"},
      // A link is never written through, whatever it leads to.
      {"dangling", true, 0, "75"},
      {"loop", true, 0, "75"},
  };
  for (const RefusedOpen& c : cases) {
    failure::Failure raised;
    try {
      if (c.forWriting) {
        std::unique_ptr<DirectoryFile> file;
        if (!dirfile::OpenOverwritableFile(fileSystem_, Path(c.name), std::nullopt, &file)) {
          raised = failure::Failure(53, failure::FailureLocation::kDirectoryFileOpen, Path(c.name));
          raised.systemError = ENOENT;
        }
        EXPECT_EQ(file, nullptr) << c.name;
      } else {
        std::unique_ptr<FileBaseFile> file;
        filebase::OpenFileBaseFile(fileSystem_, Path(c.name), &file);
        ADD_FAILURE() << c.name << " opened";
      }
    } catch (const failure::Failure& failure) {
      raised = failure;
    }
    EXPECT_EQ(raised.systemError, c.errnoValue) << c.name << (c.forWriting ? " for writing" : "");
    EXPECT_EQ(std::to_string(raised.number), c.failure) << c.name << (c.forWriting ? " for writing" : "");
    if (c.name.find('\0') == std::string::npos) {
      EXPECT_NE(raised.subject.find(c.name.substr(0, 4)), std::string::npos) << c.name;
    }
  }
}

// Letter case is the lookup's business (names/): a file is opened as
// spelled, and only so.
TEST_F(LinuxFileSystemTest, FilesAreOpenedOnlyAsSpelled) {
  MakeDirectory("Sub");
  MakeFile("Sub/inner.Txt", "inside");
  {
    std::unique_ptr<FileBaseFile> file;
    ASSERT_EQ(OpenToRead(fileSystem_, Path("Sub/inner.Txt"), &file), "ok");
    std::string buffer(16, '\0');
    std::size_t transferred = 0;
    ASSERT_TRUE(file->ReadAt(0, buffer, &transferred).ok());
    EXPECT_EQ(buffer.substr(0, transferred), "inside");
    EXPECT_EQ(file->Name(), Path("Sub/inner.Txt"));
  }
  std::unique_ptr<FileBaseFile> fileBase;
  EXPECT_EQ(OpenToRead(fileSystem_, Path("Sub/INNER.TXT"), &fileBase), "53");
  EXPECT_EQ(OpenToRead(fileSystem_, Path("SUB/OUTER.TXT"), &fileBase), "76");
  std::unique_ptr<DirectoryFile> file;
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("Sub/inner.Txt"), &file), "ok");
  file.reset();
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("Sub/INNER.TXT"), &file), "53");
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("SUB/inner.Txt"), &file), "76");
}

TEST_F(LinuxFileSystemTest, RelativeNameIsOpenedFromTheCurrentDirectory) {
  MakeFile("fb.dat", "here");
  const std::string root = root_.string();
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    if (chdir(root.c_str()) != 0) return "chdir failed";
    LinuxFileSystem fileSystem;
    std::unique_ptr<FileBaseFile> file;
    const std::string found = OpenToRead(fileSystem, "fb.dat", &file);
    return found + " " + OpenToRead(fileSystem, "NONE.DAT", &file);
  });
  EXPECT_EQ(report, "ok 53");
}

// Only a regular file is opened as the FileBase: a FIFO (here without a
// writer, which an open for reading could wait for) or a device is refused
// like a directory, and neither is ever opened for writing.
TEST_F(LinuxFileSystemTest, OnlyARegularFileIsOpenedForReadingAndNoFifoOrDeviceForWriting) {
  MakeFifo("pipe");
  const std::string fifo = Path("pipe");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    LinuxFileSystem fileSystem;
    std::string said;
    for (const std::string& name : {fifo, std::string("/dev/null")}) {
      std::unique_ptr<FileBaseFile> fileBase;
      std::unique_ptr<DirectoryFile> file;
      said += OpenToRead(fileSystem, name, &fileBase) + (fileBase ? "(opened) " : " ");
      said += OpenToOverwrite(fileSystem, name, &file) + (file ? "(opened) " : " ");
    }
    return said;
  });
  EXPECT_EQ(report, "75 75 75 75 ");
}

// Two names of one file give one identity; two files give two.
TEST_F(LinuxFileSystemTest, IdentifiesTheFileWhateverNameReachedIt) {
  MakeFile("A000.", "x");
  fs::create_hard_link(Path("A000."), Path("A001."));
  MakeFile("B.", "x");
  std::vector<FileIdentity> identities;
  for (const char* name : {"A000.", "A001.", "B."}) {
    std::unique_ptr<DirectoryFile> file;
    EntryLook opened;
    ASSERT_TRUE(fileSystem_.OpenForWriting(Path(name), &file, &opened).ok()) << name;
    FileIdentity identity;
    EXPECT_TRUE(file->Identify(&identity).ok()) << name;
    identities.push_back(identity);
  }
  EXPECT_EQ(identities[0], identities[1]);
  EXPECT_NE(identities[0], identities[2]);
}

// The lock is on the directory itself, held as long as the file system is,
// against any other open description that asks for it.
TEST_F(LinuxFileSystemTest, LocksTheCurrentDirectoryUntilItEnds) {
  const std::string directory = Path("");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    if (chdir(directory.c_str()) != 0) return std::string("chdir: ") + std::strerror(errno);
    const auto otherRunMayLock = [] {
      const int other = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const bool locked = flock(other, LOCK_EX | LOCK_NB) == 0;
      close(other);
      return locked;
    };
    std::string said;
    {
      LinuxFileSystem fileSystem;
      said += Describe(fileSystem.LockWorkingDirectory()) + " ";
      said += otherRunMayLock() ? "free " : "held ";
      said += Describe(LinuxFileSystem().LockWorkingDirectory()) + " ";
    }
    said += otherRunMayLock() ? "free" : "held";
    return said;
  });
  EXPECT_EQ(report, "ok held 70 free");
}

// The FileBase is never overwritten while it is read, by any name.
TEST_F(LinuxFileSystemTest, TheFileBaseIsRefusedForWritingByAnyName) {
  MakeFile("FB.", "records");
  fs::create_hard_link(Path("FB."), Path("ALIAS."));
  MakeFile("OTHER.", "an old list");
  std::unique_ptr<FileBaseFile> fileBase;
  FileIdentity identity;
  ASSERT_EQ(OpenToRead(fileSystem_, Path("FB."), &fileBase, &identity), "ok");
  std::unique_ptr<DirectoryFile> file;
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("FB."), &file, identity), "75");
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("ALIAS."), &file, identity), "75");
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("OTHER."), &file, identity), "ok");
}

// A file is known by its device and inode together: two file systems number
// their files alike, and a file on one is not the FileBase on the other.
TEST_F(LinuxFileSystemTest, AFileIsTheFileBaseOnlyOnTheFileBasesOwnFileSystem) {
  const testing::TmpfsMount one(Path("one"), "size=64k");
  const testing::TmpfsMount two(Path("two"), "size=64k");
  if (!one.mounted() || !two.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << (one.mounted() ? two.whyNot() : one.whyNot()) << ")";
  }
  MakeFile("one/FB.", "records");
  MakeFile("two/B.", "an old list");
  struct stat fileBase {};
  struct stat other {};
  ASSERT_EQ(stat(Path("one/FB.").c_str(), &fileBase), 0);
  ASSERT_EQ(stat(Path("two/B.").c_str(), &other), 0);
  if (fileBase.st_ino != other.st_ino) GTEST_SKIP() << "the two file systems numbered their first files apart";
  std::unique_ptr<FileBaseFile> file;
  FileIdentity identity;
  ASSERT_EQ(OpenToRead(fileSystem_, Path("one/FB."), &file, &identity), "ok");
  std::unique_ptr<DirectoryFile> written;
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("two/B."), &written, identity), "ok");
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("one/FB."), &written, identity), "75");
}

// The lock keeps every other run out, one that asks for a shared lock too.
TEST_F(LinuxFileSystemTest, TheLockIsExclusive) {
  MakeFile("A.", "");
  std::unique_ptr<DirectoryFile> file;
  EntryLook opened;
  ASSERT_TRUE(fileSystem_.OpenForWriting(Path("A."), &file, &opened).ok());
  ASSERT_TRUE(file->Lock().ok());
  for (const int kind : {LOCK_SH, LOCK_EX}) {
    const int other = open(Path("A.").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(flock(other, kind | LOCK_NB), -1) << (kind == LOCK_SH ? "shared" : "exclusive");
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(other);
  }
  std::unique_ptr<DirectoryFile> second;
  ASSERT_TRUE(fileSystem_.OpenForWriting(Path("A."), &second, &opened).ok());
  EXPECT_EQ(Describe(second->Lock()), "70");
  file.reset();
  EXPECT_TRUE(second->Lock().ok()) << "the lock goes with the file that held it";
}

// A file with a write bit for someone is not read-only: root may write it.
TEST_F(LinuxFileSystemTest, AFileWritableByGroupOrOthersOnlyIsNotReadOnlyForRoot) {
  ZELVANE_SKIP_UNLESS_ROOT("to write a file whose owner may not (only root may)");
  for (const std::string_view name : {"GROUP.", "OTHERS."}) {
    MakeFile(name, "old");
    fs::permissions(Path(name), name == "GROUP." ? fs::perms(0464) : fs::perms(0446));
    std::unique_ptr<DirectoryFile> file;
    EXPECT_EQ(OpenToOverwrite(fileSystem_, Path(name), &file), "ok") << name;
  }
  MakeFile("NOBODY.", "old", fs::perms(0444));
  std::unique_ptr<DirectoryFile> file;
  EXPECT_EQ(OpenToOverwrite(fileSystem_, Path("NOBODY."), &file), "75");
}

// Whatever the descriptor, a write that finds no room is a full disk.
TEST_F(LinuxFileSystemTest, AFullDeviceFillsTheDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  const int descriptor = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0) << std::strerror(errno);
  LinuxDirectoryFile file(descriptor, "/dev/full");
  std::size_t stored = 0;
  const Status full = file.Write("0123456789", &stored);
  EXPECT_EQ(full.errnoValue(), ENOSPC);
  EXPECT_EQ(full.name(), "/dev/full");
  EXPECT_EQ(Describe(full), "61");
}

// A file size limit stands in for a disk that fills: the write that meets it
// stores what fits, the next one stores nothing.
TEST_F(LinuxFileSystemTest, WriteReportsTheBytesStoredThenTheFullDisk) {
  const std::string name = Path("A.");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
    LinuxFileSystem fileSystem;
    std::unique_ptr<DirectoryFile> file;
    const Status created = fileSystem.CreateExclusive(name, &file);
    if (!created.ok()) return "create " + Describe(created);
    std::size_t first = 0;
    std::size_t second = 0;
    const Status firstStatus = file->Write("0123456789ABCDEFGHIJKLMNO", &first);
    const Status secondStatus = file->Write("PQ", &second);
    return Describe(firstStatus) + " " + std::to_string(first) + ", " + Describe(secondStatus);
  });
  EXPECT_EQ(report, "ok 10, 61");
  EXPECT_EQ(Contents("A."), "0123456789");
}

// Read and write for everyone, less what the umask takes away.
TEST_F(LinuxFileSystemTest, CreateMakesAnEmptyFileWithOrdinaryPermissions) {
  const struct {
    mode_t mask;
    mode_t mode;
  } cases[] = {{0, 0666}, {027, 0640}, {0222, 0444}};
  for (const auto& c : cases) {
    const std::string name = "NEW" + std::to_string(c.mask) + ".";
    const mode_t previousMask = umask(c.mask);
    std::unique_ptr<DirectoryFile> file;
    const Status status = fileSystem_.CreateExclusive(Path(name), &file);
    umask(previousMask);
    ASSERT_TRUE(status.ok()) << name;
    EXPECT_EQ(Contents(name), "");
    std::size_t stored = 0;
    ASSERT_TRUE(file->Write("line\r\n", &stored).ok());
    ASSERT_TRUE(file->Close().ok());

    struct stat created {};
    ASSERT_EQ(stat(Path(name).c_str(), &created), 0);
    EXPECT_TRUE(S_ISREG(created.st_mode));
    EXPECT_EQ(created.st_mode & 07777, c.mode) << "umask " << std::oct << c.mask;
    EXPECT_EQ(Contents(name), "line\r\n");
  }
}

TEST_F(LinuxFileSystemTest, CreateRefusesEveryExistingNameAndNeverFollowsALink) {
  MakeFile("OLD.", "keep me");
  MakeDirectory("DIR.");
  MakeLink("LINK.", "target.");
  MakeFifo("PIPE.");
  struct Case {
    std::string name;
    std::string failure;
  };
  const Case cases[] = {
      {"OLD.", "75"}, {"DIR.", "75"}, {"LINK.", "75"}, {"PIPE.", "75"}, {"NODIR/A.", "76"}, {"OLD./A.", "76"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<DirectoryFile> file;
    const Status status = Create(fileSystem_, Path(c.name), &file);
    EXPECT_EQ(Describe(status), c.failure) << c.name;
    EXPECT_EQ(status.operation(), Operation::kCreate);
    EXPECT_EQ(file, nullptr) << c.name;
  }
  EXPECT_EQ(Contents("OLD."), "keep me");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("target.")))) << "the link's target was created";
}

TEST_F(LinuxFileSystemTest, FilesTheUserMayNotUseAreRefused) {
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
    bool forWriting;
    std::string_view failure;
  };
  const Case cases[] = {
      {"none.", false, "75"},     {"none.", true, "75"},      {"readonly.", false, "ok"},
      {"readonly.", true, "75"},  {"writeonly.", false, "75"}, {"writeonly.", true, "ok"},
  };
  std::string expected;
  for (const Case& c : cases) expected += std::string(c.name) + " " + std::string(c.failure) + "\n";
  expected += "create in locked 75\n";

  const std::string report = RunUnprivileged([&]() -> std::string {
    LinuxFileSystem fileSystem;
    std::string out;
    for (const Case& c : cases) {
      std::unique_ptr<FileBaseFile> fileBase;
      std::unique_ptr<DirectoryFile> file;
      const std::string outcome = c.forWriting ? OpenToOverwrite(fileSystem, Path(c.name), &file)
                                               : OpenToRead(fileSystem, Path(c.name), &fileBase);
      out += std::string(c.name) + " " + outcome + "\n";
    }
    std::unique_ptr<DirectoryFile> file;
    out += "create in locked " + Describe(Create(fileSystem, Path("locked/A."), &file)) + "\n";
    return out;
  });
  if (Skipped(report)) GTEST_SKIP() << report;
  EXPECT_EQ(report, expected);
  EXPECT_FALSE(fs::exists(Path("locked/A.")));
}

}  // namespace
}  // namespace zelvane::platform
