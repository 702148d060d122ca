// The file system seam held to Linux: one table of calls on one layout of
// entries, answered by the Linux file system in a real scratch directory
// and by the in-memory one the unit tests use. Both must answer alike,
// errno for errno and look for look, so that a test that passes on the
// in-memory file system shows what happens on Linux. The names module
// (letter case, the existence test's patterns) runs over both as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "names/entry_presence.h"
#include "names/entry_search.h"
#include "names/name_lookup.h"
#include "platform/file_system.h"
#include "support/case_name.h"
#include "support/linux_file_system_scratch.h"
#include "support/memory_platform.h"
#include "support/requirements.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using platform::EntryKind;
using platform::EntryLook;
using platform::FileIdentity;
using platform::FileSystem;
using platform::Status;

enum class Seam { kListNames, kLookAt, kLookThrough, kOpenForReading, kOpenForWriting, kCreateExclusive,
                  kFindSpelling, kAnyEntryMatches, kPresence, kPresenceOfADirectory };

struct SeamCase {
  const char* name;
  Seam call;
  std::string path;
  std::string answer;
  bool rootOnly = false;  // root writes a file no one may write; others are refused
};

void PrintTo(const SeamCase& c, std::ostream* out) { *out << c.name; }

// The files of the layout whose identity an answer names.
const std::vector<std::string> kNamedFiles = {"fb.dat", "RO.", "A000.", "Case.Dat", "dir"};

// One file system with the layout, and where its names start: "" in
// memory, the scratch directory on Linux.
class SeamUnderTest {
 public:
  SeamUnderTest(FileSystem& fileSystem, std::string root) : fileSystem_(fileSystem), root_(std::move(root)) {
    for (const std::string& name : kNamedFiles) {
      EntryLook look;
      if (fileSystem_.LookAt(PathOf(name), &look).ok()) named_[look.identity] = name;
    }
  }

  std::string Answer(const SeamCase& c) {
    const std::string path = PathOf(c.path);
    EntryLook look;
    switch (c.call) {
      case Seam::kListNames: {
        std::vector<std::string> names;
        const Status status = fileSystem_.ListNames(path, &names);
        if (!status.ok()) return Refusal(status);
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
        return joined;
      }
      case Seam::kLookAt:
        return Told(fileSystem_.LookAt(path, &look), look);
      case Seam::kLookThrough:
        return Told(fileSystem_.LookThrough(path, &look), look);
      case Seam::kOpenForReading: {
        std::unique_ptr<platform::FileBaseFile> file;
        return Told(fileSystem_.OpenForReading(path, &file, &look), look);
      }
      case Seam::kOpenForWriting: {
        std::unique_ptr<platform::DirectoryFile> file;
        return Told(fileSystem_.OpenForWriting(path, &file, &look), look);
      }
      case Seam::kCreateExclusive: {
        std::unique_ptr<platform::DirectoryFile> file;
        const Status status = fileSystem_.CreateExclusive(path, &file);
        return status.ok() ? "created" : Refusal(status);
      }
      case Seam::kFindSpelling:
        return names::FindSpelling(fileSystem_, path).substr(root_.size());
      case Seam::kPresence:
        return Told(names::LookUp(fileSystem_, path, names::Through::kNoLink));
      case Seam::kPresenceOfADirectory:
        return Told(names::LookUp(fileSystem_, path, names::Through::kLinks, names::Sought::kDirectory));
      case Seam::kAnyEntryMatches: {
        bool found = false;
        const Status status = names::AnyEntryMatches(fileSystem_, path, &found);
        if (!status.ok()) return Refusal(status) + (status.directoryMissing() ? " (directory missing)" : "");
        return found ? "found" : "nothing";
      }
    }
    return "?";
  }

