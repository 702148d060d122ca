#include "platform/linux_standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zelvane::platform {

void WriteStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zelvane::platform
