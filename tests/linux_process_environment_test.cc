// The standard descriptors a process started with some of them closed has
// once it is prepared: each closed one holds the null device, open the way
// the descriptor is used (0 read, 1 and 2 written), and an open one is left
// as it was.
#include "platform/linux_process_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace zelvane::platform {
namespace {

using zelvane::testing::ChildSetup;
using zelvane::testing::Reported;
using zelvane::testing::RunReporting;

// What a child found on each of 0, 1 and 2 after PrepareProcessEnvironment.
struct Found {
  platform::PreparedEnvironment prepared;
  std::array<int, 3> accessMode{-1, -1, -1};  // O_RDONLY, O_WRONLY, O_RDWR; -1: closed
  std::array<bool, 3> nullDevice{};
};

// The descriptors the test puts on 0, 1 and 2 before it closes some: a pipe
// end is never the null device, so a descriptor left open stays told apart.
Found PreparedAfterClosing(const std::vector<int>& closed) {
  struct stat null {};
  EXPECT_EQ(stat("/dev/null", &null), 0);
  int standIn[2];
  EXPECT_EQ(pipe(standIn), 0);
  // 0 reads, 1 and 2 write, as a shell would hand them over.
  ChildSetup setup;
  setup.standardInput = standIn[0];
  setup.standardOutput = standIn[1];
  setup.standardError = standIn[1];
  setup.closed = closed;
  const Reported reported = RunReporting(
      [&](int report) {
        Found found;
        found.prepared = PrepareProcessEnvironment();
        for (int fd = 0; fd < 3; ++fd) {
          const int flags = fcntl(fd, F_GETFL);
          found.accessMode[static_cast<std::size_t>(fd)] = flags < 0 ? -1 : flags & O_ACCMODE;
          struct stat seen {};
          found.nullDevice[static_cast<std::size_t>(fd)] =
              fstat(fd, &seen) == 0 && S_ISCHR(seen.st_mode) && seen.st_rdev == null.st_rdev;
        }
        return write(report, &found, sizeof found) == static_cast<ssize_t>(sizeof found) ? 0 : 3;
      },
      setup);
  close(standIn[0]);
  close(standIn[1]);
  Found found;
  EXPECT_EQ(reported.report.size(), sizeof found);
  if (reported.report.size() == sizeof found) std::memcpy(&found, reported.report.data(), sizeof found);
  const int status = reported.waitStatus;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
  return found;
}

TEST(PrepareProcessEnvironment, FillsEachClosedStandardDescriptorWithTheNullDeviceForItsUse) {
  constexpr std::array<int, 3> kUse = {O_RDONLY, O_WRONLY, O_WRONLY};
  // Every set of 0, 1 and 2 a process can be started without.
  for (unsigned set = 1; set < 8; ++set) {
    std::vector<int> closed;
    for (int fd = 0; fd < 3; ++fd) {
      if ((set >> fd) & 1U) closed.push_back(fd);
    }
    SCOPED_TRACE("closed: " + ::testing::PrintToString(closed));
    const Found found = PreparedAfterClosing(closed);
    EXPECT_TRUE(found.prepared.ready);
    EXPECT_EQ(found.prepared.standardOutputWasClosed, ((set >> 1) & 1U) != 0);
    for (std::size_t fd = 0; fd < 3; ++fd) {
      const bool wasClosed = (set >> fd) & 1U;
      EXPECT_EQ(found.nullDevice[fd], wasClosed) << "descriptor " << fd;
      EXPECT_EQ(found.accessMode[fd], kUse[fd]) << "descriptor " << fd;
    }
  }
}

}  // namespace
}  // namespace zelvane::platform
