// The program's start on this system: what main does, in one place, so the
// converter and the tools built around it (the allocation counter) start
// the same way.
#pragma once

namespace zelvane::driver {

// Makes the process safe to run in (standard descriptors, signals, memory
// that runs out before anything can be thrown), joins the arguments into
// the command tail, and answers --help or --version on standard output, or
// runs the converter on Linux. Returns the exit status.
int StartOnLinux(int argc, const char* const* argv);

}  // namespace zelvane::driver
