// A call interrupted by a signal has done nothing yet: ask again.
#pragma once

#include <cerrno>

namespace zelvane::platform {

template <typename Call>
auto RetryOnInterrupt(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

}  // namespace zelvane::platform
