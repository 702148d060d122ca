/*
 * Translates a refused platform call into a failure number and, for two cases, a reason in the
 * program's own words. The functions keep no state and do not call each other, but both test for a
 * held lock first, so number and reason agree.
 */
#include "failure/refusal.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace zelvane::failure {
namespace {

struct ErrnoFailure {
  int errnoValue;
  FailureNumber failure;
};

constexpr std::array kErrnoFailures = {
    ErrnoFailure{ENOENT, kFileNotFound},  // a missing directory part: kPathNotFound
    ErrnoFailure{ENOTDIR, kPathNotFound},
    ErrnoFailure{ENAMETOOLONG, kPathNotFound},
    ErrnoFailure{ELOOP, kPathNotFound},
    ErrnoFailure{EACCES, kAccessDenied},
    ErrnoFailure{EPERM, kAccessDenied},
    ErrnoFailure{EISDIR, kAccessDenied},
    ErrnoFailure{EEXIST, kAccessDenied},
    ErrnoFailure{EMFILE, kTooManyOpenFiles},
    ErrnoFailure{ENFILE, kTooManyOpenFiles},
    ErrnoFailure{ENOMEM, kOutOfMemory},
    ErrnoFailure{EBADF, kBadHandle},
    ErrnoFailure{EROFS, kInUse},
    ErrnoFailure{ETXTBSY, kInUse},
    ErrnoFailure{EBUSY, kInUse},
    ErrnoFailure{ENXIO, kDeviceNotReady},
    ErrnoFailure{ENODEV, kDeviceNotReady},
    ErrnoFailure{ENOMEDIUM, kDeviceNotReady},
    ErrnoFailure{EIO, kReadFault},  // reading and writing alike
    // Out of room, whichever limit was met: the device, the quota or the
    // largest file the system allows.
    ErrnoFailure{ENOSPC, kDiskFull},
    ErrnoFailure{EDQUOT, kDiskFull},
    ErrnoFailure{EFBIG, kDiskFull},
};

// EWOULDBLOCK has no row in the table, so without this test a held lock would end as 75 instead of
// 70. The operation is compared too, because the errno alone does not speak of a lock.
bool IsLockHeldElsewhere(const platform::Status& status) {
  return status.operation() == platform::Operation::kLock && status.errnoValue() == EWOULDBLOCK;
}

}  // namespace

std::optional<OwnRefusal> OwnReasonFor(const platform::Status& status) {
  if (IsLockHeldElsewhere(status)) return OwnRefusal::kDirectoryFileHeld;
  // Memory is "out of memory" whichever call found none.
  if (status.errnoValue() == ENOMEM) return OwnRefusal::kMemoryRanOut;
  return std::nullopt;
}

FailureNumber FailureForRefusal(const platform::Status& status) {
  const int errnoValue = status.errnoValue();
  if (IsLockHeldElsewhere(status)) return kInUse;
  // Must come before the table search, whose ENOENT row would give 53 even where a directory on
  // the way is missing (76).
  if (errnoValue == ENOENT && status.directoryMissing()) return kPathNotFound;
  const auto found = std::ranges::find(kErrnoFailures, errnoValue, &ErrnoFailure::errnoValue);
  // An errno without a row, 0 included, becomes 75, so a successful status must not be passed in.
  return found == kErrnoFailures.end() ? kAccessDenied : found->failure;
}

}  // namespace zelvane::failure
