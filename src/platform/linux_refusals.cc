#include "platform/linux_refusals.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"

namespace zelvane::platform {

bool IsLiveDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_nlink > 0;
}

Status RefusalForEntry(int errnoValue, Operation operation, std::string_view path) {
  const bool directoryMissing = errnoValue == ENOENT && !IsLiveDirectory(DirectoryPartOf(path));
  return Status::Refused(errnoValue, operation, path, directoryMissing);
}

Status RefusalForDirectory(int errnoValue, std::string_view path) {
  return Status::Refused(errnoValue, Operation::kSearch, path, errnoValue == ENOENT);
}

}  // namespace zelvane::platform
