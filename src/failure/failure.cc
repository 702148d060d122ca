#include "failure/failure.h"

#include "failure/refusal.h"

namespace zelvane::failure {

void RaiseFailure(FailureNumber number, FailureLocation location) {
  Failure failure{number, std::nullopt};
  if (number < kFirstWithoutLocation) failure.location = location;
  throw failure;
}

void RaiseRefusal(const platform::Status& status, FailureLocation location) {
  RaiseFailure(FailureForRefusal(status), location);
}

}  // namespace zelvane::failure
