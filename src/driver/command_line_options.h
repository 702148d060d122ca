// The two options of the command line. A command tail that is exactly
// "--help" or "--version" asks for a text on standard output and nothing
// else: no screen, no file. Any other tail names the FileBase, so a
// FileBase named --help is reached as ./--help.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::driver {

// The text that answers the option, each line ended by "\n"; none when the
// tail is no option.
std::optional<std::string> OptionAnswer(std::string_view commandTail);

}  // namespace zelvane::driver
