// The command tail of MS-DOS from the arguments of a Linux program.
//
// MS-DOS hands a program everything typed behind its name as one text;
// Linux hands it words. The words are joined again by single blanks, bytes
// as they are, so "zelvane my fb.dat" names "my fb.dat".
#pragma once

#include <span>
#include <string>

namespace zelvane::platform {

// `arguments` without the program's own name.
std::string CommandTailOf(std::span<const char* const> arguments);

}  // namespace zelvane::platform
