// The message that tells the user how the run ended when a step failed.
#pragma once

#include "console/console.h"
#include "failure/failure.h"

namespace zelvane::driver {

// On a new line, "Error", the number, " at pgm-ctr:" and the location. No line end follows it. Allocates nothing of its own, so that on
// a console that needs no memory (the line log) it shows when memory has
// run out.
void ShowFailure(console::Console& console, const failure::Failure& failure);

}  // namespace zelvane::driver
