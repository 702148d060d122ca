#include "failure/failure.h"

#include <string>

#include "failure/refusal.h"

namespace zelvane::failure {

void RaiseFailure(FailureNumber number, FailureLocation location) {
  Failure failure{number, std::nullopt};
  if (number < kFirstWithoutLocation) failure.location = location;
  throw failure;
}

void RaiseRefusal(const platform::Platform& platform, const platform::DosStatus& status,
                  FailureLocation location) {
  RaiseFailure(FailureForRefusal(status, platform.DosMajorVersion()), location);
}

void ShowFailure(driver::Console& console, const Failure& failure) {
  console.ConsoleEndLine();
  console.ConsoleWrite("Error");
  console.ConsoleWrite(" " + std::to_string(failure.number));
  if (failure.location) {
    console.ConsoleWrite(" at pgm-ctr:");
    console.ConsoleWrite(" " + std::to_string(static_cast<std::uint32_t>(*failure.location)));
  }
}

}  // namespace zelvane::failure
