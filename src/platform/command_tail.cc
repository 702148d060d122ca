/*
 * Builds the tail from index 1 on, stopping early at a null pointer; with no arguments it stays
 * empty.
 */
#include "platform/command_tail.h"

namespace zelvane::platform {
namespace {

constexpr char kArgumentSeparator = ' ';

}  // namespace

std::string CommandTailOf(int argc, const char* const* argv) {
  std::string tail;
  for (int index = 1; index < argc && argv[index] != nullptr; ++index) {
    if (index > 1) tail += kArgumentSeparator;
    tail += argv[index];
  }
  return tail;
}

}  // namespace zelvane::platform
