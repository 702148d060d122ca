// tty_wrapper SYNC_FILE PROGRAM [ARGUMENT...]
//
// Runs the program on the terminal it was started on and ends as it ended:
// with its exit status, or by the signal that ended it (so that whoever
// waits for the wrapper can tell the two apart). Before it ends it asks
// the terminal where the cursor is (ESC [ 6 n) and waits, bounded, for the
// answer: a terminal answers in order, so once the answer is in, the
// terminal has taken in all of the program's output. tmux may close a pane's input as soon as the
// process ends, before reading the last output, and this keeps it reading.
// The answer, "line column", goes to SYNC_FILE, so whoever runs this knows
// that the screen is complete; no answer, no file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

constexpr char kCursorQuery[] = "\x1b[6n";
constexpr auto kAnswerTimeout = std::chrono::seconds(10);
constexpr int kCannotRun = zelvane::testing::kCannotRun;
constexpr int kUsage = 2;

// The program's wait status; -1 where it could not be waited for.
int RunProgram(char** argv) {
  std::vector<std::string> command;
  for (char** argument = argv; *argument != nullptr; ++argument) command.emplace_back(*argument);
  namespace child = zelvane::testing;
  return child::WaitForChild(child::StartProgram(command));
}

// Ends the wrapper the way the program ended. A signal is raised at the
// wrapper itself with its default action, without a core: the program's
// own core, if it left one, is the only one.
[[noreturn]] void EndAs(int waitStatus) {
  if (waitStatus >= 0 && WIFSIGNALED(waitStatus)) {
    const int signalNumber = WTERMSIG(waitStatus);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
  }
  std::fflush(nullptr);
  _exit(waitStatus >= 0 && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : kCannotRun);
}

bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads up to the answer's final 'R'; false when none comes in time.
bool ReadAnswer(int tty, std::string* answer) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kAnswerTimeout;
  while (answer->empty() || answer->back() != 'R') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd input = {tty, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    char c = 0;
    const ssize_t got = read(tty, &c, 1);
    if (got == 0) return false;
    if (got > 0) *answer += c;
  }
  return true;
}

// The answer is ESC [ line ; column R; whatever came before it is not ours.
bool ParseAnswer(const std::string& answer, int* line, int* column) {
  const std::size_t start = answer.rfind('\x1b');
  return start != std::string::npos && std::sscanf(answer.c_str() + start, "\x1b[%d;%dR", line, column) == 2;
}

// Asks the terminal for the cursor position, with echo and line editing off
// so that the answer is neither shown nor held back; the terminal's modes
// are restored afterwards.
bool QueryCursor(int* line, int* column) {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  termios saved{};
  bool answered = false;
  if (tcgetattr(tty, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    std::string answer;
    answered = tcsetattr(tty, TCSANOW, &raw) == 0 && WriteAll(tty, kCursorQuery, sizeof kCursorQuery - 1) &&
               ReadAnswer(tty, &answer) && ParseAnswer(answer, line, column);
    tcsetattr(tty, TCSANOW, &saved);
  }
  close(tty);
  return answered;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tty_wrapper SYNC_FILE PROGRAM [ARGUMENT...]\n");
    return kUsage;
  }
  const int waitStatus = RunProgram(argv + 2);
  int line = 0;
  int column = 0;
  if (!QueryCursor(&line, &column)) {
    std::fprintf(stderr, "tty_wrapper: the terminal did not answer the cursor position query\n");
    EndAs(waitStatus);
  }
  std::FILE* sync = std::fopen(argv[1], "w");
  if (sync != nullptr) {
    std::fprintf(sync, "%d %d\n", line, column);
    std::fclose(sync);
  }
  EndAs(waitStatus);
}
