// The FileBase name as the user typed it, in the fixed form the converter
// works with: blanks (0x20 only) removed at both ends, letters folded to
// upper case. Inner blanks stay, so several words make one name; a tab at
// either end stays too. Empty means no argument.
#pragma once

#include <string>
#include <string_view>

namespace zelvane::driver {

std::string FileBaseNameFrom(std::string_view commandTail);

// The fixed form of the name `typedName` (TypedFileBaseName's): its
// letters folded.
std::string FoldedFileBaseName(std::string_view typedName);

// The same name with its letters as typed: blanks removed at both ends,
// nothing folded. The files are looked up under it (the file system tells
// letter case apart), and failures name it where nothing was found.
std::string_view TypedFileBaseName(std::string_view commandTail);

}  // namespace zelvane::driver
