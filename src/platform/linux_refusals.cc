#include "platform/linux_refusals.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/linux_retry.h"
#include "platform/paths.h"

namespace zelvane::platform {

bool IsLiveDirectory(const std::string& path) {
  struct stat status {};
  return RetryOnInterrupt([&] { return stat(path.c_str(), &status); }) == 0 && S_ISDIR(status.st_mode) && status.st_nlink > 0;
}

Status RefusalForEntry(int errnoValue, Operation operation, std::string_view path) {
  if (errnoValue == ENOENT) {
    const std::string directory = DirectoryPartOf(path);
    // The directory is what is missing: the refusal names it.
    if (!IsLiveDirectory(directory)) return Status::Refused(errnoValue, operation, directory, true);
  }
  return Status::Refused(errnoValue, operation, path);
}

Status RefusalForDirectory(int errnoValue, std::string_view path) {
  return Status::Refused(errnoValue, Operation::kSearch, path, errnoValue == ENOENT);
}

}  // namespace zelvane::platform
