// The outcome of one operating-system call, told in MS-DOS terms.
//
// Everything above the platform layer reasons about refusals the way the
// converter always has: an MS-DOS error code, optionally a device error that
// the critical-error handler recorded (and answered with "ignore") while the
// call ran, and, as a Linux extra, the knowledge that the disk is full.
#pragma once

#include <cstdint>
#include <optional>

namespace zelvane::platform {

// MS-DOS error codes that the platform layer produces or that callers test.
namespace dos_error {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kInsufficientMemory = 8;
inline constexpr std::uint16_t kNoMoreFiles = 18;
inline constexpr std::uint16_t kWriteProtected = 19;
inline constexpr std::uint16_t kDriveNotReady = 21;
inline constexpr std::uint16_t kWriteFault = 29;
inline constexpr std::uint16_t kReadFault = 30;
inline constexpr std::uint16_t kSharingViolation = 32;
inline constexpr std::uint16_t kLockViolation = 33;
// Any code above 33 stands for "something MS-DOS has no name for".
inline constexpr std::uint16_t kUnclassified = 83;
}  // namespace dos_error

struct DosStatus {
  // The extended error code of the call (under MS-DOS 2: the code it
  // returned); 0 when the call succeeded.
  std::uint16_t errorCode = dos_error::kNone;
  // A device error code (0 to 15) reported while the call ran, if any.
  std::optional<std::uint8_t> deviceError;
  // The file system ran out of room (ENOSPC, EDQUOT, EFBIG): always a full
  // disk, whichever call met it.
  bool diskFull = false;

  bool ok() const { return errorCode == dos_error::kNone && !deviceError && !diskFull; }

  static DosStatus Success() { return {}; }
  static DosStatus Error(std::uint16_t code) { return DosStatus{code, std::nullopt, false}; }
  static DosStatus Device(std::uint8_t device) { return DosStatus{0, device, false}; }
  static DosStatus DiskFull() { return DosStatus{0, std::nullopt, true}; }
};

}  // namespace zelvane::platform
