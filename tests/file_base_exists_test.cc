#include "driver/file_base_exists.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

#include "failure/failure.h"
#include "support/failure_of.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"

namespace zelvane::driver {
namespace {

using failure::Failure;
using failure::FailureLocation;
using platform::DosStatus;
using testing::Call;
using testing::FailureOf;
using testing::MemoryPlatform;

struct ExistsCase {
  const char* name;
  std::string pattern;
  bool exists;
};

class FileBaseExistsTest : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(FileBaseExistsTest, FindsAnythingOfThatName) {
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", "x");
  platform.AddFile("READONLY.DAT", "x", true);
  platform.AddDirectory("AREA");
  platform.AddDirectory("EMPTY");
  platform.AddFile("AREA/FILES.DAT", "");
  EXPECT_EQ(FileBaseExists(platform, GetParam().pattern), GetParam().exists);
  EXPECT_EQ(platform.OpenHandleCount(), 0u);
  EXPECT_EQ(platform.CallCount(Call::kOpen) + platform.CallCount(Call::kCreate), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileBaseExistsTest,
    ::testing::Values(ExistsCase{"File", "FB.DAT", true}, ExistsCase{"OtherCase", "fb.dat", true},
                      ExistsCase{"ReadOnly", "READONLY.DAT", true}, ExistsCase{"Directory", "AREA", true},
                      ExistsCase{"Pattern", "F*", true}, ExistsCase{"Nothing", "NONE.DAT", false},
                      ExistsCase{"InADirectory", "AREA/FILES.DAT", true},
                      // A directory name ending in the separator: any entry but "." and "..".
                      ExistsCase{"DirectoryWithEntries", "AREA/", true},
                      ExistsCase{"EmptyDirectory", "EMPTY/", false},
                      ExistsCase{"DotAloneIsNoMatch", ".", false}, ExistsCase{"DotDotAloneIsNoMatch", "..", false}),
    testing::CaseName());

TEST(FileBaseExistsTest, SearchesEveryEntryOfADirectoryNamedWithATrailingSeparator) {
  MemoryPlatform platform;
  platform.AddDirectory("AREA");
  FileBaseExists(platform, "AREA/");
  EXPECT_EQ(platform.calls().front(), "FindFirst AREA/*.*");
}

struct SearchFailureCase {
  const char* name;
  Call failingCall;
  DosStatus refusal;
  Failure failure;
};

class FileBaseExistsFailureTest : public ::testing::TestWithParam<SearchFailureCase> {};

TEST_P(FileBaseExistsFailureTest, ASearchThatFailsEndsTheRun) {
  MemoryPlatform memory;
  memory.AddFile("FB.DAT", "x");
  testing::FaultInjectingPlatform platform(memory);
  platform.FailCall(GetParam().failingCall, 1, GetParam().refusal);
  // "." first, so the search goes on.
  EXPECT_EQ(FailureOf([&] { FileBaseExists(platform, ".*"); }), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileBaseExistsFailureTest,
    ::testing::Values(
        SearchFailureCase{"PathNotFound", Call::kFindFirst, DosStatus::Error(3), {76, FailureLocation::kExistenceFindFirst}},
        SearchFailureCase{"DriveNotReady", Call::kFindFirst, DosStatus::Device(2), {71, FailureLocation::kExistenceFindFirst}},
        SearchFailureCase{"UnreadableOnTheNextEntry", Call::kFindNext, DosStatus::Error(5), {75, FailureLocation::kExistenceFindNext}}),
    testing::CaseName());

TEST(FileBaseExistsTest, AMissingDirectoryPartIsAFailureNotAbsence) {
  MemoryPlatform platform;
  EXPECT_EQ(FailureOf([&] { FileBaseExists(platform, "NODIR/FB.DAT"); }),
            (Failure{76, FailureLocation::kExistenceFindFirst}));
}

}  // namespace
}  // namespace zelvane::driver
