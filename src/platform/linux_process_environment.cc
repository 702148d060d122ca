#include "platform/linux_process_environment.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace zelvane::platform {
namespace {

constexpr const char* kNullDevice = "/dev/null";
// Where there is no /dev/null (a minimal container, a chroot): the root
// directory, opened as a mere reference to it, which every read and write
// refuses and which needs no permission to open.
constexpr const char* kRootDirectory = "/";
constexpr int kPlaceholderWithoutNullDevice = O_PATH | O_DIRECTORY;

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

bool IsIgnored(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

int OpenPlaceholder(const StandardDescriptor& standard) {
  const int nullDevice = open(kNullDevice, standard.accessFlags | O_NOCTTY);
  if (nullDevice >= 0) return nullDevice;
  return open(kRootDirectory, kPlaceholderWithoutNullDevice);
}

// Lower descriptors are open by now, so open() hands out this very number.
bool FillWithPlaceholder(const StandardDescriptor& standard) {
  const int opened = OpenPlaceholder(standard);
  if (opened < 0) return false;
  if (opened == standard.fd) return true;
  const bool moved = dup2(opened, standard.fd) == standard.fd;
  close(opened);
  return moved;
}

}  // namespace

PreparedEnvironment PrepareProcessEnvironment() {
  PreparedEnvironment prepared;
  for (const StandardDescriptor& standard : kStandardDescriptors) {
    if (!IsClosed(standard.fd)) continue;
    if (!FillWithPlaceholder(standard)) return prepared;
    if (standard.fd == STDOUT_FILENO) prepared.standardOutputWasClosed = true;
  }
  prepared.brokenPipeIgnoredAtStart = IsIgnored(SIGPIPE);
  for (const int signalNumber : kIgnoredSignals) signal(signalNumber, SIG_IGN);
  prepared.ready = true;
  return prepared;
}

void EndProcessNow(int exitStatus) { _exit(exitStatus); }

}  // namespace zelvane::platform
