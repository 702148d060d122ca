#include "driver/converter.h"
#include "platform/linux_platform.h"
#include "platform/process_environment.h"

int main(int argc, char** argv) {
  zelvane::platform::PrepareProcessEnvironment();
  zelvane::platform::LinuxPlatform platform(argc, argv);
  return zelvane::driver::RunConverter(platform);
}
