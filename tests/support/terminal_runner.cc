#include "support/terminal_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "support/child_environment.h"
#include "support/run_watchdog.h"
#include "support/temporary_directory.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Everything comes from this file before the session exists, so nothing
// races the program: no status bar takes a row, a dead pane stays for
// inspection and shows no "Pane is dead" line.
constexpr std::string_view kTmuxConfig =
    "set -g status off\n"
    "set -g remain-on-exit on\n"
    "set -g remain-on-exit-format \"\"\n";

constexpr std::string_view kSessionName = "run";
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// For tmux's own commands, which answer at once.
constexpr int kTmuxCommandSeconds = 10;

// An exit status, or the signal that ended the process, as waitpid told.
struct Ending {
  int exitStatus = -1;
  int terminatingSignal = 0;
};

Ending EndingOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return {WEXITSTATUS(waitStatus), 0};
  if (WIFSIGNALED(waitStatus)) return {-1, WTERMSIG(waitStatus)};
  return {};
}

struct Spawned {
  bool finished = false;  // false: the deadline passed and it was killed
  int exitStatus = -1;
  int terminatingSignal = 0;
  std::string stdoutBytes;
  std::string stderrBytes;
};

// Closes the descriptor it holds when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// What to do once standard error shows a text (see RunOptions).
struct StderrTrigger {
  std::string text;
  std::function<void()> action;
  void FireOnce(const std::string& stderrBytes) {
    if (action && stderrBytes.find(text) != std::string::npos) std::exchange(action, nullptr)();
  }
};

