// Written here, not taken from a tool: the rounds need one run at a time,
// between the floor's, with its peak resident set and, on demand, on a
// pseudo-terminal read as fast as it is written; hyperfine gives neither
// the resident set nor a terminal, GNU time no terminal.
//
// measure_run [--terminal[=WIDTHxHEIGHT]] -- PROGRAM [ARGUMENT...]
//
// Runs PROGRAM once and tells how long it took and how much memory it held:
// after it has ended, one line on standard output,
//
//   wall_ns=N max_rss_kb=N exit=N cpu_ns=N
//
// (wall time from the fork to the end of the wait, the peak resident set of
// the program itself, its exit status or 128 + the signal, the CPU time it
// took, user and system). Without
// --terminal the program runs in a session of its own, so it has no
// controlling terminal, with standard input and standard error on
// /dev/null; its standard output is ours. With --terminal it runs on a new
// pseudo-terminal (80 x 25 unless a size is given) that is its controlling
// terminal, and everything it shows there is read and thrown away, as fast
// as it comes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"

namespace {

constexpr int kFailed = 1;
constexpr std::string_view kTerminalOption = "--terminal";

struct TerminalSize {
  unsigned short width = 80;
  unsigned short height = 25;
};

// "WIDTHxHEIGHT", each 1 to 65535; false for anything else.
bool ParseSize(std::string_view text, TerminalSize* size) {
  const std::string copy(text);
  char* end = nullptr;
  const unsigned long width = std::strtoul(copy.c_str(), &end, 10);
  if (*end != 'x') return false;
  const unsigned long height = std::strtoul(end + 1, &end, 10);
  if (*end != '\0' || width == 0 || height == 0 || width > 65535 || height > 65535) return false;
  size->width = static_cast<unsigned short>(width);
  size->height = static_cast<unsigned short>(height);
  return true;
}

std::int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A session of its own, no terminal, quiet standard error.
pid_t StartDetached(const std::vector<std::string>& argv) {
  zelvane::testing::ChildSetup setup;
  setup.ownSession = true;
  setup.standardInput = setup.standardError = zelvane::testing::kNullDevice;
  return zelvane::testing::StartProgram(argv, setup);
}

// Reads what the program shows until its side of the terminal is closed.
void Drain(int master) {
  std::array<char, 65536> buffer{};
  while (true) {
    const ssize_t got = read(master, buffer.data(), buffer.size());
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    return;  // EIO: every descriptor of the terminal's other side is closed
  }
}

int ExitStatusOf(int status) {
  const int exitStatus = zelvane::testing::ExitStatusOf(status);
  return exitStatus < 0 ? zelvane::testing::kCannotRun : exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool onTerminal = false;
  bool usable = true;
  TerminalSize terminal;
  if (first < argc && std::string_view(argv[first]).starts_with(kTerminalOption)) {
    const std::string_view option(argv[first]);
    onTerminal = true;
    if (option.size() > kTerminalOption.size()) {
      usable = option[kTerminalOption.size()] == '=' &&
               ParseSize(option.substr(kTerminalOption.size() + 1), &terminal);
    }
    ++first;
  }
  if (first < argc && std::string_view(argv[first]) == "--") ++first;
  if (first >= argc || !usable) {
    std::fprintf(stderr, "usage: measure_run [--terminal[=WIDTHxHEIGHT]] -- PROGRAM [ARGUMENT...]\n");
    return kFailed;
  }
  std::fflush(stdout);

  const std::vector<std::string> command(argv + first, argv + argc);
  const std::int64_t start = Now();
  int master = -1;
  const pid_t pid = onTerminal ? zelvane::testing::StartOnPseudoTerminal(command, nullptr, {}, terminal.width,
                                                                          terminal.height, &master)
                               : StartDetached(command);
  if (pid < 0) {
    std::fprintf(stderr, "measure_run: cannot start %s: %s\n", argv[first], std::strerror(errno));
    return kFailed;
  }
  if (master >= 0) Drain(master);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "measure_run: lost %s: %s\n", argv[first], std::strerror(errno));
      return kFailed;
    }
  }
  const std::int64_t end = Now();
  if (master >= 0) close(master);

  const auto nanoseconds = [](const timeval& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_usec * 1'000; };
  std::printf("wall_ns=%lld max_rss_kb=%ld exit=%d cpu_ns=%lld\n", static_cast<long long>(end - start),
              usage.ru_maxrss, ExitStatusOf(status),
              static_cast<long long>(nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime)));
  return 0;
}
