#include "platform/linux_standard_output.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/linux_flags.h"

namespace zelvane::platform {
namespace {

bool WouldBlock(int errnoValue) { return errnoValue == EAGAIN || errnoValue == EWOULDBLOCK; }

// Waits, however long, until `fd` can take more; false when it never will.
bool WaitUntilWritable(int fd) {
  pollfd writable{fd, POLLOUT, 0};
  int ready = poll(&writable, 1, -1);
  while (ready < 0 && errno == EINTR) ready = poll(&writable, 1, -1);
  return ready == 1 && (writable.revents & POLLOUT) != 0;
}

constexpr std::string_view kStandardOutputName = "standard output";

}  // namespace

int WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && WouldBlock(errno) && WaitUntilWritable(fd)) continue;
    if (written < 0) return errno;
    // A write that takes nothing and says no more: the same refusal as a full device.
    if (written == 0) return ENOSPC;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

Status WriteStandardOutput(std::string_view text) {
  const int refused = WriteWhole(STDOUT_FILENO, text);
  return refused == 0 ? Status() : Status::Refused(refused, Operation::kWrite, kStandardOutputName);
}

void WriteStandardError(std::string_view text) { WriteWhole(linux_flags::kStandardError, text); }

Status StandardOutputClosedAtStart() { return Status::Refused(EBADF, Operation::kWrite, kStandardOutputName); }

bool ReaderWentAway(const Status& written) { return written.errnoValue() == EPIPE; }

void EndByBrokenPipe() {
  signal(SIGPIPE, SIG_DFL);
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &brokenPipe, nullptr);
  raise(SIGPIPE);
  _exit(128 + SIGPIPE);  // only where the signal could not end it
}

}  // namespace zelvane::platform
