// From a Linux errno to the MS-DOS refusal that the layers above expect.
#pragma once

#include "platform/dos_status.h"

namespace zelvane::platform {

// Whether the failed call was bringing data in or putting it out. MS-DOS
// tells a read fault from a write fault; Linux has one EIO for both.
enum class Transfer {
  kRead,   // open, length, read, positioning, directory search
  kWrite,  // write, truncate, close
};

// The MS-DOS status for a call that failed with `errnoValue`. A full file
// system (ENOSPC, EDQUOT, EFBIG) is a full disk whatever the call; an errno
// that MS-DOS has no counterpart for is dos_error::kUnclassified.
DosStatus StatusForErrno(int errnoValue, Transfer transfer);

// The MS-DOS status for a lock that was refused with `errnoValue`: a lock
// that another process holds is a lock violation; a file system that
// cannot lock at all is no refusal (the file is used without a lock).
DosStatus StatusForLockErrno(int errnoValue);

}  // namespace zelvane::platform
