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

// A control byte: below 0x20 (a line end, ESC) or DEL, which a terminal or
// a tool that reads lines takes for a command rather than a character.
// Bytes from 0x80 up are letters and signs of code page 437, not control
// bytes.
bool IsControlByte(char c);

// Whether `text` is its own UTF-8: printable ASCII (0x20-0x7E) alone, whose
// glyphs are those very bytes.
bool ShowsAsItself(std::string_view text);

}  // namespace zelvane::console
