#include "platform/linux_process_environment.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace zelvane::platform {
namespace {

constexpr const char* kNullDevice = "/dev/null";

struct StandardDescriptor {
  int fd;
  int accessFlags;
};

constexpr std::array<StandardDescriptor, 3> kStandardDescriptors = {{
    {STDIN_FILENO, O_RDONLY},
    {STDOUT_FILENO, O_WRONLY},
    {STDERR_FILENO, O_WRONLY},
}};

constexpr std::array<int, 2> kIgnoredSignals = {SIGPIPE, SIGXFSZ};

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

void OpenOnNullDevice(const StandardDescriptor& standard) {
  // Lower descriptors are open by now, so open() hands out this number.
  const int opened = open(kNullDevice, standard.accessFlags | O_NOCTTY);
  if (opened < 0 || opened == standard.fd) return;
  dup2(opened, standard.fd);
  close(opened);
}

}  // namespace

void PrepareProcessEnvironment() {
  for (const StandardDescriptor& standard : kStandardDescriptors) {
    if (IsClosed(standard.fd)) OpenOnNullDevice(standard);
  }
  for (const int signalNumber : kIgnoredSignals) signal(signalNumber, SIG_IGN);
}

}  // namespace zelvane::platform
