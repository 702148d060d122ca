#include "platform/command_tail.h"

namespace zelvane::platform {
namespace {

constexpr char kArgumentSeparator = ' ';

}  // namespace

std::string CommandTailOf(std::span<const char* const> arguments) {
  std::string tail;
  for (std::size_t index = 0; index < arguments.size() && arguments[index] != nullptr; ++index) {
    if (index > 0) tail += kArgumentSeparator;
    tail += arguments[index];
  }
  return tail;
}

}  // namespace zelvane::platform
