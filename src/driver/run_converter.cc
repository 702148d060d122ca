#include "driver/run_converter.h"

#include <array>
#include <memory>
#include <new>
#include <string>

#include "driver/conversion_passes.h"
#include "driver/file_base_exists.h"
#include "driver/failure_message.h"
#include "driver/file_base_name.h"
#include "driver/line_log_console.h"
#include "driver/print.h"
#include "driver/screen_console.h"
#include "driver/version.h"
#include "failure/failure.h"

namespace zelvane::driver {
namespace {

constexpr int kExitSuccess = 0;

constexpr std::array<std::string_view, 7> kBanner = {
    "ZELVANE - Directory file converter " ZELVANE_SHOWN_VERSION,
    "Copyright (C) 2026 The ZELVANE Authors",
    "Released under the MIT License",
    "",
    "Converts UltraBBS 2.x directory files to",
    "Quorvex 14.x format.",
    "",
};

constexpr std::array<std::string_view, 9> kUsage = {
    "Program use information:",
    "",
    "ZELVANE infile",
    "",
    "Where infile is the name of your UltraBBS 2.x FileBase file.",
    "Files with the same names as the UltraBBS ID codes will be",
    "created in the same directory containing the file lists",
    "in Quorvex 14.x format.",
    "",
};

void Run(platform::FileSystem& fileSystem, Console& console, std::string_view commandTail) {
  const std::string fileBaseName = FileBaseNameFrom(commandTail);
  console.ConsoleClear();
  PrintLines(console, kBanner);
  if (fileBaseName.empty() || !FileBaseExists(fileSystem, fileBaseName)) {
    PrintLines(console, kUsage);
  } else {
    RunConversion(fileSystem, console, fileBaseName);
  }
}

constexpr failure::Failure kOutOfMemoryFailure = {failure::kOutOfMemory, failure::FailureLocation::kMemory};

// The screen where there is a terminal, else the line log. A screen takes
// memory in the terminal's size, which may not be there: then `console`
// stays the line log, which needs none of its own, and shows the failure.
class RunConsole {
 public:
  explicit RunConsole(platform::ConsoleDevice& device) : device_(device), lineLog_(device) {}

  void OpenScreen() {
    display_ = device_.OpenDisplay();
    if (display_) {
      screen_ = std::make_unique<ScreenConsole>(*display_);
      console_ = screen_.get();
    }
  }

  Console& console() { return *console_; }

  // Where the screen has no memory left to show the message, the line log
  // shows it; where even that fails, the exit status alone tells.
  void ShowFailure(const failure::Failure& failure) {
    if (TryShowFailure(*console_, failure) || console_ == &lineLog_) return;
    console_ = &lineLog_;
    TryShowFailure(lineLog_, failure);
  }

 private:
  static bool TryShowFailure(Console& console, const failure::Failure& failure) {
    try {
      driver::ShowFailure(console, failure);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  platform::ConsoleDevice& device_;
  LineLogConsole lineLog_;
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<Console> screen_;  // destroyed before the display it draws on
  Console* console_ = &lineLog_;
};

// By the time a failure is caught, the steps that held files open have
// been left, and the files closed themselves quietly, the newest first.
int EndWithFailure(RunConsole& runConsole, const failure::Failure& failure) {
  runConsole.ShowFailure(failure);
  return failure.number;
}

int RunReportingFailures(platform::FileSystem& fileSystem, RunConsole& runConsole, std::string_view commandTail) {
  try {
    runConsole.OpenScreen();
    Run(fileSystem, runConsole.console(), commandTail);
    return kExitSuccess;
  } catch (const failure::Failure& failure) {
    return EndWithFailure(runConsole, failure);
  } catch (const std::bad_alloc&) {
    return EndWithFailure(runConsole, kOutOfMemoryFailure);
  }
}

}  // namespace

int RunConverter(platform::FileSystem& fileSystem, platform::ConsoleDevice& consoleDevice,
                 std::string_view commandTail) {
  RunConsole runConsole(consoleDevice);
  const int exitStatus = RunReportingFailures(fileSystem, runConsole, commandTail);
  try {
    runConsole.console().ConsoleFinish();
  } catch (const std::bad_alloc&) {
    // Only the last line end or the terminal's colours are lost.
  }
  return exitStatus;
}

}  // namespace zelvane::driver
