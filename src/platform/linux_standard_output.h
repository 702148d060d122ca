// Standard output, which only the answers to --help and --version use (the
// console never writes there, see console/linux_console_device.h), and
// standard error, which takes the line log.
#pragma once

#include <string_view>

namespace zelvane::platform {

// Write every byte, across interrupted and partial writes. A descriptor
// that another process set non-blocking (a pipe it reads late) and that is
// full is waited for until it takes more; any other refused write ends it,
// as nowhere is left to tell of it.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

}  // namespace zelvane::platform
