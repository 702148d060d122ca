// What the terminal signals do to the terminal while the program holds it.
//
// The screen is drawn in the display's own colours, with the terminal's
// echo off, and on a terminal taller than the screen each scroll inside a
// scroll region; a signal's default action (Ctrl-C, kill, a hangup, a
// timer, a crash) would leave the terminal so, and the shell would go on in
// grey on black without echo, scrolling only the screen's lines. While a
// terminal is watched:
//  - every signal whose default action ends the program (SIGKILL aside),
//    the program's own faults among them, first gives the terminal its
//    whole screen to scroll, its own attributes and settings back and shows
//    the cursor, whatever part of a frame it cut, then ends the program as
//    it would have (by its default action: the exit status and core dump
//    the signal always gave); however many come, of one kind or several,
//    the terminal is given back once and the first of them ends the
//    program;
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
