/*
 * Turns errno values into DosStatus by searching small constant tables. StatusForLockErrno settles
 * the outcomes peculiar to locking first and passes the rest to StatusForErrno as a write, which
 * tests for a full disk before it searches the main table.
 */
#include "platform/errno_map.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

namespace zelvane::platform {
namespace {

struct ErrnoMapping {
  int errnoValue;
  std::uint16_t onRead;
  std::uint16_t onWrite;
};

using namespace dos_error;

// The size must equal the number of rows: a larger one would add zero-filled rows, and errno 0
// would then be found and come back as success.
constexpr std::array<ErrnoMapping, 19> kErrnoMappings = {{
    {ENOENT, kFileNotFound, kFileNotFound},  // a missing directory part is told apart by the caller
    {ENOTDIR, kPathNotFound, kPathNotFound},
    {ENAMETOOLONG, kPathNotFound, kPathNotFound},
    {ELOOP, kPathNotFound, kPathNotFound},
    {EACCES, kAccessDenied, kAccessDenied},
    {EPERM, kAccessDenied, kAccessDenied},
    {EISDIR, kAccessDenied, kAccessDenied},
    {EEXIST, kAccessDenied, kAccessDenied},
    {EMFILE, kTooManyOpenFiles, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles, kTooManyOpenFiles},
    {ENOMEM, kInsufficientMemory, kInsufficientMemory},
    {EBADF, kInvalidHandle, kInvalidHandle},
    {EROFS, kWriteProtected, kWriteProtected},
    {ETXTBSY, kSharingViolation, kSharingViolation},
    {EBUSY, kSharingViolation, kSharingViolation},
    {ENXIO, kDriveNotReady, kDriveNotReady},
    {ENODEV, kDriveNotReady, kDriveNotReady},
    {ENOMEDIUM, kDriveNotReady, kDriveNotReady},
    {EIO, kReadFault, kWriteFault},
}};

// Out of room, whichever limit was met: the device, the quota or the
// largest file the system allows.
constexpr std::array<int, 3> kDiskFullErrnos = {ENOSPC, EDQUOT, EFBIG};

// The file system keeps no locks: nothing to refuse.
constexpr std::array<int, 2> kNoLockingErrnos = {ENOLCK, EOPNOTSUPP};

}  // namespace

DosStatus StatusForErrno(int errnoValue, Transfer transfer) {
  if (std::ranges::find(kDiskFullErrnos, errnoValue) != kDiskFullErrnos.end()) return DosStatus::DiskFull();
  const auto mapping = std::ranges::find(kErrnoMappings, errnoValue, &ErrnoMapping::errnoValue);
  if (mapping == kErrnoMappings.end()) return DosStatus::Error(kUnclassified);
  // The direction matters only for EIO, the one row whose columns differ: 30 on a read, 29 on a
  // write.
  return DosStatus::Error(transfer == Transfer::kRead ? mapping->onRead : mapping->onWrite);
}

DosStatus StatusForLockErrno(int errnoValue) {
  // This value has no row in the main table, so without this test a lock held elsewhere would come
  // back as kUnclassified.
  if (errnoValue == EWOULDBLOCK) return DosStatus::Error(kLockViolation);
  if (std::ranges::find(kNoLockingErrnos, errnoValue) != kNoLockingErrnos.end()) return DosStatus::Success();
  return StatusForErrno(errnoValue, Transfer::kWrite);
}

}  // namespace zelvane::platform
