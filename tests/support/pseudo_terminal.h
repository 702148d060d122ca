// A new pseudo terminal for tests that watch what a program sends to its
// terminal: the side the test reads, and the name of the side the program
// opens.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace zelvane::testing {

struct PseudoTerminal {
  int master = -1;
  std::string slave;
};

// None, with the test failed, where the system has no pseudo terminal to give.
inline std::optional<PseudoTerminal> OpenPseudoTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo terminal: " << std::strerror(errno);
    return std::nullopt;
  }
  return PseudoTerminal{master, ptsname(master)};
}

}  // namespace zelvane::testing
