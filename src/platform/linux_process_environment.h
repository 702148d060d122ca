// What the process needs from its surroundings before it does anything
// else, whatever state it was started in.
#pragma once

namespace zelvane::platform {

// Gives every closed standard descriptor (0, 1, 2) to /dev/null, so that no
// file the program opens can take its number and receive the line log; and
// ignores the signals that would end the run without a word: SIGPIPE (a
// line log whose reader went away is then lost quietly) and SIGXFSZ (a
// write over the file-size limit then fails, and is reported as a full
// disk). Called first thing in main.
void PrepareProcessEnvironment();

}  // namespace zelvane::platform