  // An entry looked at, then replaced by another file of that name, then
  // opened for writing: whether the open reached the entry looked at.
  std::string ReplacedBetweenLookAndOpen(const std::function<void()>& replace) {
    EntryLook looked;
    EntryLook opened;
    if (!fileSystem_.LookAt(PathOf("fb.dat"), &looked).ok()) return "no look";
    replace();
    std::unique_ptr<platform::DirectoryFile> file;
    if (!fileSystem_.OpenForWriting(PathOf("fb.dat"), &file, &opened).ok()) return "no open";
    return opened.identity == looked.identity ? "the entry looked at" : "another file";
  }

  // fb.dat opened for reading, then its name removed (and another file put
  // in its place): what the open file reads.
  std::string ReadAfterTheNameWent(const std::function<void()>& remove) {
    EntryLook opened;
    std::unique_ptr<platform::FileBaseFile> file;
    if (!fileSystem_.OpenForReading(PathOf("fb.dat"), &file, &opened).ok()) return "no open";
    remove();
    std::string bytes(64, '\0');
    std::size_t got = 0;
    if (!file->ReadAt(0, bytes, &got).ok()) return "no read";
    return bytes.substr(0, got);
  }

 private:
  std::string PathOf(const std::string& relative) const {
    if (root_.empty()) return relative;
    return relative == "." ? root_.substr(0, root_.size() - 1) : root_ + relative;
  }

  static std::string Refusal(const Status& status) { return std::strerror(status.errnoValue()); }

  // The outcome, and the name and errno of its refusal.
  std::string Told(const names::EntryPresence& found) const {
    static const std::map<names::Presence, std::string> kPresences = {
        {names::Presence::kThere, "there"},
        {names::Presence::kAbsent, "absent"},
        {names::Presence::kDirectoryMissing, "directory missing"},
        {names::Presence::kRefused, "refused"}};
    std::string told = kPresences.at(found.presence);
    if (found.presence == names::Presence::kThere) return told;
    return told + ": " + found.refusal.name().substr(root_.size()) + ": " + Refusal(found.refusal);
  }

  std::string Told(const Status& status, const EntryLook& look) const {
    if (!status.ok()) return Refusal(status);
    static const std::map<EntryKind, std::string> kKinds = {
        {EntryKind::kRegularFile, "file"}, {EntryKind::kDirectory, "directory"},
        {EntryKind::kSymbolicLink, "link"}, {EntryKind::kFifo, "fifo"},
        {EntryKind::kSocket, "socket"},     {EntryKind::kDevice, "device"}};
    std::string told = kKinds.at(look.kind) + (look.anyWriteBit ? " writable" : " read-only");
    // Directories count their subdirectories' links, which the layout does
    // not fix.
    if (look.kind == EntryKind::kRegularFile) told += ", " + std::to_string(look.linkCount) + " names";
    if (look.kind == EntryKind::kRegularFile || look.kind == EntryKind::kDirectory) {
      const auto named = named_.find(look.identity);
      told += ", is " + (named == named_.end() ? std::string("another") : named->second);
    }
    return told;
  }

  FileSystem& fileSystem_;
  std::string root_;
  std::map<FileIdentity, std::string> named_;
};

