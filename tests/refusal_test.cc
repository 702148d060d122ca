#include "failure/refusal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/status.h"
#include "support/case_name.h"

namespace zelvane::failure {
namespace {

using platform::Operation;
using platform::Status;

// Every call the run makes, so that a rule that must hold whatever the
// call is checked for each of them.
constexpr Operation kEveryOperation[] = {Operation::kOpen,  Operation::kCreate, Operation::kSearch,
                                         Operation::kRead,  Operation::kPosition, Operation::kWrite,
                                         Operation::kCut,   Operation::kLock,   Operation::kClose};

struct RuleCase {
  const char* name;
  std::vector<int> errnos;  // the refusals of one kind
  FailureNumber failure;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class RefusalRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RefusalRuleTest, GivesOneNumberForEveryRefusalOfTheKindWhateverTheCall) {
  for (const int errnoValue : GetParam().errnos) {
    for (const Operation operation : kEveryOperation) {
      if (operation == Operation::kLock && errnoValue == EWOULDBLOCK) continue;  // the lock's own rule
      EXPECT_EQ(FailureForRefusal(Status::Refused(errnoValue, operation, "A.")), GetParam().failure)
          << "errno " << errnoValue << ", operation " << static_cast<int>(operation);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusalRuleTest,
    ::testing::Values(
        RuleCase{"NoSuchFile", {ENOENT}, 53},
        RuleCase{"PathLeadsNowhere", {ENOTDIR, ENAMETOOLONG, ELOOP}, 76},
        RuleCase{"NotAllowed", {EACCES, EPERM, EISDIR, EEXIST}, 75},
        RuleCase{"TooManyOpenFiles", {EMFILE, ENFILE}, 67},
        RuleCase{"NoMemory", {ENOMEM}, 7},
        RuleCase{"NoSuchDescriptor", {EBADF}, 51},
        RuleCase{"WriteProtectedOrInUse", {EROFS, ETXTBSY, EBUSY}, 70},
        RuleCase{"NoDeviceOrMedium", {ENXIO, ENODEV, ENOMEDIUM}, 71},
        // Linux has one EIO for reading and writing; both are a fault.
        RuleCase{"InputOutputError", {EIO}, 72},
        // Out of room, whichever limit was met, whichever call met it.
        RuleCase{"DiskFull", {ENOSPC, EDQUOT, EFBIG}, 61},
        // An errno that the table has no closer match for.
        RuleCase{"AnyOther", {EINVAL, EPROTO, ESPIPE, EOVERFLOW, EWOULDBLOCK, 4095}, 75}),
    testing::CaseName());

// Which of the two it is, is told above the file system
// (names/entry_presence.h); here only the numbers.
TEST(RefusalTest, AMissingDirectoryOnTheWayIsAPathNotFoundAMissingFileNot) {
  EXPECT_EQ(FailureForRefusal(Status::Refused(ENOENT, Operation::kOpen, "GONE/A.", true)), 76);
  EXPECT_EQ(FailureForRefusal(Status::Refused(ENOENT, Operation::kOpen, "A.")), 53);
}

// A lock another process holds is "in use"; the same errno from any other
// call (a lease met by a non-blocking open, say) has no closer match.
TEST(RefusalTest, AWouldBlockIsALockHeldElsewhereOnlyAtTheLock) {
  EXPECT_EQ(FailureForRefusal(Status::Refused(EWOULDBLOCK, Operation::kLock, "A.")), 70);
  EXPECT_EQ(FailureForRefusal(Status::Refused(EWOULDBLOCK, Operation::kOpen, "A.")), 75);
  EXPECT_EQ(FailureForRefusal(Status::Refused(EIO, Operation::kLock, "A.")), 72);
}

}  // namespace
}  // namespace zelvane::failure
