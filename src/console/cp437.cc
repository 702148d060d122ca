#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace zelvane::console {
namespace {

// The symbols a PC text display shows for the control bytes 0x00-0x1F. The
// display draws every byte from its character generator, so control bytes
// are pictures there, not actions; 0x00 shows as a blank.
constexpr std::array<char32_t, 0x20> kControlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Printable ASCII: from behind the control range to before 0x7F.
constexpr std::size_t kFirstPrintable = kControlGlyphs.size();
constexpr std::uint8_t kDelete = 0x7F;
constexpr char32_t kDeleteGlyph = U'\u2302';  // the "house"

// 0x80-0xFF: accented letters and currency, box drawing and shades, Greek
// and mathematics, and finally the no-break space.
constexpr std::size_t kHighStart = 0x80;
constexpr std::array<char32_t, 0x80> kHighGlyphs = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

constexpr char32_t CodePointOf(std::size_t byte) {
  if (byte < kControlGlyphs.size()) return kControlGlyphs[byte];
  if (byte == kDelete) return kDeleteGlyph;
  if (byte < kHighStart) return static_cast<char32_t>(byte);  // printable ASCII
  return kHighGlyphs[byte - kHighStart];
}

// Every glyph lies below U+10000, so three bytes of UTF-8 suffice.
struct Utf8Glyph {
  std::array<char, 3> bytes{};
  std::size_t length = 0;
};

constexpr char Utf8Byte(char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); }

constexpr Utf8Glyph EncodeUtf8(char32_t codePoint) {
  Utf8Glyph glyph;
  if (codePoint < 0x80) {
    glyph.bytes = {Utf8Byte(codePoint), 0, 0};
    glyph.length = 1;
  } else if (codePoint < 0x800) {
    glyph.bytes = {Utf8Byte(0xC0 | (codePoint >> 6)), Utf8Byte(0x80 | (codePoint & 0x3F)), 0};
    glyph.length = 2;
  } else {
    glyph.bytes = {Utf8Byte(0xE0 | (codePoint >> 12)), Utf8Byte(0x80 | ((codePoint >> 6) & 0x3F)),
                   Utf8Byte(0x80 | (codePoint & 0x3F))};
    glyph.length = 3;
  }
  return glyph;
}

constexpr std::array<Utf8Glyph, 0x100> MakeGlyphTable() {
  std::array<Utf8Glyph, 0x100> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = EncodeUtf8(CodePointOf(byte));
  return table;
}

constexpr std::array<Utf8Glyph, 0x100> kGlyphs = MakeGlyphTable();

}  // namespace

std::string_view Cp437Glyph(std::uint8_t byte) {
  const Utf8Glyph& glyph = kGlyphs[byte];
  return {glyph.bytes.data(), glyph.length};
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char c : text) utf8 += Cp437Glyph(static_cast<std::uint8_t>(c));
  return utf8;
}

bool IsControlByte(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte < kFirstPrintable || byte == kDelete;
}

bool ShowsAsItself(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    return byte >= kFirstPrintable && byte < kDelete;
  });
}

}  // namespace zelvane::console
