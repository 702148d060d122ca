/*
 * Checks the order in which OpenFiles closes its handles and what becomes of a refusal on the way.
 * Handles are created directly on the memory platform, but closing goes through the
 * fault-injecting one around it, so a test can refuse a call and then see in memory which closes
 * got through.
 */
#include "failure/open_files.h"

#include <gtest/gtest.h>

#include "failure/failure.h"
#include "support/failure_of.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"

namespace zelvane::failure {
namespace {

using platform::DosStatus;
using testing::FailureOf;

class OpenFilesTest : public ::testing::Test {
 protected:
  platform::FileHandle OpenNew(const std::string& name) {
    platform::FileHandle handle = -1;
    EXPECT_TRUE(memory.Create(name, &handle).ok());
    return handle;
  }
  // Must stay declared before `platform`, which is constructed from it.
  testing::MemoryPlatform memory;
  testing::FaultInjectingPlatform platform{memory};
};

TEST_F(OpenFilesTest, ClosesTheMostRecentlyOpenedFirst) {
  OpenFiles files;
  const auto first = OpenNew("A");
  const auto second = OpenNew("B");
  const auto third = OpenNew("C");
  files.Add(first, CloseKind::kPlain);
  files.Add(second, CloseKind::kCutThenClose);
  files.Add(third, CloseKind::kPlain);
  // A removed handle must not be closed by CloseAll, so only B and then A are expected.
  files.Remove(third);
  files.CloseAll(platform, FailureLocation::kEndOfRunClose);
  EXPECT_EQ(memory.closedHandles(), (std::vector<platform::FileHandle>{second, first}));
  EXPECT_TRUE(files.empty());
}

TEST_F(OpenFilesTest, AClosingRefusalAtTheEndOfARunIsAFailure) {
  OpenFiles files;
  files.Add(OpenNew("A"), CloseKind::kPlain);
  platform.FailCall(testing::Call::kClose, 1, DosStatus::Device(2));
  EXPECT_EQ(FailureOf([&] { files.CloseAll(platform, FailureLocation::kEndOfRunClose); }),
            (Failure{71, FailureLocation::kEndOfRunClose}));
}

TEST_F(OpenFilesTest, AClosingRefusalAfterAFailureIsReportedNowhereAndEndsTheClosing) {
  OpenFiles files;
  const auto first = OpenNew("A");
  const auto second = OpenNew("B");
  files.Add(first, CloseKind::kPlain);
  files.Add(second, CloseKind::kCutThenClose);
  // B, added last, is cut first; with that cut refused, neither B nor A gets closed.
  platform.FailCall(testing::Call::kTruncate, 1, DosStatus::Error(29));
  files.CloseAllQuietly(platform);  // does not throw
  EXPECT_TRUE(platform.faultHit());
  EXPECT_TRUE(memory.closedHandles().empty());  // the rest is left to the system
}

}  // namespace
}  // namespace zelvane::failure
