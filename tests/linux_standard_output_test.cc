// The whole-write loop of standard output and error, on pipes of the
// test's own.
#include "platform/linux_standard_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/child_process.h"
#include "support/run_watchdog.h"

namespace zelvane::platform {
namespace {

constexpr int kBoundMs = 10000;
int handledFd = -1;

extern "C" void NoteHandled(int) {
  const int saved = errno;
  [[maybe_unused]] const ssize_t ignored = write(handledFd, "h", 1);
  errno = saved;
}

// Everything the pipe holds until its writers are gone.
std::string Drain(int readEnd) {
  std::string drained;
  char buffer[4096];
  for (ssize_t got; (got = read(readEnd, buffer, sizeof buffer)) > 0;) drained.append(buffer, static_cast<std::size_t>(got));
  return drained;
}

// Standard error left non-blocking by a parent and full: the write waits
// for room. A signal with a handler (the terminal's, say) ends that wait
// early; the write goes on waiting, and every byte arrives.
TEST(LinuxStandardOutput, ASignalWhileWaitingOnAFullNonBlockingPipeLosesNoByte) {
  const std::string text = "-> Building I2.\n";
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  int handled[2];
  ASSERT_EQ(pipe2(handled, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK), 0);
  std::string filler;
  for (const std::string page(4096, 'x');;) {
    const ssize_t written = write(pipeEnds[1], page.data(), page.size());
    if (written <= 0) break;
    filler.append(page, 0, static_cast<std::size_t>(written));
  }
  ASSERT_EQ(errno, EAGAIN);

  const pid_t child = zelvane::testing::StartFunction([&] {
    handledFd = handled[1];
    struct sigaction action {};
    action.sa_handler = NoteHandled;
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    return WriteWhole(pipeEnds[1], text) == 0 ? 0 : 1;
  });
  ASSERT_GT(child, 0);
  close(pipeEnds[1]);
  close(handled[1]);
  bool waiting = false;
  for (int waited = 0; !(waiting = testing::IsWaiting(child)) && waited < kBoundMs; waited += 5) poll(nullptr, 0, 5);
  EXPECT_TRUE(waiting) << "the write never waited";
  kill(child, SIGUSR1);
  pollfd noted{handled[0], POLLIN, 0};
  EXPECT_EQ(poll(&noted, 1, kBoundMs), 1) << "the signal was never handled";

  EXPECT_EQ(Drain(pipeEnds[0]), filler + text);
  const int status = zelvane::testing::WaitForChild(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write was refused: status " << status;
  close(pipeEnds[0]);
  close(handled[0]);
}

}  // namespace
}  // namespace zelvane::platform
