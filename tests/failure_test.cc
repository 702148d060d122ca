#include <gtest/gtest.h>

#include <set>
#include <string>

#include "driver/line_log_console.h"
#include "failure/failure.h"
#include "failure/failure_location.h"
#include "failure/open_files.h"
#include "failure/refusal.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"

namespace zelvane::failure {
namespace {

using platform::DosStatus;

struct RefusalCase {
  DosStatus status;
  int dosVersion;
  FailureNumber failure;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, GivesTheFailureNumberOfTheRefusal) {
  EXPECT_EQ(FailureForRefusal(GetParam().status, GetParam().dosVersion), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    ErrorCodes, RefusalTest,
    ::testing::Values(
        RefusalCase{DosStatus::Error(1), 3, 75}, RefusalCase{DosStatus::Error(2), 3, 53},
        RefusalCase{DosStatus::Error(3), 3, 76}, RefusalCase{DosStatus::Error(4), 3, 67},
        RefusalCase{DosStatus::Error(5), 3, 75}, RefusalCase{DosStatus::Error(6), 3, 51},
        RefusalCase{DosStatus::Error(7), 3, 242}, RefusalCase{DosStatus::Error(8), 3, 7},
        RefusalCase{DosStatus::Error(10), 3, 242}, RefusalCase{DosStatus::Error(14), 3, 68},
        RefusalCase{DosStatus::Error(16), 3, 75}, RefusalCase{DosStatus::Error(17), 3, 74},
        RefusalCase{DosStatus::Error(18), 3, 53}, RefusalCase{DosStatus::Error(19), 3, 70},
        RefusalCase{DosStatus::Error(21), 3, 71}, RefusalCase{DosStatus::Error(23), 3, 72},
        RefusalCase{DosStatus::Error(28), 3, 27}, RefusalCase{DosStatus::Error(31), 3, 57},
        // Beyond the table: sharing and lock violations, then everything else.
        RefusalCase{DosStatus::Error(32), 3, 70}, RefusalCase{DosStatus::Error(33), 3, 70},
        RefusalCase{DosStatus::Error(34), 3, 75}, RefusalCase{DosStatus::Error(83), 3, 75},
        // Version 2 knows codes up to 18; everything above is 70.
        RefusalCase{DosStatus::Error(18), 2, 53}, RefusalCase{DosStatus::Error(19), 2, 70},
        RefusalCase{DosStatus::Error(31), 2, 70}, RefusalCase{DosStatus::Error(83), 2, 70},
        RefusalCase{DosStatus::DiskFull(), 3, 61}));

INSTANTIATE_TEST_SUITE_P(
    DeviceErrors, RefusalTest,
    ::testing::Values(RefusalCase{DosStatus::Device(0), 3, 70}, RefusalCase{DosStatus::Device(1), 3, 68},
                      RefusalCase{DosStatus::Device(2), 3, 71}, RefusalCase{DosStatus::Device(3), 3, 51},
                      RefusalCase{DosStatus::Device(4), 3, 72}, RefusalCase{DosStatus::Device(9), 3, 27},
                      RefusalCase{DosStatus::Device(12), 3, 57}, RefusalCase{DosStatus::Device(13), 3, 51},
                      RefusalCase{DosStatus::Device(15), 3, 51},
                      // The device error decides, whatever the call returned.
                      RefusalCase{DosStatus{2, 2, false}, 3, 71}, RefusalCase{DosStatus::Device(2), 2, 71}));

TEST(RefusalTest, OnlyFileNotFoundAndNoMoreFilesAreAbsence) {
  EXPECT_TRUE(IsAbsence(DosStatus::Error(2), 3));
  EXPECT_TRUE(IsAbsence(DosStatus::Error(18), 3));
  EXPECT_FALSE(IsAbsence(DosStatus::Error(3), 3));
  EXPECT_FALSE(IsAbsence(DosStatus::Success(), 3));
  EXPECT_FALSE(IsAbsence(DosStatus{2, 2, false}, 3));
}

TEST(FailureLocationTest, EveryLocationIsUniqueAndNamed) {
  std::set<std::uint32_t> seen;
  for (const FailureLocationInfo& info : AllFailureLocations()) {
    EXPECT_TRUE(seen.insert(static_cast<std::uint32_t>(info.location)).second);
    EXPECT_FALSE(info.step.empty());
  }
}

struct MessageCase {
  Failure failure;
  std::string log;
};

class FailureMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FailureMessageTest, StartsOnANewLineAndHasNoLineEnd) {
  testing::MemoryPlatform platform;
  driver::LineLogConsole console(platform);
  console.ConsoleWrite("Processing X");
  console.ConsoleEndLine();
  ShowFailure(console, GetParam().failure);
  EXPECT_EQ(platform.lineLog(), "Processing X\n\n" + GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureMessageTest,
    ::testing::Values(MessageCase{{76, FailureLocation::kExistenceFindFirst}, "Error 76 at pgm-ctr: 1101"},
                      MessageCase{{7, FailureLocation::kMemory}, "Error 7 at pgm-ctr: 9001"},
                      MessageCase{{242, std::nullopt}, "Error 242"}));

TEST(RaiseFailureTest, NumbersFrom241OnCarryNoLocation) {
  try {
    RaiseFailure(242, FailureLocation::kFileBaseOpen);
    FAIL() << "RaiseFailure returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure, (Failure{242, std::nullopt}));
  }
  try {
    RaiseFailure(240, FailureLocation::kFileBaseOpen);
    FAIL() << "RaiseFailure returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure, (Failure{240, FailureLocation::kFileBaseOpen}));
  }
}

class OpenFilesTest : public ::testing::Test {
 protected:
  platform::FileHandle OpenNew(const std::string& name) {
    platform::FileHandle handle = -1;
    EXPECT_TRUE(memory.Create(name, &handle).ok());
    return handle;
  }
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
  files.Remove(third);
  files.CloseAll(platform, FailureLocation::kEndOfRunClose);
  EXPECT_EQ(memory.closedHandles(), (std::vector<platform::FileHandle>{second, first}));
  EXPECT_TRUE(files.empty());
}

TEST_F(OpenFilesTest, AClosingRefusalAtTheEndOfARunIsAFailure) {
  OpenFiles files;
  files.Add(OpenNew("A"), CloseKind::kPlain);
  platform.FailCall(testing::Call::kClose, 1, DosStatus::Device(2));
  try {
    files.CloseAll(platform, FailureLocation::kEndOfRunClose);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure, (Failure{71, FailureLocation::kEndOfRunClose}));
  }
}

TEST_F(OpenFilesTest, AClosingRefusalAfterAFailureIsReportedNowhereAndEndsTheClosing) {
  OpenFiles files;
  const auto first = OpenNew("A");
  const auto second = OpenNew("B");
  files.Add(first, CloseKind::kPlain);
  files.Add(second, CloseKind::kCutThenClose);
  platform.FailCall(testing::Call::kTruncate, 1, DosStatus::Error(29));
  files.CloseAllQuietly(platform);  // does not throw
  EXPECT_TRUE(platform.faultHit());
  EXPECT_TRUE(memory.closedHandles().empty());  // the rest is left to the system
}

}  // namespace
}  // namespace zelvane::failure
