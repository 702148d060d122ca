/*
 * Runs one conversion from the choice of console to the exit status. RunConverter picks a screen
 * or a line log, and Run shows the banner, then either the usage text or the conversion. Steps
 * report trouble by throwing, and RunReportingFailures turns that into a message and a status. The
 * open files are owned outside the try block, so they can still be closed after a throw.
 */
#include "driver/converter.h"

#include <array>
#include <memory>
#include <new>
#include <string>

#include "driver/conversion.h"
#include "driver/file_base_exists.h"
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

// The version macro has to be a string literal, because it is joined to the text before it at
// compile time.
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
  // An empty name is tested first, so no existence test is made for it. Both cases show the usage
  // text and return normally, which gives status 0 like a finished conversion.
  if (fileBaseName.empty() || !FileBaseExists(platform, fileBaseName)) {
    PrintLines(console, kUsage);
  } else {
    RunConversion(platform, console, openFiles, fileBaseName);
  }
  openFiles.CloseAll(platform, failure::FailureLocation::kEndOfRunClose);
}

int EndWithFailure(platform::Platform& platform, Console& console, failure::OpenFiles& openFiles,
                   const failure::Failure& failure) {
  failure::ShowFailure(console, failure);
  openFiles.CloseAllQuietly(platform);
  return failure.number;
}

// Handles these two exception types only; one of another type would pass on to the caller.
int RunReportingFailures(platform::Platform& platform, Console& console, failure::OpenFiles& openFiles) {
  try {
    Run(platform, console, openFiles);
    return kExitSuccess;
  } catch (const failure::Failure& failure) {
    return EndWithFailure(platform, console, openFiles, failure);
  } catch (const std::bad_alloc&) {
    return EndWithFailure(platform, console, openFiles,
                          {failure::kOutOfMemory, failure::FailureLocation::kMemory});
  }
}

}  // namespace

int RunConverter(platform::Platform& platform) {
  // Declared before the console built on it, so that it is destroyed after it. A null display
  // selects the line log.
  const std::unique_ptr<platform::Display> display = platform.OpenDisplay();
  std::unique_ptr<Console> console;
  if (display) {
    console = std::make_unique<ScreenConsole>(*display);
  } else {
    console = std::make_unique<LineLogConsole>(platform);
  }
  failure::OpenFiles openFiles;
  const int exitStatus = RunReportingFailures(platform, *console, openFiles);
  // Comes after success and handled failure alike, so a failure message is already written when
  // the console finishes.
  console->ConsoleFinish();
  return exitStatus;
}

}  // namespace zelvane::driver
