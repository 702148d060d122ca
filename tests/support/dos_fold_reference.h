// The MS-DOS upper-case fold of code page 437, written out letter by letter
// for tests to check the converter's fold against. Spelled out rather than
// built, so a slip in the converter's own table (a range that stops one
// letter early, a letter too many) cannot be repeated here.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelvane::testing {

// kFoldedFrom[i] folds to kFoldedTo[i]; every other byte is its own upper case.
inline constexpr std::string_view kFoldedFrom =
    "abcdefghijklmnopqrstuvwxyz"
    "\x84\x94\x81\x82\xA4\x86\x87";  // a and o and u umlaut, e acute, n tilde, a ring, c cedilla
inline constexpr std::string_view kFoldedTo =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\x8E\x99\x9A\x90\xA5\x8F\x80";
static_assert(kFoldedFrom.size() == kFoldedTo.size());

// The upper case of `byte` by the table above.
constexpr std::uint8_t ReferenceFold(std::uint8_t byte) {
  const std::size_t at = kFoldedFrom.find(static_cast<char>(byte));
  return at == std::string_view::npos ? byte : static_cast<std::uint8_t>(kFoldedTo[at]);
}

}  // namespace zelvane::testing
