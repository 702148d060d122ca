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

namespace bench {
namespace {

constexpr int kCannotRun = 127;

volatile std::sig_atomic_t running_child = 0;
volatile std::sig_atomic_t interrupt_signal = 0;

extern "C" void OnInterrupt(int signal) {
  interrupt_signal = signal;
  if (running_child > 0) kill(static_cast<pid_t>(running_child), signal);
}

void RedirectToNull(int descriptor) {
  const int null = open("/dev/null", O_RDWR);
  if (null < 0) return;
  dup2(null, descriptor);
  close(null);
}

void SetStreams(Streams streams) {
  switch (streams) {
    case Streams::kInherited:
      return;
    case Streams::kErrorToOut:
      dup2(STDOUT_FILENO, STDERR_FILENO);
      return;
    case Streams::kDetached:
      setsid();
      RedirectToNull(STDIN_FILENO);
      RedirectToNull(STDERR_FILENO);
      return;
  }
}

// In the child, after the fork: never returns.
[[noreturn]] void Exec(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                       Streams streams, int output) {
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  if (output >= 0) dup2(output, STDOUT_FILENO);
  if (chdir(directory.c_str()) != 0) {
    std::fprintf(stderr, "bench: cannot enter %s: %s\n", directory.c_str(), std::strerror(errno));
    _exit(kCannotRun);
  }
  SetStreams(streams);
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  execv(pointers[0], pointers.data());
  std::fprintf(stderr, "bench: cannot run %s: %s\n", pointers[0], std::strerror(errno));
  _exit(kCannotRun);
}

pid_t Start(const std::vector<std::string>& argv, const std::filesystem::path& directory, Streams streams,
            int output) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(Format("cannot start %s: %s", argv.front().c_str(), std::strerror(errno)));
  if (pid == 0) Exec(argv, directory, streams, output);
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
      return text;
    }
  }
}

int ExitStatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kCannotRun;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(Format("lost a child: %s", std::strerror(errno)));
  }
  running_child = 0;
  if (interrupt_signal != 0) throw Interrupted(interrupt_signal);
  return ExitStatusOf(status);
}

}  // namespace

Interrupted::Interrupted(int signal) : std::runtime_error("interrupted"), signal_(signal) {}

void PassOnInterrupts() {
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
  close(pipe_ends[1]);
  Finished finished;
  finished.output = ReadAll(pipe_ends[0]);
  close(pipe_ends[0]);
  finished.exit_status = Wait(pid);
  return finished;
}

}  // namespace bench
