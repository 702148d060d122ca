// The line on standard error that says, in the form of Unix tools, what a
// run could not do and why: "zelvane: WHAT: REASON", or "zelvane: REASON"
// where no file or directory is concerned. It follows the program's own
// texts (the failure message, the usage text), which stay as they are.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace zelvane::driver {

// What the usage text shown for a name that matches nothing adds.
inline constexpr std::string_view kNoSuchFile = "no such file";

// The line, its line end included. Control bytes of `subject` (below 0x20,
// and 0x7F) appear as \xHH, so a name never sends a terminal a command.
std::string DiagnosticLine(std::string_view subject, std::string_view reason);

// The line for a reason that concerns no file, in the pieces it is written
// in; made without allocating, for a run that has no memory left.
std::array<std::string_view, 4> DiagnosticLinePieces(std::string_view reason);

// The line for `failure`: its own reason, or the system's text for its
// errno; none for a failure that carries neither.
std::optional<std::string> DiagnosticLineOf(const failure::Failure& failure);

}  // namespace zelvane::driver