// Drains the child's two pipes until both end or the deadline passes.
bool Collect(int outFd, int errFd, Clock::time_point deadline, Spawned& spawned, StderrTrigger& trigger) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&spawned.stdoutBytes, &spawned.stderrBytes};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const int ready = poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    for (int i = 0; i < 2 && ready > 0; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
        trigger.FireOnce(spawned.stderrBytes);
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

bool WaitUntil(pid_t pid, Clock::time_point deadline, int* waitStatus) {
  while (true) {
    const pid_t done = waitpid(pid, waitStatus, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// What the child starts with besides the usual three descriptors: others
// closed, pipes without a reader or read late, signals blocked.
struct ChildDescriptors {
  std::vector<int> closed;
  bool standardErrorReaderGone = false;
  bool standardErrorReadLate = false;
  bool standardOutputReaderGone = false;
  std::vector<int> blockedSignals;
};

// The fields of /proc/PID/stat from the third on (after the name in
// parentheses, which may hold anything); empty when it cannot be read.
std::string StatFieldsOf(const std::string& pid) {
  const std::string stat = ReadFile("/proc/" + pid + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd == std::string::npos ? std::string() : stat.substr(nameEnd + 1);
}

// A pipe of one page whose writing end does not block.
bool MakeNonBlockingPage(int writeEnd) {
  return fcntl(writeEnd, F_SETPIPE_SZ, kLatePipeBytes) == kLatePipeBytes &&
         fcntl(writeEnd, F_SETFL, fcntl(writeEnd, F_GETFL) | O_NONBLOCK) == 0;
}

// The most one write of the line log can hold: a line of 80 glyphs of up
// to three bytes each.
constexpr int kLongestLogWrite = 80 * 3;

// Until the child waits on a pipe that cannot take every write any more
// (it holds within one write of its size), or the child has ended (it
// stays to be waited for), or the deadline passes.
void WaitForFullPipeOrEnd(int readEnd, pid_t pid, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    int held = 0;
    if (ioctl(readEnd, FIONREAD, &held) != 0) return;
    if (held > kLatePipeBytes - kLongestLogWrite && IsWaiting(pid)) return;
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == pid) return;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Every signal there is, 1 to the highest.
std::vector<int> EverySignal() {
  std::vector<int> signals;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signals.push_back(signalNumber);
  return signals;
}

// Runs `argv` in a session of its own (so without a controlling terminal),
// stdin from /dev/null, its output captured; killed, with everything it
// started in its process group, when the deadline passes.
Spawned Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
              const std::string& workingDirectory, int timeoutSeconds, const ChildDescriptors& descriptors = {},
              StderrTrigger trigger = {}) {
  Spawned spawned;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return spawned;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return spawned;
  }
  Descriptor outRead(outPipe[0]), outWrite(outPipe[1]), errRead(errPipe[0]), errWrite(errPipe[1]);
  if (descriptors.standardErrorReadLate && !MakeNonBlockingPage(errWrite.get())) return spawned;
  // A pipe with no reader left: what the program writes to it is refused.
  int unreadPipe[2] = {-1, -1};
  if (descriptors.standardErrorReaderGone || descriptors.standardOutputReaderGone) {
    if (pipe2(unreadPipe, O_CLOEXEC) != 0) return spawned;
    close(unreadPipe[0]);
  }
  Descriptor unreadWrite(unreadPipe[1]);
  ChildSetup setup = WatchedSession();
  setup.workingDirectory = workingDirectory;
  setup.standardInput = kNullDevice;
  setup.standardOutput = descriptors.standardOutputReaderGone ? unreadWrite.get() : outWrite.get();
  setup.standardError = descriptors.standardErrorReaderGone ? unreadWrite.get() : errWrite.get();
  setup.closed = descriptors.closed;
  // Whatever the test process inherited, the program starts with every
  // signal at its default action and only those asked for blocked.
  setup.defaultSignals = EverySignal();
  setup.blockedSignals = descriptors.blockedSignals;
  const pid_t pid = StartProgram(argv, environment, setup);
  if (pid < 0) return spawned;
  outWrite.Close();
  errWrite.Close();
  unreadWrite.Close();

  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  if (descriptors.standardErrorReadLate) WaitForFullPipeOrEnd(errRead.get(), pid, deadline);
  int waitStatus = 0;
  if (Collect(outRead.get(), errRead.get(), deadline, spawned, trigger) && WaitUntil(pid, deadline, &waitStatus)) {
    spawned.finished = true;
    const Ending ending = EndingOf(waitStatus);
    spawned.exitStatus = ending.exitStatus;
    spawned.terminatingSignal = ending.terminatingSignal;
  } else {
    KillSession(pid);
    waitpid(pid, &waitStatus, 0);
  }
  ForgetSession(pid);
  return spawned;
}

// One word for the shell, whatever bytes it holds: inside single quotes
// only the quote itself needs care.
std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string CurrentDirectory() {
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

// The arguments in the file ZELVANE_PROGRAM_PREFIX_FILE names, one a line
// (so that a path in them may hold blanks): the test suite run once more
// under a checker (valgrind) puts them before every run of the converter,
// inside any prefix of the test's own.
std::vector<std::string> SuitePrefix(const std::string& program) {
  const char* prefixFile = getenv("ZELVANE_PROGRAM_PREFIX_FILE");
  if (prefixFile == nullptr || program != ZELVANE_BINARY) return {};
  std::vector<std::string> arguments;
  std::istringstream lines(ReadFile(prefixFile));
  for (std::string argument; std::getline(lines, argument);) arguments.push_back(argument);
  if (arguments.empty()) ADD_FAILURE() << "no command in " << prefixFile;
  return arguments;
}

std::vector<std::string> ProgramCommand(const RunOptions& options) {
  std::vector<std::string> command = options.commandPrefix;
  const std::vector<std::string> suitePrefix = SuitePrefix(options.program);
  command.insert(command.end(), suitePrefix.begin(), suitePrefix.end());
  command.push_back(options.program);
  command.insert(command.end(), options.args.begin(), options.args.end());
  return command;
}

// The script the pane runs: the program's output to files, its directory,
// its environment, and the program under tty_wrapper, which reports the
// terminal's answer to its cursor query in `syncFile`.
std::string PaneScript(const RunOptions& options, const TemporaryDirectory& scratch, const std::string& syncFile) {
  const std::string directory = options.workingDirectory.empty() ? CurrentDirectory() : options.workingDirectory;
  std::string script = "exec >" + ShellQuoted(scratch / "stdout");
  if (!options.standardErrorOnTerminal) script += " 2>" + ShellQuoted(scratch / "stderr");
  script += "\n";
  script += "cd " + ShellQuoted(directory) + " || exit 125\n";
  script += "exec env";
  // Word by word: `" " + ShellQuoted(...)` trips a false -Wrestrict of GCC 12.
  const auto addWord = [&script](const std::string& word) {
    script += ' ';
    script += ShellQuoted(word);
  };
  for (const std::string& entry : options.environment) addWord(entry);
  addWord(ZELVANE_TTY_WRAPPER);
  addWord(syncFile);
  for (const std::string& word : ProgramCommand(options)) addWord(word);
  return script + "\n";
}

// The script for a run whose terminal goes away: no tty_wrapper (no screen
// is left to look at), output on the terminal, and a shell that outlives
// the terminal to write the program's exit status to `statusFile`.
std::string ClosingPaneScript(const RunOptions& options, const std::string& statusFile) {
  const std::string directory = options.workingDirectory.empty() ? CurrentDirectory() : options.workingDirectory;
  std::string script = "cd " + ShellQuoted(directory) + " || exit 125\n";
  // A trap that runs a command is not inherited: the program gets the
  // hangup's default action, as from any shell.
  script += "trap : HUP\n";
  script += "env";
  const auto addWord = [&script](const std::string& word) {
    script += ' ';
    script += ShellQuoted(word);
  };
  for (const std::string& entry : options.environment) addWord(entry);
  for (const std::string& word : ProgramCommand(options)) addWord(word);
  script += "\necho $? >";
  script += ShellQuoted(statusFile);
  return script + "\n";
}

// Starts `argv` in a session of its own, with nothing to read and nowhere
// to write, and does not wait for it: its process id, or 0. The watchdog
// knows of it before it runs.
pid_t StartInItsOwnSession(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  ChildSetup setup = WatchedSession();
  setup.standardInput = setup.standardOutput = setup.standardError = kNullDevice;
  const pid_t pid = StartProgram(argv, environment, setup);
  return pid < 0 ? 0 : pid;
}

// A tmux server of the test's own, on a socket in the run's scratch
// directory (so nothing is left behind in tmux's shared socket directory);
// killed when the object goes. It is the test process's own child, not a
// daemon: it ends with the test process's tree, and the watchdog ends it
// and its panes however the test process ends.
class TmuxServer {
 public:
  TmuxServer(const std::string& socketFile, const std::string& configFile)
      : socketFile_(socketFile), configFile_(configFile), environment_(ChildEnvironment({})) {}
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  ~TmuxServer() { Kill(); }

  // The server goes, and with it the terminal of every pane.
  void Kill() {
    if (serverPid_ <= 0) return;
    const Spawned killed = Command({"kill-server"});
    int waitStatus = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kTmuxCommandSeconds);
    if (!killed.finished || killed.exitStatus != 0 || !WaitUntil(serverPid_, deadline, &waitStatus)) {
      KillSession(serverPid_);
      waitpid(serverPid_, &waitStatus, 0);
    }
    ForgetSession(serverPid_);
    serverPid_ = 0;
  }

  Spawned Command(std::vector<std::string> arguments) const {
    std::vector<std::string> argv = {"tmux", "-S", socketFile_, "-f", configFile_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Spawn(argv, environment_, "", kTmuxCommandSeconds);
  }

  // Starts the server in the foreground (-D) and one detached session
  // running `argv` on it.
  bool Start(int width, int height, std::vector<std::string> argv, std::string* whyNot) {
    serverPid_ = StartInItsOwnSession({"tmux", "-D", "-S", socketFile_, "-f", configFile_}, environment_);
    if (serverPid_ <= 0 || !WaitForSocket()) {
      *whyNot = "the tmux server did not start on " + socketFile_;
      return false;
    }
    std::vector<std::string> arguments = {"new-session", "-d", "-s", std::string(kSessionName),
                                          "-x", std::to_string(width), "-y", std::to_string(height)};
    arguments.insert(arguments.end(), argv.begin(), argv.end());
    const Spawned started = Command(arguments);
    if (!started.finished || started.exitStatus != 0) {
      *whyNot = "tmux new-session failed (status " + std::to_string(started.exitStatus) + "): " + started.stderrBytes;
      return false;
    }
    return true;
  }

  // A format of the session's pane, expanded; empty when tmux cannot say.
  std::string Query(const std::string& format) const {
    Spawned answer = Command({"display-message", "-p", "-t", std::string(kSessionName), format});
    if (!answer.finished || answer.exitStatus != 0) return {};
    while (!answer.stdoutBytes.empty() && answer.stdoutBytes.back() == '\n') answer.stdoutBytes.pop_back();
    return answer.stdoutBytes;
  }

  // Until the server listens on its socket; false when it ends first or
  // the bound passes.
  bool WaitForSocket() const {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kTmuxCommandSeconds);
    while (Clock::now() < deadline) {
      std::error_code error;
      if (std::filesystem::is_socket(socketFile_, error)) return true;
      if (waitpid(serverPid_, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(kPollInterval);
    }
    return false;
  }

  // tmux 3.3 now and then misses the SIGCHLD of the pane's process: the
  // pane is dead, its process a zombie, its status never known. Another
  // SIGCHLD makes it reap.
  void RemindOfChildren() const {
    if (serverPid_ > 0) kill(serverPid_, SIGCHLD);
  }

  std::string CapturePane() const {
    return Command({"capture-pane", "-p", "-t", std::string(kSessionName)}).stdoutBytes;
  }

  std::string CaptureStyledPane() const {
    return Command({"capture-pane", "-p", "-e", "-t", std::string(kSessionName)}).stdoutBytes;
  }

  void SendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"send-keys", "-t", std::string(kSessionName)};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Command(arguments);
  }

  void Resize(int width, int height) const {
    Command({"resize-window", "-t", std::string(kSessionName), "-x", std::to_string(width), "-y",
             std::to_string(height)});
  }

 private:
  std::string socketFile_;
  std::string configFile_;
  std::vector<std::string> environment_;
  pid_t serverPid_ = 0;
};

// How the pane's process ended once tmux knows it: its exit status or the
// signal that ended it; nullopt while it runs (or while tmux has seen the
// pane close but not yet the process end).
std::optional<Ending> DeadPaneEnding(const std::string& state) {
  // "dead:status:signal", the last two empty while unknown.
  const std::size_t first = state.find(':');
  const std::size_t second = state.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos || state.substr(0, first) != "1") return std::nullopt;
  const std::string status = state.substr(first + 1, second - first - 1);
  const std::string signal = state.substr(second + 1);
  if (!status.empty()) return Ending{std::stoi(status), 0};
  if (!signal.empty()) return Ending{-1, std::stoi(signal)};
  return std::nullopt;
}

// Waits for the pane's process to end; how it ended, or nullopt. The
// pane's last state as tmux told it goes to `lastState`.
std::optional<Ending> WaitForDeadPane(const TmuxServer& server, int timeoutSeconds, std::string* lastState,
                                   const std::function<void()>& whileRunning) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  while (Clock::now() < deadline) {
    *lastState = server.Query("#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}");
    if (const std::optional<Ending> ending = DeadPaneEnding(*lastState)) return ending;
    whileRunning();
    if (lastState->starts_with("1:")) server.RemindOfChildren();
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::nullopt;
}

// The captured rows, trailing blanks trimmed, exactly `height` of them.
std::vector<std::string> ScreenRows(const std::string& captured, int height) {
  std::vector<std::string> rows;
  std::istringstream lines(captured);
  for (std::string row; rows.size() < static_cast<std::size_t>(height) && std::getline(lines, row);) {
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  rows.resize(static_cast<std::size_t>(height));
  return rows;
}

// The session of a process, from /proc/PID/stat (its sixth field); 0 when
// it cannot be read.
pid_t SessionOf(const std::string& pid) {
  std::istringstream fields(StatFieldsOf(pid));
  std::string state;
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
  fields >> state >> parent >> group >> session;
  return session;
}

// The process running `program` in the given session; 0 when there is none.
pid_t FindProgramInSession(const std::string& program, pid_t session) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(program, error);
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path() / "exe", ignored) != wanted) continue;
    if (SessionOf(pid) == session) return std::stoi(pid);
  }
  return 0;
}

