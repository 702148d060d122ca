// Names as MS-DOS treats them: letters fold to upper case, and a search
// pattern may hold the wildcards "*" and "?".
//
// There are two folds. Text the user types (the FileBase name, a search
// pattern) folds as MS-DOS folds text: a-z and the seven accented letters
// of code page 437 that have a capital. A name the program hands to the
// file system to make a file (a directory file, from its IdCode) folds as
// the MS-DOS file system folds the names it stores: a-z alone, so that an
// accented letter of an IdCode reaches the disk as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane::names {

// The MS-DOS upper-case fold: a-z and seven accented letters of code page
// 437; every other byte is its own upper case.
std::uint8_t DosUpperCase(std::uint8_t byte);
std::string DosUpperCase(std::string_view text);

// The file system's fold: a-z to A-Z, every other byte as it is.
std::string FileNameUpperCase(std::string_view name);

// Whether two names are the same once folded.
bool SameFoldedName(std::string_view a, std::string_view b);

bool HasWildcard(std::string_view text);

// Whether `name` matches the search pattern: "*" matches any run of
// characters (dots included), "?" exactly one, every other character its
// folded self. A pattern ending in ".*" also matches names without a dot, so
// "*.*" matches every name and "FB.*" matches "FB".
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace zelvane::names
