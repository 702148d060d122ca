#include "driver/run_converter.h"

#include <memory>
#include <new>
#include <string>

#include "console/print.h"
#include "console/screen_or_line_log.h"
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

RunEnd ShowUsageOrConvert(platform::FileSystem& fileSystem, console::Console& console, std::string_view commandTail) {
  const std::string_view typedName = TypedFileBaseName(commandTail);
  const std::string fileBaseName = FoldedFileBaseName(typedName);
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
RunEnd EndWithFailure(console::ScreenOrLineLog& console, const failure::Failure& failure) {
  console.ShowWithFallback([&failure](console::Console& shownOn) { ShowFailure(shownOn, failure); });
  return {failure.number, DiagnosticOrNothing(failure)};
}

RunEnd ConvertCatchingFailures(platform::FileSystem& fileSystem, console::ScreenOrLineLog& console,
                               std::string_view commandTail) {
  try {
    console.OpenScreen();
    return ShowUsageOrConvert(fileSystem, console, commandTail);
  } catch (const failure::Failure& failure) {
    return EndWithFailure(console, failure);
  } catch (const std::bad_alloc&) {
    return EndWithFailure(console, failure::OutOfMemoryFailure());
  }
}

}  // namespace

int ConvertAndReport(platform::FileSystem& fileSystem, console::ConsoleDevice& consoleDevice,
                     std::string_view commandTail) {
  console::ScreenOrLineLog console(consoleDevice);
  const RunEnd end = ConvertCatchingFailures(fileSystem, console, commandTail);
  try {
    console.ConsoleFinish();
  } catch (const std::bad_alloc&) {
    // Only the last line end or the terminal's colours are lost.
  }
  // Below the console's last line: after the line log's last line, or on
  // a terminal where the screen left the cursor, on a line of its own.
  if (!end.diagnostic.empty()) consoleDevice.WriteLineLog(end.diagnostic);
  return end.exitStatus;
}

}  // namespace zelvane::driver
