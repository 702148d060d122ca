// Any command tail through the FileBaseName rules.
//
// What the name must be, whatever was typed: no blank (0x20) at either end;
// as long as the tail without its blanks at both ends; each byte that one's
// byte folded to upper case as the reference table of the tests says; and
// the same again when put through the rules twice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/file_base_name.h"
#include "support/dos_fold_reference.h"

namespace {

constexpr char kBlank = ' ';

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "FileBaseName property broken: %s\n", what);
  std::abort();
}

char Folded(char c) {
  return static_cast<char>(zelvane::testing::ReferenceFold(static_cast<std::uint8_t>(c)));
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
