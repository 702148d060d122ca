// The options of the command line. A command line that is exactly
// "--help" or "--version" asks for a text on standard output and nothing
// else: no screen, no file. A first argument that is exactly "--" ends the
// options: it is dropped, and what follows names the FileBase, even
// "--help". Any other command line names the FileBase, so a FileBase named
// --help is also reached as ./--help.
#pragma once

#include <optional>
#include <string>

namespace zelvane::driver {

struct CommandLine {
  // The text that answers an option, each line ended by "\n".
  std::optional<std::string> answer;
  // Without an answer: the command tail, which names the FileBase.
  std::string commandTail;
};

// `argv` as main gets it: `argc` words, the program's own name first.
CommandLine ReadCommandLine(int argc, const char* const* argv);

}  // namespace zelvane::driver
