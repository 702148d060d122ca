// What the process needs from its surroundings before it does anything
// else, whatever state it was started in.
#pragma once

namespace zelvane::platform {

// Fills every closed standard descriptor (0, 1, 2) before anything is
// opened, so that no file the program opens can take its number and
// receive the line log: with /dev/null (for reading on 0, for writing on 1
// and 2), or where there is none, with a descriptor of the root directory
// that takes no reads and no writes. Then ignores the signals that would
// end the run without a word: SIGPIPE (a line log whose reader went away is
// then lost quietly) and SIGXFSZ (a write over the file-size limit then
// fails, and is reported as a full disk), noting whether the parent had
// ignored SIGPIPE already. Called first thing in main.
// Not ready when a descriptor could not be filled (the system's table of
// open files is full): then nothing may be opened.
struct PreparedEnvironment {
  bool ready = false;
  // Standard output was closed when the process started: what looks like
  // it now is the placeholder, which nothing the program writes reaches.
  bool standardOutputWasClosed = false;
  // SIGPIPE was ignored when the process started (`trap '' PIPE`, a daemon
  // or a language runtime that starts it): whoever started it wants a
  // refused write, not an end by the signal.
  bool brokenPipeIgnoredAtStart = false;
};
[[nodiscard]] PreparedEnvironment PrepareProcessEnvironment();

// Ends the process at once with `exitStatus`: no destructor, no exit
// handler, no buffer flushed; for a state where nothing more can run.
[[noreturn]] void EndProcessNow(int exitStatus);

}  // namespace zelvane::platform
