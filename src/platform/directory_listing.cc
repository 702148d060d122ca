#include "platform/directory_listing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>

namespace zelvane::platform {

int ListDirectory(const std::string& directory, std::vector<std::string>* names) {
  names->clear();
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return errno;
  int failure = 0;
  while (true) {
    // readdir tells the end from a refusal only through errno.
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      failure = errno;
      break;
    }
    names->emplace_back(entry->d_name);
  }
  closedir(stream);
  if (failure != 0) {
    names->clear();
    return failure;
  }
  // std::string compares as unsigned bytes: the order of the names on disk.
  std::ranges::sort(*names);
  return 0;
}

}  // namespace zelvane::platform
