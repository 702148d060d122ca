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
#include <string>
#include <string_view>
#include <utility>

#include "failure/failure_location.h"
#include "failure/failure_number.h"
#include "failure/own_refusal.h"
#include "platform/status.h"

namespace zelvane::failure {

struct Failure {
  Failure() = default;
  Failure(FailureNumber failureNumber, FailureLocation failureLocation,
          std::string failureSubject = {}, std::optional<OwnRefusal> failureReason = std::nullopt)
      : number(failureNumber),
        location(failureLocation),
        subject(std::move(failureSubject)),
        reason(failureReason) {}

  FailureNumber number = 0;
  FailureLocation location{};
  // What failed and why, for the line after the message: the file or
  // directory the step concerned (empty: none in particular), and the
  // reason: the program's own, or else the errno of the refused call (0:
  // none), told in the system's words.
  std::string subject;
  std::optional<OwnRefusal> reason;
  int systemError = 0;

  bool operator==(const Failure&) const = default;
};

// How a run ends that finds no memory, at whatever step. Allocates
// nothing, so that it can be made when memory has run out.
Failure OutOfMemoryFailure();

[[noreturn]] void RaiseFailure(FailureNumber number, FailureLocation location);

// Raises a failure that the program decides on by itself, for `subject`.
[[noreturn]] void RaiseOwnRefusal(FailureNumber number, FailureLocation location, OwnRefusal reason,
                                  std::string_view subject);

// Raises the failure that the refused `status` gives, for the name it
// concerned and with its errno, or the platform's own reason where it
// refused by itself.
[[noreturn]] void RaiseRefusal(const platform::Status& status, FailureLocation location);

// Raises the failure that `status` gives, unless the call succeeded.
// Inline: every read and write of a run passes here, and nearly all of
// them succeed.
inline void CheckCall(const platform::Status& status, FailureLocation location) {
  if (status.ok()) [[likely]] return;
  RaiseRefusal(status, location);
}

}  // namespace zelvane::failure
