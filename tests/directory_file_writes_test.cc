// The line writes on the direct path of a Linux file must answer as its
// Write does: the bytes stored where the file stands, the count, a refusal
// as the same refusal; and any other file is written through its Write.
#include "platform/directory_file_writes.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "support/fault_platform.h"
#include "support/linux_file_system_scratch.h"
#include "support/memory_platform.h"

namespace zelvane::platform {
namespace {

using DirectoryFileWritesTest = testing::LinuxFileSystemScratch;

TEST_F(DirectoryFileWritesTest, ALinuxFileTakesEachPieceWhereItStands) {
  std::unique_ptr<DirectoryFile> file;
  ASSERT_TRUE(fileSystem_.CreateExclusive(Path("A."), &file).ok());
  DirectoryFileWrites writes(*file);
  for (const std::string_view piece : {"a line", "\r\n", "", "the next one", "\r\n"}) {
    EXPECT_EQ(writes.Write(piece), piece.size()) << piece;
  }
  ASSERT_TRUE(file->Close().ok());
  EXPECT_EQ(Contents("A."), "a line\r\nthe next one\r\n");
}

// Asked again after the refusal, the write is refused once more, and the
// refusal names the file and the write.
TEST_F(DirectoryFileWritesTest, ARefusedWriteOfALinuxFileIsTheSystemsRefusal) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  const int descriptor = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0) << std::strerror(errno);
  LinuxDirectoryFile file(descriptor, "/dev/full");
  DirectoryFileWrites writes(file);
  ASSERT_EQ(writes.Write("0123456789"), DirectoryFileWrites::kRefused);
  ASSERT_EQ(writes.AfterRefusal("0123456789"), DirectoryFileWrites::kRefused);
  EXPECT_EQ(writes.refusal().errnoValue(), ENOSPC);
  EXPECT_EQ(writes.refusal().operation(), Operation::kWrite);
  EXPECT_EQ(writes.refusal().name(), "/dev/full");
}

// The fakes are written through the interface: a part stored, a refusal.
TEST(DirectoryFileWritesOfOtherFilesTest, GoThroughTheirWrite) {
  testing::MemoryPlatform memory;
  testing::FaultInjectingPlatform platform(memory);
  platform.StoreOnlyPartOfWrite(2, 3);
  platform.FailStep(testing::Call::kWrite, "A.", 3, testing::Refusal{EIO});
  std::unique_ptr<DirectoryFile> file;
  ASSERT_TRUE(platform.CreateExclusive("A.", &file).ok());
  DirectoryFileWrites writes(*file);
  EXPECT_EQ(writes.Write("first"), 5u);
  EXPECT_EQ(writes.Write("second"), 3u);
  EXPECT_EQ(writes.Write("third"), DirectoryFileWrites::kRefused);
  EXPECT_EQ(writes.AfterRefusal("third"), DirectoryFileWrites::kRefused);
  EXPECT_EQ(writes.refusal().errnoValue(), EIO);
  EXPECT_EQ(memory.Content("A."), "firstsec");
}

}  // namespace
}  // namespace zelvane::platform
