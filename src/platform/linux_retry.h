// A call interrupted by a signal has done nothing yet: ask again. Every
// call of the platform that can be interrupted goes through here (a close
// excepted: an interrupted close has released its descriptor all the same).
#pragma once

#include <cerrno>
#include <type_traits>

namespace zelvane::platform {

// A call refuses with -1, or with a null pointer where it gives one; errno
// then tells why. `call` sets errno itself where success and refusal can
// only be told apart by it (readdir).
template <typename Call>
auto RetryOnInterrupt(Call call) {
  const auto refused = [](const auto& result) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(result)>>) {
      return result == nullptr;
    } else {
      return result == -1;
    }
  };
  auto result = call();
  while (refused(result) && errno == EINTR) result = call();
  return result;
}

}  // namespace zelvane::platform
