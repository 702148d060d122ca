#include "failure/failure.h"

#include "failure/refusal.h"

namespace zelvane::failure {

namespace {

Failure FailureAt(FailureNumber number, FailureLocation location) {
  Failure failure(number, std::nullopt);
  if (number < kFirstWithoutLocation) failure.location = location;
  return failure;
}

}  // namespace

Failure OutOfMemoryFailure() { return {kOutOfMemory, FailureLocation::kMemory, {}, OwnRefusal::kMemoryRanOut}; }

void RaiseFailure(FailureNumber number, FailureLocation location) { throw FailureAt(number, location); }

void RaiseOwnRefusal(FailureNumber number, FailureLocation location, OwnRefusal reason, std::string_view subject) {
  Failure failure = FailureAt(number, location);
  failure.subject = subject;
  failure.reason = reason;
  throw failure;
}

void RaiseRefusal(const platform::Status& status, FailureLocation location) {
  Failure failure = FailureAt(FailureForRefusal(status), location);
  failure.subject = status.name();
  failure.reason = OwnReasonFor(status);
  if (!failure.reason) failure.systemError = status.errnoValue();
  throw failure;
}

}  // namespace zelvane::failure
