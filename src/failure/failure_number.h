// Failure numbers: what kind of failure ended the run.
//
// Every failure comes with a failure location (failure_location.h). These
// are the numbers the converter's own checks raise or that callers test;
// the refusal table (refusal.cc) gives the rest.
#pragma once

#include <cstdint>

namespace zelvane::failure {

using FailureNumber = std::uint8_t;

inline constexpr FailureNumber kOutOfMemory = 7;
inline constexpr FailureNumber kBadHandle = 51;  // a descriptor that is not open
inline constexpr FailureNumber kFileNotFound = 53;
inline constexpr FailureNumber kDiskFull = 61;
inline constexpr FailureNumber kBadRecordNumber = 63;
inline constexpr FailureNumber kBadFileName = 64;
inline constexpr FailureNumber kTooManyOpenFiles = 67;
inline constexpr FailureNumber kInUse = 70;  // write-protected, busy, or locked by another run
inline constexpr FailureNumber kDeviceNotReady = 71;  // a device missing or without a medium
inline constexpr FailureNumber kReadFault = 72;
inline constexpr FailureNumber kAccessDenied = 75;
inline constexpr FailureNumber kPathNotFound = 76;

}  // namespace zelvane::failure
