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

DosStatus RefusalForEntry(int errnoValue, std::string_view path, Transfer transfer) {
  if (errnoValue == ENOENT && !IsLiveDirectory(DirectoryPartOf(path))) {
    return DosStatus::Error(dos_error::kPathNotFound);
  }
  return StatusForErrno(errnoValue, transfer);
}

DosStatus RefusalForDirectory(int errnoValue) {
  if (errnoValue == ENOENT) return DosStatus::Error(dos_error::kPathNotFound);
  return StatusForErrno(errnoValue, Transfer::kRead);
}

}  // namespace zelvane::platform
