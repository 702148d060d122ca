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
#include "failure/open_files.h"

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

void Run(platform::Platform& platform, Console& console, failure::OpenFiles& openFiles) {
  const std::string fileBaseName = FileBaseNameFrom(platform.CommandTail());
  console.ConsoleClear();
  PrintLines(console, kBanner);
  if (fileBaseName.empty() || !FileBaseExists(platform, fileBaseName)) {
    PrintLines(console, kUsage);
  } else {
    RunConversion(platform, console, openFiles, fileBaseName);
  }
  openFiles.CloseAll(platform, failure::FailureLocation::kEndOfRunClose);
}

constexpr failure::Failure kOutOfMemoryFailure = {failure::kOutOfMemory, failure::FailureLocation::kMemory};

// The screen where there is a terminal, else the line log. A screen takes
// memory in the terminal's size, which may not be there: then `console`
// stays the line log, which needs none of its own, and shows the failure.
class RunConsole {
 public:
  explicit RunConsole(platform::Platform& platform) : lineLog_(platform) {}

  void OpenScreen(platform::Platform& platform) {
    display_ = platform.OpenDisplay();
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

  LineLogConsole lineLog_;
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<Console> screen_;  // destroyed before the display it draws on
  Console* console_ = &lineLog_;
};

int EndWithFailure(platform::Platform& platform, RunConsole& runConsole, failure::OpenFiles& openFiles,
                   const failure::Failure& failure) {
  runConsole.ShowFailure(failure);
  openFiles.CloseAllQuietly(platform);
  return failure.number;
}

int RunReportingFailures(platform::Platform& platform, RunConsole& runConsole, failure::OpenFiles& openFiles) {
  try {
    runConsole.OpenScreen(platform);
    Run(platform, runConsole.console(), openFiles);
    return kExitSuccess;
  } catch (const failure::Failure& failure) {
    return EndWithFailure(platform, runConsole, openFiles, failure);
  } catch (const std::bad_alloc&) {
    return EndWithFailure(platform, runConsole, openFiles, kOutOfMemoryFailure);
  }
}

}  // namespace

int RunConverter(platform::Platform& platform) {
  failure::OpenFiles openFiles;
  RunConsole runConsole(platform);
  const int exitStatus = RunReportingFailures(platform, runConsole, openFiles);
  try {
    runConsole.console().ConsoleFinish();
  } catch (const std::bad_alloc&) {
    // Only the last line end or the terminal's colours are lost.
  }
  return exitStatus;
}

}  // namespace zelvane::driver
