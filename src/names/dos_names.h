// Names as MS-DOS treats them: letters fold to upper case (code page 437),
// and a search pattern may hold the wildcards "*" and "?".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane::names {

// The MS-DOS upper-case fold: a-z and seven accented letters of code page
// 437; every other byte is its own upper case.
std::uint8_t DosUpperCase(std::uint8_t byte);
std::string DosUpperCase(std::string_view text);

// Whether two names are the same once folded.
bool SameFoldedName(std::string_view a, std::string_view b);

bool HasWildcard(std::string_view text);

// A control byte: below 0x20 (a line end, ESC) or DEL. Bytes from 0x80 up
// are letters of code page 437, not control bytes.
bool IsControlByte(char c);

// Whether `name` matches the search pattern: "*" matches any run of
// characters (dots included), "?" exactly one, every other character its
// folded self. A pattern ending in ".*" also matches names without a dot, so
// "*.*" matches every name and "FB.*" matches "FB".
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace zelvane::names
