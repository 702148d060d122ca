#include "driver/run_converter.h"

#include <memory>
#include <new>
#include <string>

#include "console/line_log_console.h"
#include "console/print.h"
#include "console/screen_console.h"
#include "driver/conversion_passes.h"
#include "driver/diagnostic_line.h"
#include "driver/exit_status.h"
#include "driver/failure_message.h"
#include "driver/file_base_exists.h"
#include "driver/file_base_name.h"
#include "driver/program_texts.h"
#include "failure/failure.h"

namespace zelvane::driver {
namespace {

// How the run ended: its exit status, and the diagnostic line that goes to
// standard error once the console is finished (empty: none).
struct RunEnd {
  int exitStatus = kExitSuccess;
  std::string diagnostic;
};

RunEnd Run(platform::FileSystem& fileSystem, console::Console& console, std::string_view commandTail) {
  const std::string fileBaseName = FileBaseNameFrom(commandTail);
  const std::string_view typedName = TypedFileBaseName(commandTail);
  console.ConsoleClear();
  console::PrintLines(console, kBanner);
  RunEnd end;
  if (fileBaseName.empty()) {
    console::PrintLines(console, kUsage);
    end.exitStatus = kExitUsage;
  } else if (!FileBaseExists(fileSystem, typedName)) {
    console::PrintLines(console, kUsage);
    // The name as it was typed: the arguments joined, nothing folded.
    end = {kExitUsage, DiagnosticLine(commandTail, kNoSuchFile)};
  } else {
    RunConversion(fileSystem, console, {fileBaseName, typedName});
  }
  return end;
}

// The screen where there is a terminal, else the line log. A screen takes
// memory in the terminal's size, which may not be there: then the console
// stays the line log, which needs none of its own, and shows the failure.
// A terminal that goes away during the run (closed under nohup) leaves the
// rest of the run to the line log, so that its lines and its failure
// message are kept; the line in progress then goes to the log whole.
class RunConsole final : public console::Console {
 public:
  explicit RunConsole(console::ConsoleDevice& device) : device_(device), lineLog_(device) {}

  void OpenScreen() {
    display_ = device_.OpenDisplay();
    if (display_) {
      screen_ = std::make_unique<console::ScreenConsole>(*display_);
      console_ = screen_.get();
    }
  }

  void ConsoleClear() override {
    line_.clear();
    console_->ConsoleClear();
    LeaveTheScreenIfGone();
  }

  void ConsoleWrite(std::string_view text) override {
    if (console_ == screen_.get()) line_ += text;
    console_->ConsoleWrite(text);
    LeaveTheScreenIfGone();
  }

  void ConsoleEndLine() override {
    console_->ConsoleEndLine();
    if (LeaveTheScreenIfGone()) lineLog_.ConsoleEndLine();
    line_.clear();
  }

  void ConsoleFinish() override { console_->ConsoleFinish(); }

  // Where the screen has no memory left to show the message, the line log
  // shows it; where even that fails, the exit status alone tells.
  void ShowFailure(const failure::Failure& failure) {
    if (TryShowFailure(*this, failure) || console_ == &lineLog_) return;
    console_ = &lineLog_;
    TryShowFailure(lineLog_, failure);
  }

 private:
  static bool TryShowFailure(console::Console& console, const failure::Failure& failure) {
    try {
      driver::ShowFailure(console, failure);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // True when the screen has just gone and the line log taken over.
  bool LeaveTheScreenIfGone() {
    if (console_ != screen_.get() || !display_->Gone()) return false;
    console_ = &lineLog_;
    lineLog_.ConsoleWrite(line_);
    return true;
  }

  console::ConsoleDevice& device_;
  console::LineLogConsole lineLog_;
  std::unique_ptr<console::Display> display_;
  std::unique_ptr<console::Console> screen_;  // destroyed before the display it draws on
  console::Console* console_ = &lineLog_;
  std::string line_;  // the texts of the line in progress on the screen
};

// Where no memory is left to build the line, only the line is lost.
std::string DiagnosticOrNothing(const failure::Failure& failure) {
  try {
    return DiagnosticLineOf(failure).value_or(std::string());
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// By the time a failure is caught, the steps that held files open have
// been left, and the files closed themselves quietly, the newest first.
RunEnd EndWithFailure(RunConsole& runConsole, const failure::Failure& failure) {
  runConsole.ShowFailure(failure);
  return {failure.number, DiagnosticOrNothing(failure)};
}

RunEnd RunReportingFailures(platform::FileSystem& fileSystem, RunConsole& runConsole, std::string_view commandTail) {
  try {
    runConsole.OpenScreen();
    return Run(fileSystem, runConsole, commandTail);
  } catch (const failure::Failure& failure) {
    return EndWithFailure(runConsole, failure);
  } catch (const std::bad_alloc&) {
    return EndWithFailure(runConsole, failure::OutOfMemoryFailure());
  }
}

}  // namespace

int RunConverter(platform::FileSystem& fileSystem, console::ConsoleDevice& consoleDevice,
                 std::string_view commandTail) {
  RunConsole runConsole(consoleDevice);
  const RunEnd end = RunReportingFailures(fileSystem, runConsole, commandTail);
  try {
    runConsole.ConsoleFinish();
  } catch (const std::bad_alloc&) {
    // Only the last line end or the terminal's colours are lost.
  }
  // Below the console's last line: after the line log's last line, or on
  // a terminal where the screen left the cursor, on a line of its own.
  if (!end.diagnostic.empty()) consoleDevice.WriteLineLog(end.diagnostic);
  return end.exitStatus;
}

}  // namespace zelvane::driver
