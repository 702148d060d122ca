// The command tail of MS-DOS from the arguments of a Linux program.
//
// MS-DOS hands a program everything typed behind its name as one text;
// Linux hands it words. The words are joined again by single blanks, bytes
// as they are, so "zelvane my fb.dat" names "my fb.dat".
#pragma once

#include <string>

namespace zelvane::platform {

// `argv` as main gets it: `argc` words, the program's own name first.
std::string CommandTailOf(int argc, const char* const* argv);

}  // namespace zelvane::platform
