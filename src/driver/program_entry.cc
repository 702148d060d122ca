#include "driver/program_entry.h"

#include "driver/run_converter.h"
#include "platform/command_tail.h"
#include "platform/linux_console_device.h"
#include "platform/linux_file_system.h"
#include "platform/linux_process_environment.h"

namespace zelvane::driver {

int RunOnThisSystem(int argc, const char* const* argv) {
  platform::PrepareProcessEnvironment();
  platform::LinuxFileSystem fileSystem;
  platform::LinuxConsoleDevice consoleDevice;
  return RunConverter(fileSystem, consoleDevice, platform::CommandTailOf(argc, argv));
}

}  // namespace zelvane::driver
