#include "platform/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "failure/refusal.h"

namespace zelvane::platform {
namespace {

struct ErrnoCase {
  int errnoValue;
  std::uint16_t onRead;   // the MS-DOS code when data came in (or for an open)
  std::uint16_t onWrite;  // the MS-DOS code when data went out
  int failure;            // what the user then sees
};

// 0 as the code: a full disk, which carries no error code.
constexpr std::uint16_t kFull = 0;

const ErrnoCase kErrnoCases[] = {
    {ENOENT, 2, 2, 53},
    {ENOTDIR, 3, 3, 76},
    {ENAMETOOLONG, 3, 3, 76},
    {ELOOP, 3, 3, 76},
    {EACCES, 5, 5, 75},
    {EPERM, 5, 5, 75},
    {EISDIR, 5, 5, 75},
    {EEXIST, 5, 5, 75},
    {EMFILE, 4, 4, 67},
    {ENFILE, 4, 4, 67},
    {ENOMEM, 8, 8, 7},
    {EBADF, 6, 6, 51},
    {EROFS, 19, 19, 70},
    {ETXTBSY, 32, 32, 70},
    {EBUSY, 32, 32, 70},
    {ENXIO, 21, 21, 71},
    {ENODEV, 21, 21, 71},
    {ENOMEDIUM, 21, 21, 71},
    {EIO, 30, 29, 72},
    {ENOSPC, kFull, kFull, 61},
    {EDQUOT, kFull, kFull, 61},
    {EFBIG, kFull, kFull, 61},
    // Anything MS-DOS has no name for.
    {EINVAL, 83, 83, 75},
    {ESPIPE, 83, 83, 75},
    {EAGAIN, 83, 83, 75},
    {EOPNOTSUPP, 83, 83, 75},
    {EXDEV, 83, 83, 75},
};

void ExpectStatus(const ErrnoCase& c, Transfer transfer, std::uint16_t code) {
  const char* direction = transfer == Transfer::kRead ? "read" : "write";
  const DosStatus status = StatusForErrno(c.errnoValue, transfer);
  SCOPED_TRACE(testing::Message() << strerrorname_np(c.errnoValue) << " on " << direction);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.errorCode, code);
  EXPECT_EQ(status.diskFull, code == kFull);
  EXPECT_FALSE(status.deviceError.has_value());
  EXPECT_EQ(int{failure::FailureForRefusal(status, 3)}, c.failure);
}

TEST(ErrnoMapTest, MapsEachErrnoOntoItsDosCodeAndFailure) {
  for (const ErrnoCase& c : kErrnoCases) {
    ExpectStatus(c, Transfer::kRead, c.onRead);
    ExpectStatus(c, Transfer::kWrite, c.onWrite);
  }
}

struct LockCase {
  int errnoValue;
  bool ok;     // the file is used, locked or not
  int failure; // otherwise: what the user sees
};

// Held elsewhere is a lock violation; a file system that keeps no locks
// refuses nothing; anything else is mapped as a write.
TEST(ErrnoMapTest, MapsARefusedLockOntoALockViolationOrGoesOnWithoutOne) {
  for (const LockCase& c : {LockCase{EWOULDBLOCK, false, 70}, LockCase{ENOLCK, true, 0},
                            LockCase{EOPNOTSUPP, true, 0}, LockCase{EBADF, false, 51}, LockCase{EIO, false, 72}}) {
    const DosStatus status = StatusForLockErrno(c.errnoValue);
    SCOPED_TRACE(strerrorname_np(c.errnoValue));
    EXPECT_EQ(status.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(int{failure::FailureForRefusal(status, 3)}, c.failure);
    }
  }
  EXPECT_EQ(StatusForLockErrno(EWOULDBLOCK).errorCode, dos_error::kLockViolation);
}

}  // namespace
}  // namespace zelvane::platform
