#include "driver/program_entry.h"

#include <optional>
#include <string>

#include "driver/command_line_options.h"
#include "driver/exit_status.h"
#include "driver/run_converter.h"
#include "platform/command_tail.h"
#include "platform/linux_console_device.h"
#include "platform/linux_file_system.h"
#include "platform/linux_process_environment.h"
#include "platform/linux_standard_output.h"

namespace zelvane::driver {

int RunOnThisSystem(int argc, const char* const* argv) {
  platform::PrepareProcessEnvironment();
  std::string commandTail = platform::CommandTailOf(argc, argv);
  if (const std::optional<std::string> answer = OptionAnswer(commandTail)) {
    platform::WriteStandardOutput(*answer);
    return kExitSuccess;
  }
  platform::LinuxFileSystem fileSystem;
  platform::LinuxConsoleDevice consoleDevice;
  return RunConverter(fileSystem, consoleDevice, commandTail);
}

}  // namespace zelvane::driver
