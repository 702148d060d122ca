#include "console/linux_terminal_display.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/linux_terminal_signals.h"
#include "console/terminal_frame.h"
#include "console/terminal_painter.h"
#include "platform/linux_standard_output.h"

namespace zelvane::console {
namespace {

// The controlling terminal, whatever standard output was redirected to.
constexpr const char* kControllingTerminal = "/dev/tty";

// The terminal type, and its values for terminals that take no control
// sequence at all; an unset TERM says as much.
constexpr const char* kTermVariable = "TERM";
constexpr std::array<std::string_view, 2> kTermsWithoutControl = {"", "dumb"};

// Set to anything but the empty text, NO_COLOR asks for no colour.
constexpr const char* kNoColourVariable = "NO_COLOR";

bool TakesControlSequences() {
  const char* term = std::getenv(kTermVariable);
  return term != nullptr && std::ranges::find(kTermsWithoutControl, std::string_view(term)) == kTermsWithoutControl.end();
}

FrameColours ColoursWanted() {
  const char* noColour = std::getenv(kNoColourVariable);
  return noColour != nullptr && *noColour != '\0' ? FrameColours::kTerminal : FrameColours::kDisplay;
}

ScreenSize TerminalSize(int fd) {
  ScreenSize size;  // the usual text mode when the terminal cannot tell
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0) return size;
  if (window.ws_col != 0) size.width = window.ws_col;
  if (window.ws_row != 0) size.height = window.ws_row;
  return size;
}

// What a write answers when the terminal is no longer there (closed,
// hung up): nothing will ever reach it again.
constexpr std::array<int, 2> kTerminalGoneErrors = {EIO, ENXIO};

enum class Written { kAll, kFailed, kTerminalGone };

// Hands every byte to the terminal.
Written WriteAll(int fd, std::string_view bytes) {
  const int refused = platform::WriteWhole(fd, bytes);
  if (refused == 0) return Written::kAll;
  return std::ranges::find(kTerminalGoneErrors, refused) != kTerminalGoneErrors.end() ? Written::kTerminalGone
                                                                                       : Written::kFailed;
}

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int fd, ScreenSize size, FrameColours colours)
      : fd_(fd), size_(size), terminal_(size), painter_(colours) {
    WatchTerminal(fd_);
  }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  ~TerminalDisplay() override {
    if (!released_) Release();
    StopWatchingTerminal();
    close(fd_);
  }

  ScreenSize Size() const override { return size_; }

  void Show(const ScreenGrid& grid) override {
    released_ = false;
    if (gone_) return;
    FollowTerminal();
    painter_.Paint(grid, terminal_, bellPending_, [this](std::string_view frame) { return Send(frame); });
    bellPending_ = false;
  }

  void Bell() override { bellPending_ = true; }

  void Release() override {
    released_ = true;
    GiveBackTerminal();
    if (gone_) return;
    if (WriteAll(fd_, BuildReleaseFrame(bellPending_)) == Written::kTerminalGone) gone_ = true;
    painter_.ColoursGivenBack();
    bellPending_ = false;
  }

  bool Gone() const override { return gone_; }

 private:
  // After a stop the shell has written on the terminal; after a resize its
  // lines are elsewhere or gone: either way nothing shown can be trusted.
  void FollowTerminal() {
    const TerminalEvents events = TakeTerminalEvents();
    if (events.resized) terminal_ = TerminalSize(fd_);
    if (events.continued || events.resized) painter_.Forget();
  }

  bool Send(std::string_view frame) {
    const Written written = WriteAll(fd_, frame);
    if (written == Written::kTerminalGone) gone_ = true;
    return written == Written::kAll;
  }

  int fd_;
  ScreenSize size_;      // the screen's, fixed at the start
  ScreenSize terminal_;  // the terminal's window now
  TerminalPainter painter_;
  bool bellPending_ = false;
  bool released_ = false;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<Display> OpenTerminalDisplay() {
  // Cursor addressing and colours would show as garbage there: the line log.
  if (!TakesControlSequences()) return nullptr;
  const int fd = open(kControllingTerminal, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;  // no controlling terminal: cron, CI, nohup
  return std::make_unique<TerminalDisplay>(fd, TerminalSize(fd), ColoursWanted());
}

}  // namespace zelvane::console
