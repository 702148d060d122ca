#include "driver/program_entry.h"

#include <cstring>
#include <optional>
#include <string>

#include "console/linux_console_device.h"
#include "driver/command_line_options.h"
#include "driver/diagnostic_line.h"
#include "driver/exit_status.h"
#include "driver/out_of_memory.h"
#include "driver/run_converter.h"
#include "failure/failure_number.h"
#include "failure/refusal.h"
#include "platform/linux_file_system.h"
#include "platform/linux_process_environment.h"
#include "platform/linux_standard_output.h"

namespace zelvane::driver {
namespace {

// Where not even a placeholder for a closed standard descriptor can be
// opened, no file may be: the first one would take its place.
constexpr int kExitWithoutStandardDescriptors = failure::kTooManyOpenFiles;

// The answer to an option goes to standard output; one that cannot be
// written there (standard output was closed at start, a full device) ends
// as a refused write does, with its failure number. A reader that went
// away wants no more: the answer ends quietly, by the broken pipe's
// signal, as a command-line tool does at the head of a pipeline; unless
// the signal was ignored when the program started, which asks for the
// refused write instead, as every other tool then reports it.
int Answer(const std::string& answer, const platform::PreparedEnvironment& environment) {
  const platform::Status written = environment.standardOutputWasClosed ? platform::StandardOutputClosedAtStart()
                                                                       : platform::WriteStandardOutput(answer);
  if (written.ok()) return kExitSuccess;
  if (platform::ReaderWentAway(written) && !environment.brokenPipeIgnoredAtStart) platform::EndByBrokenPipe();
  platform::WriteStandardError(DiagnosticLine(written.name(), std::strerror(written.errnoValue())));
  return failure::FailureForRefusal(written);
}

}  // namespace

int StartOnLinux(int argc, const char* const* argv) {
  const platform::PreparedEnvironment environment = platform::PrepareProcessEnvironment();
  if (!environment.ready) return kExitWithoutStandardDescriptors;
  EndWithFailure7WhereNothingCanBeThrown();
  CommandLine commandLine = ReadCommandLine(argc, argv);
  if (commandLine.answer) return Answer(*commandLine.answer, environment);
  platform::LinuxFileSystem fileSystem;
  console::LinuxConsoleDevice consoleDevice;
  return ConvertAndReport(fileSystem, consoleDevice, commandLine.commandTail);
}

}  // namespace zelvane::driver
