#include "failure/refusal.h"

#include <array>

namespace zelvane::failure {
namespace {

// Failure number for MS-DOS error codes 0 to 31.
constexpr std::array<FailureNumber, 32> kErrorCodeFailures = {
    51,   // 0  (no error)
    75,   // 1  invalid function
    53,   // 2  file not found
    76,   // 3  path not found
    67,   // 4  too many open files
    75,   // 5  access denied
    51,   // 6  invalid handle
    242,  // 7  memory control blocks destroyed
    7,    // 8  insufficient memory
    242,  // 9  invalid memory block address
    242,  // 10 invalid environment
    51,   // 11 invalid format
    51,   // 12 invalid access code
    51,   // 13 invalid data
    68,   // 14 (reserved)
    68,   // 15 invalid drive
    75,   // 16 attempt to remove the current directory
    74,   // 17 not the same device
    53,   // 18 no more files
    70,   // 19 disk write-protected
    68,   // 20 unknown unit
    71,   // 21 drive not ready
    51,   // 22 unknown command
    72,   // 23 data error (CRC)
    51,   // 24 bad request structure length
    72,   // 25 seek error
    72,   // 26 unknown media type
    72,   // 27 sector not found
    27,   // 28 printer out of paper
    72,   // 29 write fault
    72,   // 30 read fault
    57,   // 31 general failure
};

// Device error d is reported as MS-DOS error d + 19.
constexpr std::uint16_t kDeviceErrorBase = 19;
constexpr std::uint8_t kLastNamedDeviceError = 12;
constexpr FailureNumber kOtherDeviceFailure = 51;

// Where the error table ends, and what lies beyond it, by version.
constexpr std::uint16_t kLastTabledCodeVersion3 = 31;
constexpr std::uint16_t kLastSharingCode = 33;  // 32 sharing, 33 lock violation
constexpr std::uint16_t kLastTabledCodeVersion2 = 18;
constexpr FailureNumber kSharingFailure = 70;
constexpr FailureNumber kUnclassifiedFailure = 75;

}  // namespace

FailureNumber FailureForErrorCode(std::uint16_t errorCode) {
  return errorCode < kErrorCodeFailures.size() ? kErrorCodeFailures[errorCode] : kUnclassifiedFailure;
}

FailureNumber FailureForDeviceError(std::uint8_t deviceError) {
  if (deviceError > kLastNamedDeviceError) return kOtherDeviceFailure;
  return FailureForErrorCode(static_cast<std::uint16_t>(deviceError + kDeviceErrorBase));
}

FailureNumber FailureForRefusal(const platform::DosStatus& status, int dosMajorVersion) {
  if (status.deviceError) return FailureForDeviceError(*status.deviceError);
  if (status.diskFull) return kDiskFull;
  const std::uint16_t code = status.errorCode;
  if (dosMajorVersion >= 3) {
    if (code <= kLastTabledCodeVersion3) return FailureForErrorCode(code);
    return code <= kLastSharingCode ? kSharingFailure : kUnclassifiedFailure;
  }
  return code <= kLastTabledCodeVersion2 ? FailureForErrorCode(code) : kSharingFailure;
}

bool IsAbsence(const platform::DosStatus& status, int dosMajorVersion) {
  return !status.ok() && FailureForRefusal(status, dosMajorVersion) == kFileNotFound;
}

}  // namespace zelvane::failure
