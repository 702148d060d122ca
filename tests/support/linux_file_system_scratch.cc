/*
 * Runs test bodies against a real scratch directory and moves whatever may hang or change the
 * process into a child. SetUp arms an alarm and opens the directory to other users; TearDown
 * disarms the alarm. RunUnprivileged wraps RunInChild, whose child arms an alarm of its own, gives
 * up root if asked, runs the body and writes its text to a descriptor. The caller gets that text,
 * a skip notice that Skipped knows by its prefix, or a sentence on how the child failed.
 */
#include "support/linux_file_system_scratch.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "failure/refusal.h"
#include "support/child_process.h"
#include "support/requirements.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kHangGuardSeconds = 30;  // a child still busy then has hung
constexpr uid_t kUnprivilegedUser = 65534;
constexpr std::string_view kSkipMark = "skip: ";

void WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    // A write may take only part of the text, so the loop drops what was stored and goes on with
    // the rest.
    const ssize_t written = write(descriptor, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Without root the permission checks apply to this user already.
std::string DropPrivileges() {
  if (!RunningAsRoot()) return "";
  // The groups go first: once setresuid has given up root, the process may no longer change them.
  // Setting the real, effective and saved ids together leaves no way back to root.
  if (setgroups(0, nullptr) != 0 || setresgid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0 ||
      setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0) {
    return std::string(kSkipMark) + "cannot drop root privileges: " + std::strerror(errno);
  }
  return "";
}

// An open that waits (for the other end of a FIFO, for a device) would stall
// the whole run: end the test process with a message instead.
void ReportHang(int) {
  constexpr std::string_view kMessage = "a platform call blocked: the test hung\n";
  // A signal handler may call only async-signal-safe functions, hence write and _exit rather than
  // streams and exit.
  if (write(STDERR_FILENO, kMessage.data(), kMessage.size()) < 0) _exit(2);
  _exit(1);
}

}  // namespace

void LinuxFileSystemScratch::SetUp() {
  signal(SIGALRM, ReportHang);
  alarm(kHangGuardSeconds);
  // Another user must be able to reach the entries the tests protect.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

void LinuxFileSystemScratch::TearDown() {
  alarm(0);
  signal(SIGALRM, SIG_DFL);
}

std::string LinuxFileSystemScratch::RunInChild(As as, const std::function<std::string()>& body) {
  const Reported reported = RunReporting([&](int report) {
    // A forked child inherits the handler but not the pending alarm. With the default action a
    // hang kills the child by SIGALRM, which the wait status shows; ReportHang would end it with
    // an ordinary exit.
    signal(SIGALRM, SIG_DFL);
    alarm(kHangGuardSeconds);
    std::string text = as == As::kUnprivileged ? DropPrivileges() : "";
    // Text already present is a skip notice from DropPrivileges, and the body is then not run as
    // root.
    if (text.empty()) text = body();
    WriteAll(report, text);
    return 0;
  });
  if (reported.waitStatus < 0) return "the child could not be started";
  if (WIFSIGNALED(reported.waitStatus)) {
    return "child killed by signal " + std::to_string(WTERMSIG(reported.waitStatus)) +
           (WTERMSIG(reported.waitStatus) == SIGALRM ? " (it hung)" : "");
  }
  return reported.report;
}

std::string LinuxFileSystemScratch::RunUnprivileged(const std::function<std::string()>& body) const {
  const std::string root = root_.string();
  return RunInChild(As::kUnprivileged, [&]() -> std::string {
    // This runs after the privileges are dropped, and access checks the real user id, which has
    // changed too. A closed directory above the root thus skips the test.
    if (access(root.c_str(), X_OK) != 0) {
      return std::string(kSkipMark) + "an unprivileged user cannot reach " + root;
    }
    return body();
  });
}

bool LinuxFileSystemScratch::Skipped(const std::string& report) { return report.starts_with(kSkipMark); }

std::string LinuxFileSystemScratch::Describe(const platform::Status& status) {
  if (status.ok()) return "ok";
  return std::to_string(failure::FailureForRefusal(status));
}

std::string LinuxFileSystemScratch::Path(std::string_view relative) const {
  return root_.string() + "/" + std::string(relative);
}

void LinuxFileSystemScratch::MakeFile(std::string_view relative, std::string_view contents, fs::perms mode) {
  WriteFile(Path(relative), contents);
  // The mode comes last, since a mode without owner write could make the writing itself fail; a
  // chmod is also not narrowed by the umask.
  fs::permissions(Path(relative), mode);
}

void LinuxFileSystemScratch::MakeDirectory(std::string_view relative) { fs::create_directory(Path(relative)); }

void LinuxFileSystemScratch::MakeLink(std::string_view relative, std::string_view target) {
  fs::create_symlink(target, Path(relative));
}

void LinuxFileSystemScratch::MakeFifo(std::string_view relative) {
  ASSERT_EQ(mkfifo(Path(relative).c_str(), 0600), 0);
}

std::string LinuxFileSystemScratch::Contents(std::string_view relative) const { return ReadFile(Path(relative)); }

}  // namespace zelvane::testing
