#include "failure/failure.h"

#include <string>

#include "failure/refusal.h"

namespace zelvane::failure {

void RaiseFailure(FailureNumber number, FailureLocation location) {
  Failure failure{number, std::nullopt};
  if (number < kFirstWithoutLocation) failure.location = location;
  throw failure;
}

void CheckCall(const platform::Platform& platform, const platform::DosStatus& status,
               FailureLocation location) {
  if (status.ok()) return;
  RaiseFailure(FailureForRefusal(status, platform.DosMajorVersion()), location);
}

namespace {

// " 75": built by appending, since `" " + std::to_string(n)` trips a false
// -Wrestrict of GCC 12 in optimised builds.
std::string SpaceAndNumber(std::uint32_t number) {
  std::string text = " ";
  text += std::to_string(number);
  return text;
}

}  // namespace

void ShowFailure(driver::Console& console, const Failure& failure) {
  console.ConsoleEndLine();
  console.ConsoleWrite("Error");
  console.ConsoleWrite(SpaceAndNumber(failure.number));
  if (failure.location) {
    console.ConsoleWrite(" at pgm-ctr:");
    console.ConsoleWrite(SpaceAndNumber(static_cast<std::uint32_t>(*failure.location)));
  }
}

}  // namespace zelvane::failure
