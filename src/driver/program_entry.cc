#include "driver/program_entry.h"

#include "driver/run_converter.h"
#include "platform/command_tail.h"
#include "platform/linux_platform.h"
#include "platform/linux_process_environment.h"

namespace zelvane::driver {

int RunOnThisSystem(int argc, const char* const* argv) {
  platform::PrepareProcessEnvironment();
  platform::LinuxPlatform platform(platform::CommandTailOf(argc, argv));
  return RunConverter(platform);
}

}  // namespace zelvane::driver