// Sends the run's signal to the program once the screen shows the text.
class SignalWhenShown {
 public:
  SignalWhenShown(const TmuxServer& server, const RunOptions& options) : server_(server), options_(options) {}

  void operator()() {
    if (sent_ || options_.signal == 0 || options_.signalWhenShown.empty()) return;
    if (server_.CapturePane().find(options_.signalWhenShown) == std::string::npos) return;
    const std::string panePid = server_.Query("#{pane_pid}");
    if (panePid.empty()) return;
    const pid_t pid = FindProgramInSession(options_.program, std::stoi(panePid));
    if (pid <= 0) return;
    const pid_t to = options_.signalProcessGroup ? -getpgid(pid) : pid;
    if (to != 0 && kill(to, options_.signal) == 0) sent_ = true;
  }

  bool sent() const { return sent_; }

 private:
  const TmuxServer& server_;
  const RunOptions& options_;
  bool sent_ = false;
};

class TmuxTerminal final : public RunningTerminal {
 public:
  explicit TmuxTerminal(const TmuxServer& server) : server_(server) {}

  void Type(const std::vector<std::string>& keys) override { server_.SendKeys(keys); }
  void Resize(int width, int height) override { server_.Resize(width, height); }
  bool WaitForText(const std::string& text) override {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kTmuxCommandSeconds);
    while (server_.CapturePane().find(text) == std::string::npos) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(kPollInterval);
    }
    return true;
  }
  std::vector<std::string> StyledRows() override {
    return ScreenRows(server_.CaptureStyledPane(), std::stoi(server_.Query("#{pane_height}")));
  }
  bool CursorShown() override { return server_.Query("#{cursor_flag}") == "1"; }

 private:
  const TmuxServer& server_;
};

