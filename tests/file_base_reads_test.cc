// The record reads on the direct path of a Linux file must answer as its
// ReadAt does: the same counts and bytes at every position, a refusal as
// the same refusal; and any other file is read through its ReadAt.
#include "platform/file_base_reads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "support/fault_platform.h"
#include "support/linux_file_system_scratch.h"
#include "support/memory_platform.h"
#include "support/test_files.h"

namespace zelvane::platform {
namespace {

using FileBaseReadsTest = testing::LinuxFileSystemScratch;

TEST_F(FileBaseReadsTest, ALinuxFileReadsAsItsReadAtDoes) {
  const std::string contents = testing::LettersOver(500);
  MakeFile("fb.dat", contents);
  std::unique_ptr<FileBaseFile> file;
  EntryLook opened;
  ASSERT_TRUE(fileSystem_.OpenForReading(Path("fb.dat"), &file, &opened).ok());
  FileBaseReads reads(*file);

  for (const std::uint32_t position : {0u, 338u, 100u, 499u, 500u, 10000u, 0xFFFF'FEAEu}) {
    std::string direct(338, '\0');
    std::string throughReadAt(338, '\0');
    std::size_t expected = 0;
    ASSERT_TRUE(file->ReadAt(position, throughReadAt, &expected).ok());
    ASSERT_EQ(reads.ReadAt(position, direct), expected) << "at " << position;
    EXPECT_EQ(direct, throughReadAt) << "at " << position;
  }
}

// A descriptor that no positioned read can be made on: a pipe's (ESPIPE),
// a directory's (EISDIR). Asked again after the refusal, the read is
// refused once more, and the refusal names the file and the read.
TEST_F(FileBaseReadsTest, ARefusedReadOfALinuxFileIsTheSystemsRefusal) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  close(pipeEnds[1]);
  MakeDirectory("area");
  const int directory = open(Path("area").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  struct RefusedCase {
    int descriptor;
    const char* name;
    int errnoValue;
  };
  for (const RefusedCase& c : {RefusedCase{pipeEnds[0], "PIPE", ESPIPE}, RefusedCase{directory, "AREA", EISDIR}}) {
    LinuxFileBaseFile file(c.descriptor, c.name, 338);  // closes the descriptor
    FileBaseReads reads(file);
    std::string into(338, '\0');
    ASSERT_EQ(reads.ReadAt(0, into), FileBaseReads::kRefused) << c.name;
    ASSERT_EQ(reads.AfterRefusal(0, into), FileBaseReads::kRefused) << c.name;
    EXPECT_EQ(reads.refusal().errnoValue(), c.errnoValue) << c.name;
    EXPECT_EQ(reads.refusal().operation(), Operation::kRead) << c.name;
    EXPECT_EQ(reads.refusal().name(), c.name);
  }
}

// The fakes are read through the interface, refusals included.
TEST(FileBaseReadsOfOtherFilesTest, GoThroughTheirReadAt) {
  testing::MemoryPlatform memory;
  memory.AddFile("FB.DAT", std::string(400, 'x'));
  testing::FaultInjectingPlatform platform(memory);
  platform.FailStep(testing::Call::kRead, "FB.DAT", 2, testing::Refusal{EIO});
  std::unique_ptr<FileBaseFile> file;
  EntryLook opened;
  ASSERT_TRUE(platform.OpenForReading("FB.DAT", &file, &opened).ok());
  FileBaseReads reads(*file);
  std::string into(338, '\0');
  EXPECT_EQ(reads.ReadAt(338, into), 62u);
  EXPECT_EQ(memory.calls().back(), "Read 338 338");
  EXPECT_EQ(into.substr(0, 62), std::string(62, 'x'));
  EXPECT_EQ(reads.ReadAt(0, into), FileBaseReads::kRefused);
  EXPECT_EQ(reads.AfterRefusal(0, into), FileBaseReads::kRefused);
  EXPECT_EQ(reads.refusal().errnoValue(), EIO);
}

}  // namespace
}  // namespace zelvane::platform
