#include "driver/failure_message.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

namespace zelvane::driver {
namespace {

// A blank and the digits of any 32-bit number.
using NumberText = std::array<char, 1 + std::numeric_limits<std::uint32_t>::digits10 + 1>;

// " 75", made in `text` without allocating: the message must still come
// when memory has run out.
std::string_view SpaceAndNumber(std::uint32_t number, NumberText& text) {
  text[0] = ' ';
  const char* end = std::to_chars(text.data() + 1, text.data() + text.size(), number).ptr;
  return {text.data(), static_cast<std::size_t>(end - text.data())};
}

}  // namespace

void ShowFailure(console::Console& console, const failure::Failure& failure) {
  NumberText number;
  console.ConsoleEndLine();
  console.ConsoleWrite("Error");
  console.ConsoleWrite(SpaceAndNumber(failure.number, number));
  console.ConsoleWrite(" at pgm-ctr:");
  console.ConsoleWrite(SpaceAndNumber(static_cast<std::uint32_t>(failure.location), number));
  // On the screen now, where the screen can still take it.
  console.ConsoleFlush();
}

}  // namespace zelvane::driver
