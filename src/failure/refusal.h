// From an operating-system refusal to the failure number it ends the run with.
#pragma once

#include <cstdint>

#include "failure/failure_number.h"
#include "platform/dos_status.h"

namespace zelvane::failure {

// The failure number for a refused call, by the refusal rule:
//  1. a device error reported during the call decides, by the device table;
//  2. otherwise the MS-DOS error code: under version 3 and later codes 0-31
//     by the error table, 32 and 33 give 70, above 33 give 75; under
//     version 2 codes 0-18 by the error table, 19 and above give 70.
// A full disk is failure 61 whatever the call.
FailureNumber FailureForRefusal(const platform::DosStatus& status, int dosMajorVersion);

// The error table: MS-DOS error code (0 to 31) to failure number.
FailureNumber FailureForErrorCode(std::uint16_t errorCode);

// The device table: critical-error device code (0 to 15) to failure number.
FailureNumber FailureForDeviceError(std::uint8_t deviceError);

// Whether the failure for this refusal says "no such file" (failure 53).
// The callers that take that for absence rather than a failure use this.
bool IsAbsence(const platform::DosStatus& status, int dosMajorVersion);

}  // namespace zelvane::failure
