#include "failure/refusal.h"

#include <gtest/gtest.h>

#include "platform/dos_status.h"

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

}  // namespace
}  // namespace zelvane::failure
