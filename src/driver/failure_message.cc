#include "driver/failure_message.h"

#include <cstdint>
#include <string>

namespace zelvane::driver {
namespace {

// " 75": built by appending, since `" " + std::to_string(n)` trips a false
// -Wrestrict of GCC 12 in optimised builds.
std::string SpaceAndNumber(std::uint32_t number) {
  std::string text = " ";
  text += std::to_string(number);
  return text;
}

}  // namespace

void ShowFailure(Console& console, const failure::Failure& failure) {
  console.ConsoleEndLine();
  console.ConsoleWrite("Error");
  console.ConsoleWrite(SpaceAndNumber(failure.number));
  if (failure.location) {
    console.ConsoleWrite(" at pgm-ctr:");
    console.ConsoleWrite(SpaceAndNumber(static_cast<std::uint32_t>(*failure.location)));
  }
}

}  // namespace zelvane::driver