class SeamTest : public LinuxFileSystemScratch, public ::testing::WithParamInterface<SeamCase> {
 protected:
  // The same entries on both:
  //   fb.dat  RO. (no write bit)  Case.Dat  A000. and A001. (one file)
  //   dir/inner dir/Zed dir/\x84x  link -> fb.dat  dirlink -> dir  dangling -> nowhere
  //   loop -> loop  pipe (a FIFO)
  void SetUp() override {
    LinuxFileSystemScratch::SetUp();
    MakeFile("fb.dat", "records");
    MakeFile("RO.", "old", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    MakeFile("Case.Dat", "x");
    MakeFile("A000.", "x");
    fs::create_hard_link(Path("A000."), Path("A001."));
    MakeDirectory("dir");
    MakeFile("dir/inner", "x");
    MakeFile("dir/Zed", "x");
    MakeFile("dir/\x84x", "x");
    MakeLink("link", "fb.dat");
    MakeLink("dirlink", "dir");
    MakeLink("dangling", "nowhere");
    MakeLink("loop", "loop");
    MakeFifo("pipe");

    memory_.AddFile("fb.dat", "records");
    memory_.AddFile("RO.", "old", true);
    memory_.AddFile("Case.Dat", "x");
    memory_.AddFile("A000.", "x");
    memory_.AddHardLink("A001.", "A000.");
    memory_.AddDirectory("dir");
    memory_.AddFile("dir/inner", "x");
    memory_.AddFile("dir/Zed", "x");
    memory_.AddFile("dir/\x84x", "x");
    memory_.AddSymbolicLink("link", "fb.dat");
    memory_.AddSymbolicLink("dirlink", "dir");
    memory_.AddSymbolicLink("dangling", "nowhere");
    memory_.AddSymbolicLink("loop", "loop");
    memory_.AddFifo("pipe");
  }

  MemoryPlatform memory_;
};

TEST_P(SeamTest, LinuxAndMemoryAnswerAlike) {
  const SeamCase& c = GetParam();
  if (c.rootOnly) {
    ZELVANE_SKIP_UNLESS_ROOT("to write a file that no one may write");
  }
  SeamUnderTest onLinux(fileSystem_, root_.string() + "/");
  SeamUnderTest inMemory(memory_, "");
  EXPECT_EQ(onLinux.Answer(c), c.answer) << "on Linux";
  EXPECT_EQ(inMemory.Answer(c), c.answer) << "in memory";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeamTest,
    ::testing::Values(
        // Listing a directory: every name, "." and ".." among them, in byte order.
        SeamCase{"ListTheDirectory", Seam::kListNames, ".",
                 ". .. A000. A001. Case.Dat RO. dangling dir dirlink fb.dat link loop pipe"},
        SeamCase{"ListASubdirectory", Seam::kListNames, "dir", ". .. Zed inner \x84x"},
        SeamCase{"ListAMissingDirectory", Seam::kListNames, "none", "No such file or directory"},
        SeamCase{"ListAFile", Seam::kListNames, "fb.dat", "Not a directory"},
        // Looking at an entry itself.
        SeamCase{"LookAtAFile", Seam::kLookAt, "fb.dat", "file writable, 1 names, is fb.dat"},
        SeamCase{"LookAtAFileNoOneMayWrite", Seam::kLookAt, "RO.", "file read-only, 1 names, is RO."},
        SeamCase{"LookAtAHardLink", Seam::kLookAt, "A001.", "file writable, 2 names, is A000."},
        SeamCase{"LookAtADirectory", Seam::kLookAt, "dir", "directory writable, is dir"},
        SeamCase{"LookAtTheCurrentDirectory", Seam::kLookAt, ".", "directory writable, is another"},
        SeamCase{"LookAtALink", Seam::kLookAt, "link", "link writable"},
        SeamCase{"LookAtADanglingLink", Seam::kLookAt, "dangling", "link writable"},
        SeamCase{"LookAtALoop", Seam::kLookAt, "loop", "link writable"},
        SeamCase{"LookAtAFifo", Seam::kLookAt, "pipe", "fifo writable"},
        SeamCase{"LookAtANameOfOtherCase", Seam::kLookAt, "CASE.DAT", "No such file or directory"},
        SeamCase{"LookAtNothing", Seam::kLookAt, "none", "No such file or directory"},
        SeamCase{"LookThroughAMissingDirectory", Seam::kLookAt, "nodir/x", "No such file or directory"},
        SeamCase{"LookThroughAFile", Seam::kLookAt, "fb.dat/x", "Not a directory"},
        // Looking through links.
        SeamCase{"LookThroughALink", Seam::kLookThrough, "link", "file writable, 1 names, is fb.dat"},
        SeamCase{"LookThroughALinkToADirectory", Seam::kLookThrough, "dirlink", "directory writable, is dir"},
        SeamCase{"LookThroughADanglingLink", Seam::kLookThrough, "dangling", "No such file or directory"},
        SeamCase{"LookThroughALoop", Seam::kLookThrough, "loop", "Too many levels of symbolic links"},
        // Opening for reading: through links, a FIFO at once.
        SeamCase{"ReadAFile", Seam::kOpenForReading, "fb.dat", "file writable, 1 names, is fb.dat"},
        SeamCase{"ReadThroughALink", Seam::kOpenForReading, "link", "file writable, 1 names, is fb.dat"},
        SeamCase{"ReadADirectory", Seam::kOpenForReading, "dir", "directory writable, is dir"},
        SeamCase{"ReadAFifo", Seam::kOpenForReading, "pipe", "fifo writable"},
        SeamCase{"ReadADanglingLink", Seam::kOpenForReading, "dangling", "No such file or directory"},
        SeamCase{"ReadALoop", Seam::kOpenForReading, "loop", "Too many levels of symbolic links"},
        SeamCase{"ReadNothing", Seam::kOpenForReading, "none", "No such file or directory"},
        SeamCase{"ReadThroughAFile", Seam::kOpenForReading, "fb.dat/x", "Not a directory"},
        // Opening for writing: never through a link, never waiting.
        SeamCase{"WriteAFile", Seam::kOpenForWriting, "fb.dat", "file writable, 1 names, is fb.dat"},
        SeamCase{"WriteAHardLink", Seam::kOpenForWriting, "A001.", "file writable, 2 names, is A000."},
        SeamCase{"WriteAFileNoOneMayWrite", Seam::kOpenForWriting, "RO.", "file read-only, 1 names, is RO.", true},
        SeamCase{"WriteADirectory", Seam::kOpenForWriting, "dir", "Is a directory"},
        SeamCase{"WriteTheCurrentDirectory", Seam::kOpenForWriting, ".", "Is a directory"},
        SeamCase{"WriteALink", Seam::kOpenForWriting, "link", "Too many levels of symbolic links"},
        SeamCase{"WriteADanglingLink", Seam::kOpenForWriting, "dangling", "Too many levels of symbolic links"},
        SeamCase{"WriteAFifoWithoutReader", Seam::kOpenForWriting, "pipe", "No such device or address"},
        SeamCase{"WriteNothing", Seam::kOpenForWriting, "none", "No such file or directory"},
        SeamCase{"WriteInAMissingDirectory", Seam::kOpenForWriting, "nodir/x", "No such file or directory"},
        SeamCase{"WriteThroughAFile", Seam::kOpenForWriting, "fb.dat/x", "Not a directory"},
        // Creating: only where nothing stands, a dangling link included.
        SeamCase{"CreateANewFile", Seam::kCreateExclusive, "NEW.", "created"},
        SeamCase{"CreateOverAFile", Seam::kCreateExclusive, "fb.dat", "File exists"},
        SeamCase{"CreateOverADanglingLink", Seam::kCreateExclusive, "dangling", "File exists"},
        SeamCase{"CreateOverADirectory", Seam::kCreateExclusive, "dir", "File exists"},
        SeamCase{"CreateTheCurrentDirectory", Seam::kCreateExclusive, ".", "File exists"},
        SeamCase{"CreateInAMissingDirectory", Seam::kCreateExclusive, "nodir/x", "No such file or directory"},
        SeamCase{"CreateInAFile", Seam::kCreateExclusive, "fb.dat/x", "Not a directory"},
        // Above the seam, over it: letter case and the existence test.
        SeamCase{"SpellingOfOtherCase", Seam::kFindSpelling, "CASE.DAT", "Case.Dat"},
        SeamCase{"SpellingInADirectory", Seam::kFindSpelling, "DIR/INNER", "dir/inner"},
        SeamCase{"SpellingOfNothing", Seam::kFindSpelling, "NONE", "NONE"},
        SeamCase{"PatternMatchingAFile", Seam::kAnyEntryMatches, "C*.*", "found"},
        SeamCase{"PatternMatchingEverything", Seam::kAnyEntryMatches, "*.*", "found"},
        SeamCase{"PatternMatchingNothing", Seam::kAnyEntryMatches, "Z*", "nothing"},
        SeamCase{"PatternInADirectory", Seam::kAnyEntryMatches, "DIR/I*", "found"},
        SeamCase{"NameOfAFifo", Seam::kAnyEntryMatches, "PIPE", "found"},
        SeamCase{"NameOfADanglingLink", Seam::kAnyEntryMatches, "DANGLING", "found"},
        SeamCase{"PatternInAMissingDirectory", Seam::kAnyEntryMatches, "nodir/*",
                 "No such file or directory (directory missing)"},
        SeamCase{"PatternInAFile", Seam::kAnyEntryMatches, "fb.dat/*", "Not a directory"},
        // Above the seam: what a refused look means, the entry absent or a
        // directory on the way missing (named).
        SeamCase{"PresenceOfAFile", Seam::kPresence, "fb.dat", "there"},
        SeamCase{"PresenceOfADanglingLink", Seam::kPresence, "dangling", "there"},
        SeamCase{"PresenceOfNothing", Seam::kPresence, "none", "absent: none: No such file or directory"},
        SeamCase{"PresenceInADirectory", Seam::kPresence, "dir/none", "absent: dir/none: No such file or directory"},
        SeamCase{"PresenceInAMissingDirectory", Seam::kPresence, "nodir/deeper/x",
                 "directory missing: nodir/deeper: No such file or directory"},
        SeamCase{"PresenceBehindADanglingLink", Seam::kPresence, "dangling/x",
                 "directory missing: dangling: No such file or directory"},
        SeamCase{"PresenceThroughAFile", Seam::kPresence, "fb.dat/x", "refused: fb.dat/x: Not a directory"},
        SeamCase{"PresenceOfAMissingDirectory", Seam::kPresenceOfADirectory, "nodir",
                 "directory missing: nodir: No such file or directory"},
        SeamCase{"PresenceOfADirectoryThroughALink", Seam::kPresenceOfADirectory, "dirlink", "there"}),
    CaseName());

// Another file put in the place of an entry between the look at it and
// the open: the open reaches the new file, and says so by its identity.
TEST_F(SeamTest, AnEntryReplacedBetweenLookAndOpenIsAnotherFile) {
  SeamUnderTest onLinux(fileSystem_, root_.string() + "/");
  SeamUnderTest inMemory(memory_, "");
  EXPECT_EQ(onLinux.ReplacedBetweenLookAndOpen([&] {
              MakeFile("fb.new", "other records");
              fs::rename(Path("fb.new"), Path("fb.dat"));
            }),
            "another file");
  EXPECT_EQ(inMemory.ReplacedBetweenLookAndOpen([&] {
              memory_.Remove("fb.dat");
              memory_.AddFile("fb.dat", "other records");
            }),
            "another file");
}

// An open file is the file, not its name: removed, or replaced by another,
// it still reads as it was.
TEST_F(SeamTest, AFileWhoseNameGoesWhileOpenStillReads) {
  SeamUnderTest onLinux(fileSystem_, root_.string() + "/");
  SeamUnderTest inMemory(memory_, "");
  EXPECT_EQ(onLinux.ReadAfterTheNameWent([&] {
              fs::remove(Path("fb.dat"));
              MakeFile("fb.dat", "other records");
            }),
            "records");
  EXPECT_EQ(inMemory.ReadAfterTheNameWent([&] {
              memory_.Remove("fb.dat");
              memory_.AddFile("fb.dat", "other records");
            }),
            "records");
}

}  // namespace
}  // namespace zelvane::testing
