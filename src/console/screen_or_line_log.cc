/*
 * Sends each call to the console in use, screen or line log, and checks after clears, writes, line
 * ends and flushes whether the display has gone; line_ keeps the text to replay then.
 */
#include "console/screen_or_line_log.h"

#include "console/screen_console.h"

namespace zelvane::console {

ScreenOrLineLog::ScreenOrLineLog(ConsoleDevice& device) : device_(device), lineLog_(device) {}

void ScreenOrLineLog::OpenScreen() {
  display_ = device_.OpenDisplay();
  if (display_) {
    screen_ = std::make_unique<ScreenConsole>(*display_);
    console_ = screen_.get();
  }
}

void ScreenOrLineLog::ConsoleClear() {
  line_.clear();
  console_->ConsoleClear();
  LeaveTheScreenIfGone();
}

void ScreenOrLineLog::ConsoleWrite(std::string_view text) {
  if (console_ == screen_.get()) line_ += text;
  console_->ConsoleWrite(text);
  LeaveTheScreenIfGone();
}

void ScreenOrLineLog::ConsoleEndLine() {
  console_->ConsoleEndLine();
  // The line end went only to the lost screen, and the log has just received line_, so it is ended
  // here before line_ is emptied.
  if (LeaveTheScreenIfGone()) lineLog_.ConsoleEndLine();
  line_.clear();
}

void ScreenOrLineLog::ConsoleFlush() {
  console_->ConsoleFlush();
  LeaveTheScreenIfGone();
}

void ScreenOrLineLog::ConsoleFinish() { console_->ConsoleFinish(); }

bool ScreenOrLineLog::LeaveTheScreenIfGone() {
  if (console_ != screen_.get() || !display_->Gone()) return false;
  console_ = &lineLog_;
  lineLog_.ConsoleWrite(line_);
  return true;
}

}  // namespace zelvane::console
