#include <cstddef>
#include <span>

#include "driver/converter.h"
#include "platform/command_tail.h"
#include "platform/linux_platform.h"
#include "platform/linux_process_environment.h"

int main(int argc, char** argv) {
  zelvane::platform::PrepareProcessEnvironment();
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  zelvane::platform::LinuxPlatform platform(zelvane::platform::CommandTailOf(arguments.subspan(argc > 0 ? 1 : 0)));
  return zelvane::driver::RunConverter(platform);
}