// Calls the run's action once the screen shows its text.
class ActWhenShown {
 public:
  ActWhenShown(const TmuxServer& server, const RunOptions& options) : server_(server), options_(options) {}

  void operator()() {
    if (acted_ || !options_.act || options_.actWhenShown.empty()) return;
    if (server_.CapturePane().find(options_.actWhenShown) == std::string::npos) return;
    acted_ = true;
    TmuxTerminal terminal(server_);
    options_.act(terminal);
  }

  bool acted() const { return acted_; }

 private:
  const TmuxServer& server_;
  const RunOptions& options_;
  bool acted_ = false;
};

std::string ScreenForMessage(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "  |" + row + "\n";
  return text;
}

// Waits until the screen shows `text`; false when the deadline passes or
// the program ends first.
bool WaitForScreenText(const TmuxServer& server, const std::string& text, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    if (server.CapturePane().find(text) != std::string::npos) return true;
    if (server.Query("#{pane_dead}") == "1") return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

// The exit status written to `statusFile`, once it is there whole.
std::optional<int> WaitForStatusFile(const std::string& statusFile, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    const std::string status = ReadFile(statusFile);
    if (!status.empty() && status.back() == '\n') return std::stoi(status);
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::nullopt;
}

// The tmux configuration, written into the run's scratch directory.
std::string TmuxConfigIn(const TemporaryDirectory& scratch) {
  const std::string configFile = scratch / "tmux.conf";
  WriteFile(configFile, kTmuxConfig);
  return configFile;
}

// Starts the server with one pane that runs `script`; false, the test
// failed, when tmux cannot.
bool StartPane(TmuxServer& server, const RunOptions& options, const std::string& scriptFile,
               const std::string& script) {
  WriteFile(scriptFile, script);
  std::string whyNot;
  if (server.Start(options.width, options.height, {"/bin/sh", scriptFile}, &whyNot)) return true;
  ADD_FAILURE() << whyNot;
  return false;
}

// The session of the pane's process, which leads everything on the
// terminal: the watchdog knows of it while the run lasts (the server may go
// first), and what is left of it at the end of the run is killed.
class PaneSession {
 public:
  explicit PaneSession(const std::string& panePid) : leader_(panePid.empty() ? 0 : std::stoi(panePid)) {
    if (leader_ > 0) WatchSession(leader_);
  }
  PaneSession(const PaneSession&) = delete;
  PaneSession& operator=(const PaneSession&) = delete;
  ~PaneSession() {
    if (leader_ <= 0) return;
    KillSession(leader_);
    ForgetSession(leader_);
  }

 private:
  pid_t leader_;
};

TerminalRun RunOnClosingTerminal(const RunOptions& options) {
  TerminalRun run;
  TemporaryDirectory scratch;
  const std::string statusFile = scratch / "status";
  TmuxServer server(scratch / "tmux.socket", TmuxConfigIn(scratch));
  if (!StartPane(server, options, scratch / "run.sh", ClosingPaneScript(options, statusFile))) return run;
  const std::string panePid = server.Query("#{pane_pid}");
  const PaneSession paneSession(panePid);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
  const bool shown = WaitForScreenText(server, options.closeTerminalWhenShown, deadline);
  run.rows = ScreenRows(server.CapturePane(), options.height);
  server.Kill();
  if (!shown || panePid.empty()) {
    if (!panePid.empty()) KillSession(std::stoi(panePid));
    ADD_FAILURE() << "the screen never showed \"" << options.closeTerminalWhenShown << "\" while " << options.program
                  << " ran, so its terminal did not go; the screen shows:\n"
                  << ScreenForMessage(run.rows);
    return run;
  }
  const std::optional<int> exitStatus = WaitForStatusFile(statusFile, deadline);
  if (!exitStatus) {
    KillSession(std::stoi(panePid));
    ADD_FAILURE() << options.program << " did not end within " << options.timeoutSeconds
                  << " s after its terminal went";
    return run;
  }
  run.exitStatus = *exitStatus;
  return run;
}

}  // namespace

