// Standard output, which only the answers to --help and --version use (the
// console never writes there, see console/linux_console_device.h), and
// standard error, which takes the line log; and the one loop that writes a
// text whole, which the terminal display uses too.
#pragma once

#include <string_view>

#include "platform/status.h"

namespace zelvane::platform {

// Writes every byte of `text` to `fd`, across interrupted and partial
// writes, waiting where a non-blocking descriptor is full; the errno of the
// write that ended it, 0 when every byte went out.
int WriteWhole(int fd, std::string_view text);

// Write every byte, across interrupted and partial writes. A descriptor
// that another process set non-blocking (a pipe it reads late) and that is
// full is waited for until it takes more; any other refused write ends it.
// Standard output tells of that refusal (the answer to an option did not
// arrive, which its exit status must say); for standard error nowhere is
// left to tell of it.
Status WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

// The refusal of a write to a standard output that was closed when the
// process started (see PrepareProcessEnvironment): nothing written there
// would reach anyone.
Status StandardOutputClosedAtStart();

// Whether a refused write to standard output says that its reader went
// away (the other end of a pipe was closed).
bool ReaderWentAway(const Status& written);

// Ends the process by SIGPIPE, as a program ends that does not ignore it
// when its reader goes away: its parent sees status 128 + SIGPIPE and no
// message is written.
[[noreturn]] void EndByBrokenPipe();

}  // namespace zelvane::platform
