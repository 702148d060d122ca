// What the terminal signals do to the terminal while the program holds it.
//
// The screen is drawn in the display's own colours, with the terminal's
// echo off; a signal's default action (Ctrl-C, kill, a hangup) would leave
// the terminal so, and the shell would go on in grey on black without
// echo. While a terminal is watched:
//  - the signals that end the program first give the terminal its own
//    attributes and settings back and show the cursor, then end the program
//    by their default action, so the exit status is the one the signal
//    always gave; however many come, of one kind or several, the terminal
//    is given back once and the first of them ends the program;
//  - a stop (Ctrl-Z, SIGTSTP) does the same, then stops the program as
//    SIGTSTP's default action does; when it is continued, it takes the
//    settings again (in the foreground) and the next frame draws the whole
//    screen anew, since the shell wrote on it in between;
//  - a change of the terminal's window size is noted, for the next frame.
// A signal that was ignored when the program started (nohup) stays ignored.
#pragma once

namespace zelvane::console {

// From now on the terminal on `fd` is watched, its settings taken.
void WatchTerminal(int fd);

// The terminal's settings given back (at the end of the run); the signals
// still reset it until StopWatchingTerminal.
void GiveBackTerminal();

// The terminal is no longer the program's: its settings given back, and
// the signals leave it alone.
void StopWatchingTerminal();

// What happened to the watched terminal since the last call.
struct TerminalEvents {
  bool continued = false;  // stopped and continued: the shell may have written on it
  bool resized = false;    // its window changed size
};
TerminalEvents TakeTerminalEvents();

}  // namespace zelvane::console
