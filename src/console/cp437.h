// How a code page 437 byte looks, as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane::console {

// The glyph of a byte: the control range 0x01-0x1F and 0x7F as the symbols
// the PC display shows for them (smileys, card suits, arrows), 0x80-0xFF as
// accented letters, box drawing and mathematics; 0x00 shows as a blank.
std::string_view Cp437Glyph(std::uint8_t byte);

// Every byte of `text` as its glyph: no byte ever reaches a terminal raw.
std::string Cp437ToUtf8(std::string_view text);

// Whether `text` is its own UTF-8: printable ASCII (0x20-0x7E) alone, whose
// glyphs are those very bytes.
bool ShowsAsItself(std::string_view text);

}  // namespace zelvane::console
