// From an operating-system refusal to the failure number it ends the run with.
#pragma once

#include <optional>

#include "failure/failure_number.h"
#include "failure/own_refusal.h"
#include "platform/status.h"

namespace zelvane::failure {

// The failure number for a refused call (not for a success), by its errno:
// the refusals of one kind share a number (a missing file 53, a path that
// leads nowhere 76, a full disk 61, an input/output error 72, ...); a lock
// another process holds is 70, and an errno without a closer match 75.
FailureNumber FailureForRefusal(const platform::Status& status);

// The program's own reason for a refusal, where the text of its errno
// would mislead: a lock another run holds; none for any other refusal.
std::optional<OwnRefusal> OwnReasonFor(const platform::Status& status);

}  // namespace zelvane::failure
