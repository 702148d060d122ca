#include "support/run_watchdog.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temporary_directory.h"

namespace zelvane::testing {
namespace {

// One line per message: a letter, a blank, a process id or a path.
constexpr char kWatchSession = 'S';
constexpr char kForgetSession = 's';
constexpr char kWatchDirectory = 'D';
constexpr char kForgetDirectory = 'd';

// The test process's end of the pipe; -1 until the watchdog is started,
// and in every child forked since (the watchdog is its parent's).
int watchdogFd = -1;

void WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

struct ProcessStatus {
  pid_t pid = 0;
  char state = 0;
  pid_t parent = 0;
  pid_t session = 0;
};

// From /proc/PID/stat: the fields after the command name, which may itself
// hold blanks and parentheses.
std::optional<ProcessStatus> StatusOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return std::nullopt;
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(nameEnd + 1));
  ProcessStatus found;
  found.pid = pid;
  pid_t group = 0;
  if (!(fields >> found.state >> found.parent >> group >> found.session)) return std::nullopt;
  return found;
}

// Every process that is not a zombie.
std::vector<ProcessStatus> LivingProcesses() {
  std::vector<ProcessStatus> processes;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::optional<ProcessStatus> status = StatusOf(std::stoi(name));
    if (status && status->state != 'Z') processes.push_back(*status);
  }
  return processes;
}

// The sessions, and the sessions led by children of their processes.
std::set<pid_t> WithChildSessions(const std::set<pid_t>& sessions) {
  const std::vector<ProcessStatus> processes = LivingProcesses();
  std::set<pid_t> members;
  for (const ProcessStatus& process : processes) {
    if (sessions.contains(process.session)) members.insert(process.pid);
  }
  std::set<pid_t> all = sessions;
  for (const ProcessStatus& process : processes) {
    if (process.session == process.pid && members.contains(process.parent)) all.insert(process.pid);
  }
  return all;
}

struct Watched {
  std::set<pid_t> sessions;
  std::set<std::string> directories;

  void Take(std::string_view line) {
    if (line.size() < 3) return;
    const std::string_view what = line.substr(2);
    pid_t pid = 0;
    const bool isPid = std::from_chars(what.data(), what.data() + what.size(), pid).ec == std::errc();
    switch (line[0]) {
      case kWatchSession:
        if (isPid) sessions.insert(pid);
        break;
      case kForgetSession:
        if (isPid) sessions.erase(pid);
        break;
      case kWatchDirectory:
        directories.emplace(what);
        break;
      case kForgetDirectory:
        directories.erase(std::string(what));
        break;
      default:
        break;
    }
  }
};

// The watchdog's life: messages until the pipe closes, then the end of
// everything still watched.
[[noreturn]] void Watch(int fd) {
  Watched watched;
  std::string pending;
  char buffer[4096];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      watched.Take(std::string_view(pending).substr(0, end));
    }
  }
  for (const pid_t session : WithChildSessions(watched.sessions)) KillSession(session);
  for (const std::string& directory : watched.directories) RemoveDirectoryTree(directory);
  _exit(0);
}

void NoWatchdogInTheChild() { watchdogFd = -1; }

// Two forks away and in a session of its own, so that neither a kill of the
// test process's tree nor one of its process group reaches it. It holds
// nothing of the test process's but the pipe's reading end: not its output
// (CTest waits for that to close), not the other ends of its pipes.
int StartWatchdog() {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  const int readEnd = pipeEnds[0];
  ChildSetup middle;
  middle.ownSession = true;
  const pid_t middlePid = StartFunction(
      [readEnd] {
        ChildSetup watchdog;
        watchdog.standardInput = readEnd;
        watchdog.standardOutput = kNullDevice;
        watchdog.standardError = kNullDevice;
        return StartFunction(
                   []() -> int {
                     close_range(STDERR_FILENO + 1, ~0U, 0);
                     Watch(STDIN_FILENO);
                   },
                   watchdog) > 0
                   ? 0
                   : 1;
      },
      middle);
  close(readEnd);
  if (middlePid < 0) {
    close(pipeEnds[1]);
    return -1;
  }
  WaitForChild(middlePid);
  static const bool registered = pthread_atfork(nullptr, nullptr, NoWatchdogInTheChild) == 0;
  (void)registered;
  return pipeEnds[1];
}

void Tell(char what, std::string_view subject) {
  const int fd = WatchdogDescriptor();
  if (fd < 0) return;
  std::string line(1, what);
  line += ' ';
  line += subject;
  line += '\n';
  WriteWhole(fd, line);
}

}  // namespace

int WatchdogDescriptor() {
  if (watchdogFd < 0) watchdogFd = StartWatchdog();
  return watchdogFd;
}

void AnnounceOwnSession(int watchdog) {
  if (watchdog < 0) return;
  char line[32] = {kWatchSession, ' '};
  char* const end = std::to_chars(line + 2, line + sizeof line - 1, getpid()).ptr;
  *end = '\n';
  WriteWhole(watchdog, std::string_view(line, static_cast<std::size_t>(end + 1 - line)));
}

ChildSetup WatchedSession() {
  ChildSetup setup;
  setup.ownSession = true;
  const int watchdog = WatchdogDescriptor();
  setup.inOwnSession = [watchdog] { AnnounceOwnSession(watchdog); };
  return setup;
}

void WatchSession(pid_t leader) { Tell(kWatchSession, std::to_string(leader)); }
void ForgetSession(pid_t leader) { Tell(kForgetSession, std::to_string(leader)); }
void WatchDirectory(const std::string& path) { Tell(kWatchDirectory, path); }
void ForgetDirectory(const std::string& path) { Tell(kForgetDirectory, path); }

void KillSession(pid_t session) {
  constexpr int kRounds = 3;
  kill(-session, SIGKILL);
  for (int round = 0; round < kRounds; ++round) {
    bool found = false;
    for (const ProcessStatus& process : LivingProcesses()) {
      if (process.session != session) continue;
      kill(process.pid, SIGKILL);
      found = true;
    }
    if (!found) return;
  }
}

bool IsRunning(pid_t pid) {
  const std::optional<ProcessStatus> status = StatusOf(pid);
  return status && status->state != 'Z';
}

bool IsWaiting(pid_t pid) {
  const std::optional<ProcessStatus> status = StatusOf(pid);
  return status && status->state == 'S';
}

}  // namespace zelvane::testing
