/*
 * Folds bytes and strings to upper case through a 256-entry table built at compile time, and
 * compares names and matches wildcard patterns on the folded bytes. A pattern match is one glob
 * pass over the full pattern and, if that fails, perhaps a second without its final ".*". The file
 * system's fold works apart from the table.
 */
#include "names/dos_names.h"

#include <array>
#include <utility>

namespace zelvane::names {
namespace {

// The code page 437 letters, besides a-z, that have an upper case.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 7> kAccentedFolds = {{
    {0x84, 0x8E},  // a umlaut
    {0x94, 0x99},  // o umlaut
    {0x81, 0x9A},  // u umlaut
    {0x82, 0x90},  // e acute
    {0xA4, 0xA5},  // n tilde
    {0x86, 0x8F},  // a ring
    {0x87, 0x80},  // c cedilla
}};

// Starts as the identity, so a byte that no later step overwrites folds to itself. Each accented
// pair is written one way only: 0x84 gives 0x8E, and 0x8E stays 0x8E.
constexpr std::array<std::uint8_t, 256> MakeFoldTable() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = static_cast<std::uint8_t>(byte);
  for (std::size_t letter = 'a'; letter <= 'z'; ++letter) table[letter] = static_cast<std::uint8_t>(letter - 'a' + 'A');
  for (const auto& [lower, upper] : kAccentedFolds) table[lower] = upper;
  return table;
}

constexpr std::array<std::uint8_t, 256> kFoldTable = MakeFoldTable();

bool SameFoldedChar(char a, char b) {
  return DosUpperCase(static_cast<std::uint8_t>(a)) == DosUpperCase(static_cast<std::uint8_t>(b));
}

// Plain glob matching with backtracking to the last "*".
bool GlobMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t nameAtStar = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, or a "*" in the pattern that meets a "*" in the name
    // would be used up as a plain character.
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      nameAtStar = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameFoldedChar(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      // The last star takes one more character and matching resumes behind it. With "*AB" on
      // "AAB", B fails against the second A, so the star takes the first A and "AB" matches the
      // rest.
      p = starAt + 1;
      n = ++nameAtStar;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::uint8_t DosUpperCase(std::uint8_t byte) { return kFoldTable[byte]; }

std::string DosUpperCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(DosUpperCase(static_cast<std::uint8_t>(c)));
  return folded;
}

std::string FileNameUpperCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

bool SameFoldedName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameFoldedChar(a[i], b[i])) return false;
  }
  return true;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  constexpr std::string_view kAnyExtension = ".*";
  return pattern.ends_with(kAnyExtension) && name.find('.') == std::string_view::npos &&
         GlobMatch(pattern.substr(0, pattern.size() - kAnyExtension.size()), name);
}

}  // namespace zelvane::names
