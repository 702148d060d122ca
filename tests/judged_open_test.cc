// An entry that changes between the look that judged it and its open: the
// whole run on the in-memory file system, with the change made just before
// the open; and on Linux, the working directory removed before a directory
// file is created in it.
#include "names/judged_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_converter.h"
#include "support/case_name.h"
#include "support/fault_platform.h"
#include "support/linux_file_system_scratch.h"
#include "support/memory_platform.h"
#include "support/program_texts.h"
#include "support/records.h"

namespace zelvane::testing {
namespace {

using Lines = std::vector<std::string>;

// Runs `change` once, just before the first open or creation of `name`.
class ChangedBeforeOpen : public FileSystemWrapper {
 public:
  ChangedBeforeOpen(platform::FileSystem& target, std::string name, std::function<void()> change)
      : FileSystemWrapper(target), name_(std::move(name)), change_(std::move(change)) {}

  platform::Status OpenForReading(std::string_view path, std::unique_ptr<platform::FileBaseFile>* file,
                                  platform::EntryLook* opened) override {
    ChangeBefore(path);
    return FileSystemWrapper::OpenForReading(path, file, opened);
  }
  platform::Status OpenForWriting(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file,
                                  platform::EntryLook* opened) override {
    ChangeBefore(path);
    return FileSystemWrapper::OpenForWriting(path, file, opened);
  }
  platform::Status CreateExclusive(std::string_view path, std::unique_ptr<platform::DirectoryFile>* file) override {
    ChangeBefore(path);
    return FileSystemWrapper::CreateExclusive(path, file);
  }

 private:
  void ChangeBefore(std::string_view path) {
    if (path != name_ || !change_) return;
    std::exchange(change_, nullptr)();
  }

  std::string name_;
  std::function<void()> change_;
};

const std::string kOldContent = "an old list\r\n";
const std::string kEntryOfA = "FILE.ZIP         1234  01-02-93  new\r\n";

struct ChangeCase {
  const char* name;
  std::string changed;  // the entry changed just before its open
  std::function<void(MemoryPlatform&)> change;
  int exitStatus;
  Lines lastLines;  // of the line log
  std::string contentOfA;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangedBeforeOpenTest : public ::testing::TestWithParam<ChangeCase> {};

// The file judged is the file used: one put in its place is not read, one
// gone is made anew, one made read-only is refused on its descriptor.
TEST_P(ChangedBeforeOpenTest, TheRunUsesOnlyTheEntryItJudged) {
  const ChangeCase& c = GetParam();
  MemoryPlatform memory;
  memory.SetNoDisplay();
  memory.AddFile(kFileBaseName, FileBaseOf({Entry("A", "FILE.ZIP", "new")}));
  memory.AddFile("A.", kOldContent);
  ChangedBeforeOpen fileSystem(memory, c.changed, [&] { c.change(memory); });
  EXPECT_EQ(RunProgram(memory, fileSystem, kFileBaseName), c.exitStatus);
  const Lines log = LogLinesOf(memory.lineLog());
  ASSERT_GE(log.size(), c.lastLines.size());
  EXPECT_EQ(Lines(log.end() - static_cast<std::ptrdiff_t>(c.lastLines.size()), log.end()), c.lastLines);
  EXPECT_EQ(memory.Content("A."), c.contentOfA);
  EXPECT_EQ(memory.OpenFileCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedBeforeOpenTest,
    ::testing::Values(
        ChangeCase{"FileBaseReplacedByAnotherFile", kFileBaseName,
                   [](MemoryPlatform& memory) {
                     memory.Remove(kFileBaseName);
                     memory.AddFile(kFileBaseName, FileBaseOf({Entry("B")}));
                   },
                   75, {"Error 75 at pgm-ctr: 2101", "zelvane: FB.DAT: replaced while it was opened"}, kOldContent},
        ChangeCase{"OldDirectoryFileRemoved", "A.", [](MemoryPlatform& memory) { memory.Remove("A."); }, 0,
                   {std::string(kDone)}, kEntryOfA},
        ChangeCase{"OldDirectoryFileMadeReadOnly", "A.",
                   [](MemoryPlatform& memory) { memory.SetReadOnly("A."); }, 75,
                   {"Error 75 at pgm-ctr: 3201", "zelvane: A.: read-only file"}, kOldContent}),
    CaseName());

class WorkingDirectoryRemovedTest : public LinuxFileSystemScratch {};

// Gone between the look at a directory file (absent, so to be made) and
// its creation: a path that leads nowhere, naming the directory, not a
// missing file naming the directory file.
TEST_F(WorkingDirectoryRemovedTest, BeforeADirectoryFileIsCreatedIsAPathNotFoundNamingIt) {
  MakeDirectory("board");
  MakeFile("board/FB.DAT", FileBaseOf({Entry("A")}));
  const std::string board = Path("board");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    if (chdir(board.c_str()) != 0) return "chdir failed";
    MemoryConsole console;
    console.SetNoDisplay();
    ChangedBeforeOpen fileSystem(fileSystem_, "A.", [&] {
      unlink((board + "/FB.DAT").c_str());
      rmdir(board.c_str());
    });
    const int status = driver::ConvertAndReport(fileSystem, console, kFileBaseName);
    const Lines log = LogLinesOf(console.lineLog());
    return std::to_string(status) + "\n" + log[log.size() - 2] + "\n" + log.back();
  });
  EXPECT_EQ(report, "76\nError 76 at pgm-ctr: 3202\nzelvane: .: No such file or directory");
}

}  // namespace
}  // namespace zelvane::testing
