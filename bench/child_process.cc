// The bench's children; why written here: child_process.h.
#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "bench_support.h"
#include "support/child_process.h"

namespace bench {
namespace {

// Starts a child, optionally collects its output through a pipe, and waits for it to end. Start
// and Wait share two variables with the signal handler: Start records the child's pid, the handler
// notes the signal and forwards it to that pid, and Wait clears the pid and throws Interrupted.
// There is room for one pid, so each child must be waited for before the next starts.
volatile std::sig_atomic_t running_child = 0;
volatile std::sig_atomic_t interrupt_signal = 0;

extern "C" void OnInterrupt(int signal) {
  interrupt_signal = signal;
  if (running_child > 0) kill(static_cast<pid_t>(running_child), signal);
}

pid_t Start(const std::vector<std::string>& argv, const std::filesystem::path& directory, Streams streams,
            int output) {
  zelvane::testing::ChildSetup setup;
  setup.workingDirectory = directory.string();
  setup.defaultSignals = {SIGINT, SIGTERM};
  if (output >= 0) setup.standardOutput = output;
  // Under Capture the errors land in the pipe, mixed with the captured output; under Run, where
  // output is -1, they go to our own standard output.
  if (streams == Streams::kErrorToOut) setup.standardError = output >= 0 ? output : STDOUT_FILENO;
  if (streams == Streams::kDetached) {
    setup.ownSession = true;
    setup.standardInput = setup.standardError = zelvane::testing::kNullDevice;
  }
  const pid_t pid = zelvane::testing::StartProgram(argv, setup);
  if (pid < 0) throw std::runtime_error(Format("cannot start %s: %s", argv.front().c_str(), std::strerror(errno)));
  running_child = pid;
  return pid;
}

std::string ReadAll(int descriptor) {
  std::string text;
  std::array<char, 65536> buffer{};
  while (true) {
    const ssize_t got = read(descriptor, buffer.data(), buffer.size());
    if (got > 0) {
      text.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      // A read that fails for another reason than a signal ends the text like an end of file,
      // keeping what came before.
      return text;
    }
  }
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(Format("lost a child: %s", std::strerror(errno)));
  }
  running_child = 0;
  // An interrupt outranks the child's status, even an exit with 0. The signal is not reset, so
  // later waits throw too.
  if (interrupt_signal != 0) throw Interrupted(interrupt_signal);
  const int exitStatus = zelvane::testing::ExitStatusOf(status);
  return exitStatus < 0 ? zelvane::testing::kCannotRun : exitStatus;
}

}  // namespace

Interrupted::Interrupted(int signal) : std::runtime_error("interrupted"), signal_(signal) {}

void PassOnInterrupts() {
  // The flags stay zero, without SA_RESTART, so a signal can make read and waitpid fail with
  // EINTR; their loops then try again.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int Run(const std::vector<std::string>& argv, const std::filesystem::path& directory, Streams streams) {
  return Wait(Start(argv, directory, streams, -1));
}

Finished Capture(const std::vector<std::string>& argv, const std::filesystem::path& directory, Streams streams) {
  std::array<int, 2> pipe_ends{};
  if (pipe2(pipe_ends.data(), O_CLOEXEC) != 0) {
    throw std::runtime_error(Format("cannot make a pipe: %s", std::strerror(errno)));
  }
  pid_t pid = -1;
  try {
    pid = Start(argv, directory, streams, pipe_ends[1]);
  } catch (...) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    throw;
  }
  // While our copy of the writing end is open, ReadAll would never see the end of the file.
  close(pipe_ends[1]);
  Finished finished;
  // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
  // would never exit.
  finished.output = ReadAll(pipe_ends[0]);
  close(pipe_ends[0]);
  finished.exit_status = Wait(pid);
  return finished;
}

}  // namespace bench
