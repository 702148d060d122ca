/*
 * Switches the terminal's echo off and later restores it; two lock-free atomics carry the saved
 * bits between the calls, even into signal handlers.
 */
#include "console/linux_terminal_settings.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace zelvane::console {
namespace {

constexpr tcflag_t kEchoFlags = ECHO | ECHONL;

// The terminal's own echo, while the program holds it without.
std::atomic<tcflag_t> keptEcho{0};
std::atomic<bool> held{false};
static_assert(std::atomic<tcflag_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

bool InForeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

}  // namespace

void TakeTerminalSettings(int fd) {
  termios current{};
  if (!InForeground(fd) || tcgetattr(fd, &current) != 0) return;
  if (!held.load()) {
    // Saved before held is set, so a handler interrupting in between cannot restore bits not yet
    // stored.
    keptEcho.store(current.c_lflag & kEchoFlags);
    held.store(true);
  }
  if ((current.c_lflag & kEchoFlags) == 0) return;
  current.c_lflag &= ~kEchoFlags;
  tcsetattr(fd, TCSANOW, &current);
}

void GiveBackTerminalSettings(int fd) {
  termios current{};
  // Returning here leaves held as it was, so a later call from the foreground can still restore
  // the echo.
  if (!held.load() || !InForeground(fd) || tcgetattr(fd, &current) != 0) return;
  current.c_lflag = (current.c_lflag & ~kEchoFlags) | keptEcho.load();
  tcsetattr(fd, TCSANOW, &current);
  held.store(false);
}

}  // namespace zelvane::console
