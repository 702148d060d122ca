// Standard output, which only the answers to --help and --version use: the
// console never writes there (see linux_console_device.h).
#pragma once

#include <string_view>

namespace zelvane::platform {

// Writes every byte, across interrupted and partial writes; a refused
// write ends it, as for the line log.
void WriteStandardOutput(std::string_view text);

}  // namespace zelvane::platform
