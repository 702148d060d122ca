// How a failing step ends the run.
//
// No step tests its own results: a step that fails calls RaiseFailure, which
// never returns. It throws a Failure that only the program's entry catches
// (driver/run_converter.cc); there the message is shown
// (driver/failure_message.h), the open files close themselves as the steps
// that hold them are left, and the program ends with the failure number as
// its exit status.
#pragma once

#include <optional>

#include "failure/failure_location.h"
#include "failure/failure_number.h"
#include "platform/status.h"

namespace zelvane::failure {

struct Failure {
  FailureNumber number = 0;
  std::optional<FailureLocation> location;  // none from kFirstWithoutLocation on

  bool operator==(const Failure&) const = default;
};

[[noreturn]] void RaiseFailure(FailureNumber number, FailureLocation location);

// Raises the failure that the refused `status` gives.
[[noreturn]] void RaiseRefusal(const platform::Status& status, FailureLocation location);

// Raises the failure that `status` gives, unless the call succeeded.
// Inline: every read and write of a run passes here, and nearly all of
// them succeed.
inline void CheckCall(const platform::Status& status, FailureLocation location) {
  if (status.ok()) [[likely]] return;
  RaiseRefusal(status, location);
}

}  // namespace zelvane::failure
