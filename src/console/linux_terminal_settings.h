// The terminal's settings while the screen is in use.
//
// A key typed during the run would be echoed at the terminal's cursor, and
// a line end would scroll it: the screen would no longer show what the
// program believes, and its next frames would garble it. So the terminal
// does not echo while the screen is in use. Nothing else changes: line
// editing and the keys that send signals stay, and typed keys stay queued
// for whoever reads the terminal next (the settings change at once, the
// input is never discarded).
//
// Only a process of the terminal's foreground process group changes the
// settings: one in the background would be stopped (SIGTTOU) for trying,
// and the terminal is not its to change.
//
// Both calls are async-signal-safe, for the terminal signals' handlers;
// in the normal course, call them with those signals blocked.
#pragma once

namespace zelvane::console {

// In the foreground: echo off. The echo found the first time (or the first
// time since it was given back) is kept, to be given back.
void TakeTerminalSettings(int fd);

// In the foreground: the kept echo back on the terminal, every other
// setting left as it is now. The echo is the one setting the program
// changes; the others are the user's, who may have changed them while the
// run was stopped (stty at the prompt, after a stop the program never saw),
// and those are the ones the terminal keeps.
void GiveBackTerminalSettings(int fd);

}  // namespace zelvane::console
