// What a signal that ends the program leaves on the terminal.
//
// The screen is drawn in the display's own colours; a signal's default
// action (Ctrl-C, kill, a hangup) would leave the terminal in them, and the
// shell would go on in grey on black. While a terminal is watched, these
// signals first give the terminal its own attributes back and show the
// cursor, then end the program by their default action, so the exit status
// is the one the signal always gave.
#pragma once

namespace zelvane::platform {

// From now on the terminal signals reset the terminal on `fd` before they
// end the program. A signal that was ignored when the program started
// (nohup) stays ignored.
void ResetTerminalOnSignals(int fd);

// The terminal on that descriptor is no longer the program's to reset.
void StopResettingTerminal();

}  // namespace zelvane::platform
