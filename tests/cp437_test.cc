#include "console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace zelvane::console {
namespace {

using namespace std::string_view_literals;

struct GlyphCase {
  std::uint8_t byte;
  std::string_view glyph;
};

// The edges of every range and a few landmarks inside them.
constexpr GlyphCase kGlyphCases[] = {
    {0x00, " "},  {0x01, "☺"}, {0x07, "•"}, {0x08, "◘"}, {0x09, "○"}, {0x0A, "◙"}, {0x0D, "♪"},
    {0x1B, "←"},  {0x1F, "▼"}, {0x20, " "}, {0x30, "0"}, {0x41, "A"}, {0x7A, "z"}, {0x7E, "~"},
    {0x7F, "⌂"},  {0x80, "Ç"}, {0x81, "ü"}, {0x9A, "Ü"}, {0x9E, "₧"}, {0x9F, "ƒ"}, {0xA0, "á"},
    {0xA9, "⌐"},  {0xAF, "»"}, {0xB0, "░"}, {0xB3, "│"}, {0xBF, "┐"}, {0xC0, "└"}, {0xC4, "─"},
    {0xCD, "═"},  {0xCE, "╬"}, {0xDA, "┌"}, {0xDB, "█"}, {0xDF, "▀"}, {0xE0, "α"}, {0xE1, "ß"},
    {0xE6, "µ"},  {0xEF, "∩"}, {0xF0, "≡"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFB, "√"}, {0xFC, "ⁿ"},
    {0xFD, "²"},  {0xFE, "■"}, {0xFF, "\u00A0"},
};

TEST(Cp437Glyph, ShowsEachByteAsThePcDisplayDoes) {
  for (const GlyphCase& c : kGlyphCases) {
    EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << "byte 0x" << std::hex << int{c.byte};
  }
}

// The upper half once more, against the C library's own code page table.
TEST(Cp437Glyph, UpperHalfAgreesWithTheCLibrary) {
  iconv_t converter = iconv_open("UTF-8", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no IBM437 converter";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    char out[8] = {};
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<std::size_t>(-1));
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(byte)), std::string_view(out, sizeof out - outLeft))
        << "byte 0x" << std::hex << byte;
  }
  iconv_close(converter);
}

// Decodes one UTF-8 character that must fill the whole text; -1 otherwise.
long DecodeSingleCharacter(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() != length) return -1;
  long codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return codePoint;
}

bool IsControlCharacter(long codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

// What reaches the terminal is printable text: no glyph is a control
// character (C0, DEL or C1) that a terminal would act on.
TEST(Cp437Glyph, EveryGlyphIsOnePrintableCharacter) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const long codePoint = DecodeSingleCharacter(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    ASSERT_NE(codePoint, -1) << "byte 0x" << std::hex << byte;
    EXPECT_FALSE(IsControlCharacter(codePoint)) << "byte 0x" << std::hex << byte;
  }
}

// Only 0x00 borrows another byte's look (the blank); a slip in the table
// would show up as a second glyph used twice.
TEST(Cp437Glyph, EveryByteButNulHasAGlyphOfItsOwn) {
  std::set<std::string_view> seen;
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    EXPECT_TRUE(seen.insert(Cp437Glyph(static_cast<std::uint8_t>(byte))).second) << "byte 0x" << std::hex << byte;
  }
}

TEST(Cp437ToUtf8, MapsEveryByteSoNoneReachesTheTerminalRaw) {
  EXPECT_EQ(Cp437ToUtf8(""), "");
  EXPECT_EQ(Cp437ToUtf8("FB.DAT"), "FB.DAT");
  // An escape sequence in a file name shows as text instead of acting.
  EXPECT_EQ(Cp437ToUtf8("A\x1B[2J\a\r\n\x7F"sv), "A←[2J•♪◙⌂");
  EXPECT_EQ(Cp437ToUtf8("\x00\x81\xC9\xCD\xBB\xFF"sv), " ü╔═╗\u00A0");
}

}  // namespace
}  // namespace zelvane::console
