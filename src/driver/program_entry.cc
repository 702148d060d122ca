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
#include "platform/command_tail.h"
#include "platform/linux_file_system.h"
#include "platform/linux_process_environment.h"
#include "platform/linux_standard_output.h"

namespace zelvane::driver {
namespace {

// Where not even a placeholder for a closed standard descriptor can be
// opened, no file may be: the first one would take its place.
constexpr int kExitWithoutStandardDescriptors = failure::kTooManyOpenFiles;

// The answer to an option goes to standard output; one that cannot be
// written there ends as a refused write does, with its failure number.
int Answer(const std::string& answer) {
  const platform::Status written = platform::WriteStandardOutput(answer);
  if (written.ok()) return kExitSuccess;
  platform::WriteStandardError(DiagnosticLine(written.name(), std::strerror(written.errnoValue())));
  return failure::FailureForRefusal(written);
}

}  // namespace

int StartOnLinux(int argc, const char* const* argv) {
  if (!platform::PrepareProcessEnvironment()) return kExitWithoutStandardDescriptors;
  EndWithFailure7WhereNothingCanBeThrown();
  std::string commandTail = platform::CommandTailOf(argc, argv);
  if (const std::optional<std::string> answer = OptionAnswer(commandTail)) return Answer(*answer);
  platform::LinuxFileSystem fileSystem;
  console::LinuxConsoleDevice consoleDevice;
  return ConvertAndReport(fileSystem, consoleDevice, commandTail);
}

}  // namespace zelvane::driver
