/*
 * Fills in and throws the failures that end a run; the raising functions differ in how much they
 * tell beyond number and location.
 */
#include "failure/failure.h"

#include "failure/refusal.h"

namespace zelvane::failure {

Failure OutOfMemoryFailure() { return {kOutOfMemory, FailureLocation::kMemory, {}, OwnRefusal::kMemoryRanOut}; }

void RaiseFailure(FailureNumber number, FailureLocation location) { throw Failure(number, location); }

void RaiseOwnRefusal(FailureNumber number, FailureLocation location, OwnRefusal reason, std::string_view subject) {
  Failure failure(number, location);
  failure.subject = subject;
  failure.reason = reason;
  throw failure;
}

void RaiseRefusal(const platform::Status& status, FailureLocation location) {
  Failure failure(FailureForRefusal(status), location);
  failure.subject = status.name();
  failure.reason = OwnReasonFor(status);
  // Kept only when there is no own reason: ENOMEM, for one, gives kMemoryRanOut and leaves
  // systemError at 0.
  if (!failure.reason) failure.systemError = status.errnoValue();
  throw failure;
}

}  // namespace zelvane::failure
