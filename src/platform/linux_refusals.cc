/*
 * Sets the missing-directory flag for ENOENT alone; EACCES, for one, leaves it false.
 */
#include "platform/linux_refusals.h"

#include <cerrno>

namespace zelvane::platform {

Status RefusalForDirectory(int errnoValue, std::string_view path) {
  return Status::Refused(errnoValue, Operation::kSearch, path, errnoValue == ENOENT);
}

}  // namespace zelvane::platform
