#include "driver/converter.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  zelvane::platform::LinuxPlatform platform(argc, argv);
  return zelvane::driver::RunConverter(platform);
}
