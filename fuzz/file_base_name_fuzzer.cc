// Any command tail through the FileBaseName rules.
//
// What the name must be, whatever was typed: no blank (0x20) at either end;
// as long as the tail without its blanks at both ends; each byte that one's
// byte folded to upper case (a-z and seven accented letters of code page
// 437, nothing else); and the same again when put through the rules twice.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "driver/file_base_name.h"

namespace {

constexpr char kBlank = ' ';

// The accented letters of code page 437 that have a capital there.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 7> kAccentedCapitals = {{
    {0x84, 0x8E},  // a umlaut
    {0x94, 0x99},  // o umlaut
    {0x81, 0x9A},  // u umlaut
    {0x82, 0x90},  // e acute
    {0xA4, 0xA5},  // n tilde
    {0x86, 0x8F},  // a ring
    {0x87, 0x80},  // c cedilla
}};

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "FileBaseName property broken: %s\n", what);
  std::abort();
}

char Folded(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
  for (const auto& [small, capital] : kAccentedCapitals) {
    if (byte == small) return static_cast<char>(capital);
  }
  return c;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == kBlank) text.remove_prefix(1);
  while (!text.empty() && text.back() == kBlank) text.remove_suffix(1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  const std::string name = zelvane::driver::FileBaseNameFrom(tail);
  const std::string_view trimmed = Trimmed(tail);

  Require(name.empty() || (name.front() != kBlank && name.back() != kBlank), "no blank at either end");
  Require(name.size() == trimmed.size(), "as long as the tail without its outer blanks");
  for (std::size_t index = 0; index < name.size(); ++index) {
    Require(name[index] == Folded(trimmed[index]), "each byte is the tail's byte folded to upper case");
  }
  Require(zelvane::driver::FileBaseNameFrom(name) == name, "the rules change nothing the second time");
  return 0;
}
