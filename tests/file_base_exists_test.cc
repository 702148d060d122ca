/*
 * Checks FileBaseExists against an in-memory platform: a name, a pattern or a directory path goes
 * in, and true, false or a failure comes out. One table holds the answers and another the refused
 * system calls, while single tests pin the listing call and a missing directory part. The rule
 * behind them is that an absent entry gives false, but a directory that cannot be searched gives a
 * failure. Each test builds its own platform, so no state passes between them.
 */
#include "driver/file_base_exists.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/case_name.h"

#include "failure/failure.h"
#include "support/failure_of.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"

namespace zelvane::driver {
namespace {

using failure::Failure;
using failure::FailureLocation;
using testing::Refusal;
using testing::Call;
using testing::FailureOf;
using testing::SystemRefusal;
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
  // This entry is the one difference between AREA and EMPTY, so "AREA/" must give true and
  // "EMPTY/" false.
  platform.AddFile("AREA/FILES.DAT", "");
  EXPECT_EQ(FileBaseExists(platform, GetParam().pattern), GetParam().exists);
  // The platform logs its calls by name, so an open or a create during the search would show up
  // here as a line with another prefix.
  for (const std::string& call : platform.calls()) {
    EXPECT_TRUE(call.starts_with("Look ") || call.starts_with("List ")) << call << ": the test only looks";
  }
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
                      // "." and ".." name the directory itself.
                      ExistsCase{"DotAlone", ".", true}, ExistsCase{"DotDotAlone", "..", true},
                      ExistsCase{"DotInADirectory", "EMPTY/.", true},
                      ExistsCase{"DotDotInADirectory", "EMPTY/..", true}),
    testing::CaseName());

TEST(FileBaseExistsTest, SearchesEveryEntryOfADirectoryNamedWithATrailingSeparator) {
  MemoryPlatform platform;
  platform.AddDirectory("AREA");
  // AREA is empty and the answer is dropped: what counts is that the directory gets listed, with
  // the separator gone from its name.
  FileBaseExists(platform, "AREA/");
  EXPECT_EQ(platform.calls().back(), "List AREA") << "every entry is a match of AREA/*.*";
}

// The look at the directory searched, or its listing for a pattern,
// refused.
struct SearchFailureCase {
  const char* name;
  std::string pattern;
  Call call;
  Refusal refusal;
  Failure failure;
};

class FileBaseExistsFailureTest : public ::testing::TestWithParam<SearchFailureCase> {};

TEST_P(FileBaseExistsFailureTest, ASearchThatFailsEndsTheRun) {
  MemoryPlatform memory;
  memory.AddFile("FB.DAT", "x");
  testing::FaultInjectingPlatform platform(memory);
  // A name without a directory part is searched in ".", so the refusal is set there and the
  // expected failures name ".", not the pattern. FB.DAT exists and would match, so only the
  // refusal can cause the failure.
  platform.FailStep(GetParam().call, ".", 1, GetParam().refusal);
  EXPECT_EQ(FailureOf([&] { FileBaseExists(platform, GetParam().pattern); }), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileBaseExistsFailureTest,
    ::testing::Values(
        SearchFailureCase{"PathNotFound", "FB.DAT", Call::kLook, {ENOENT},
                          SystemRefusal(76, FailureLocation::kExistenceTest, ".", ENOENT)},
        SearchFailureCase{"DeviceNotReady", "FB.DAT", Call::kLook, {ENXIO},
                          SystemRefusal(71, FailureLocation::kExistenceTest, ".", ENXIO)},
        SearchFailureCase{"Unreadable", "FB.*", Call::kList, {EACCES},
                          SystemRefusal(75, FailureLocation::kExistenceTest, ".", EACCES)}),
    testing::CaseName());

// No refusal is injected here: the missing NODIR itself gives ENOENT and code 76, whereas a
// missing file in a directory that exists, such as NONE.DAT above, is just false.
TEST(FileBaseExistsTest, AMissingDirectoryPartIsAFailureNotAbsence) {
  MemoryPlatform platform;
  EXPECT_EQ(FailureOf([&] { FileBaseExists(platform, "NODIR/FB.DAT"); }),
            SystemRefusal(76, FailureLocation::kExistenceTest, "NODIR", ENOENT));
}

}  // namespace
}  // namespace zelvane::driver
