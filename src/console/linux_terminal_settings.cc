/*
 * Switches terminal echo off and later restores it, through one process-wide copy of the settings
 * that counts only while `held` is true.
 */
#include "console/linux_terminal_settings.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace zelvane::console {
namespace {

constexpr tcflag_t kEchoFlags = ECHO | ECHONL;

// The terminal's own settings, while the program holds it with its own.
termios kept{};
std::atomic<bool> held{false};
static_assert(std::atomic<bool>::is_always_lock_free);

bool InForeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

}  // namespace

void TakeTerminalSettings(int fd) {
  termios current{};
  if (!InForeground(fd) || tcgetattr(fd, &current) != 0) return;
  // A repeated take keeps the first copy, or settings already without echo would be given back.
  if (!held.load()) {
    kept = current;
    held.store(true);
  }
  if ((current.c_lflag & kEchoFlags) == 0) return;
  current.c_lflag &= ~kEchoFlags;
  tcsetattr(fd, TCSANOW, &current);
}

void GiveBackTerminalSettings(int fd) {
  // From the background `held` stays true, so a later foreground call can still restore.
  if (!held.load() || !InForeground(fd)) return;
  tcsetattr(fd, TCSANOW, &kept);
  held.store(false);
}

}  // namespace zelvane::console