TerminalRun RunOnTerminal(const RunOptions& options) {
  if (!options.closeTerminalWhenShown.empty()) return RunOnClosingTerminal(options);
  TerminalRun run;
  TemporaryDirectory scratch;
  const std::string syncFile = scratch / "cursor";
  TmuxServer server(scratch / "tmux.socket", TmuxConfigIn(scratch));
  if (!StartPane(server, options, scratch / "run.sh", PaneScript(options, scratch, syncFile))) return run;
  const std::string panePid = server.Query("#{pane_pid}");
  const PaneSession paneSession(panePid);
  std::string paneState;
  SignalWhenShown signalWhenShown(server, options);
  ActWhenShown actWhenShown(server, options);
  const std::optional<Ending> ending = WaitForDeadPane(server, options.timeoutSeconds, &paneState, [&] {
    signalWhenShown();
    actWhenShown();
  });
  // The terminal's height now: its window may have been resized.
  const std::string paneHeight = server.Query("#{pane_height}");
  const int height = paneHeight.empty() ? options.height : std::stoi(paneHeight);
  run.rows = ScreenRows(server.CapturePane(), height);
  run.styledRows = ScreenRows(server.CaptureStyledPane(), height);
  if (!ending) {
    // Killing the tmux server only hangs the terminal up, which a process
    // may ignore: everything on it is killed first.
    if (!panePid.empty()) KillSession(std::stoi(panePid));
    ADD_FAILURE() << options.program << " did not end within " << options.timeoutSeconds
                  << " s on the terminal (tmux: dead, status, signal \"" << paneState << "\"); the screen shows:\n"
                  << ScreenForMessage(run.rows);
    return run;
  }
  std::istringstream cursor(server.Query("#{cursor_y} #{cursor_x}"));
  cursor >> run.cursorLine >> run.cursorColumn;
  ++run.cursorLine;
  ++run.cursorColumn;
  run.stdoutBytes = ReadFile(scratch / "stdout");
  run.stderrBytes = ReadFile(scratch / "stderr");

  // tty_wrapper's cursor query proves the terminal took in all output.
  std::istringstream answer(ReadFile(syncFile));
  int answeredLine = 0;
  int answeredColumn = 0;
  if (!(answer >> answeredLine >> answeredColumn)) {
    ADD_FAILURE() << "the terminal never answered tty_wrapper's cursor query, so the screen may miss output;"
                  << " stderr: " << run.stderrBytes;
    return run;
  }
  if (answeredLine != run.cursorLine || answeredColumn != run.cursorColumn) {
    ADD_FAILURE() << "the cursor moved after the program ended: the terminal answered " << answeredLine << ","
                  << answeredColumn << ", tmux shows " << run.cursorLine << "," << run.cursorColumn;
    return run;
  }
  if (options.signal != 0 && !signalWhenShown.sent()) {
    ADD_FAILURE() << "the screen never showed \"" << options.signalWhenShown << "\" while " << options.program
                  << " ran, so it got no signal; the screen shows:\n"
                  << ScreenForMessage(run.rows);
    return run;
  }
  if (options.act && !actWhenShown.acted()) {
    ADD_FAILURE() << "the screen never showed \"" << options.actWhenShown << "\" while " << options.program
                  << " ran, so nothing was done to it; the screen shows:\n"
                  << ScreenForMessage(run.rows);
    return run;
  }
  run.exitStatus = ending->exitStatus;
  run.terminatingSignal = ending->terminatingSignal;
  return run;
}

ProcessRun RunWithoutTerminal(const RunOptions& options) {
  ProcessRun run;
  const Spawned spawned =
      Spawn(ProgramCommand(options), ChildEnvironment(options.environment), options.workingDirectory,
            options.timeoutSeconds,
            {options.closedDescriptors, options.standardErrorReaderGone, options.standardErrorReadLate,
             options.standardOutputReaderGone, options.blockedSignals},
            {options.onStderr, options.whileRunning});
  run.stdoutBytes = spawned.stdoutBytes;
  run.stderrBytes = spawned.stderrBytes;
  if (!spawned.finished) {
    ADD_FAILURE() << options.program << " did not end within " << options.timeoutSeconds
                  << " s without a terminal; stderr so far: " << run.stderrBytes;
    return run;
  }
  run.exitStatus = spawned.exitStatus;
  run.terminatingSignal = spawned.terminatingSignal;
  return run;
}

}  // namespace zelvane::testing
