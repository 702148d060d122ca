// The exit statuses besides the failure numbers (a failure ends the run
// with its number) and 128 + n after signal n.
#pragma once

namespace zelvane::driver {

// The conversion is complete, or --help or --version was answered.
inline constexpr int kExitSuccess = 0;
// Nothing was converted because no FileBase was named, or nothing of that
// name exists: the usage status of command-line tools.
inline constexpr int kExitUsage = 2;

}  // namespace zelvane::driver
