#include "driver/run_converter.h"
#include "platform/command_tail.h"
#include "platform/linux_platform.h"
#include "platform/linux_process_environment.h"

int main(int argc, char** argv) {
  zelvane::platform::PrepareProcessEnvironment();
  zelvane::platform::LinuxPlatform platform(zelvane::platform::CommandTailOf(argc, argv));
  return zelvane::driver::RunConverter(platform);
}
