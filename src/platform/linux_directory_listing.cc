#include "platform/linux_directory_listing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "platform/linux_retry.h"

namespace zelvane::platform {
namespace {

struct CloseDirectory {
  void operator()(DIR* stream) const { closedir(stream); }
};
using DirectoryStream = std::unique_ptr<DIR, CloseDirectory>;

// Memory that runs out is the program's failure, wherever it happens; it
// must never pass for a directory that cannot be read or is not there.
Status Refusal(int errnoValue, const std::string& directory) {
  if (errnoValue == ENOMEM) throw std::bad_alloc();
  return Status::Refused(errnoValue, Operation::kSearch, directory);
}

}  // namespace

Status ListDirectory(const std::string& directory, std::vector<std::string>* names) {
  names->clear();
  const DirectoryStream stream(RetryOnInterrupt([&] { return opendir(directory.c_str()); }));
  if (!stream) return Refusal(errno, directory);
  while (true) {
    // readdir tells the end from a refusal only through errno.
    const dirent* entry = RetryOnInterrupt([&] {
      errno = 0;
      return readdir(stream.get());
    });
    if (entry == nullptr) break;
    names->emplace_back(entry->d_name);
  }
  if (const int failure = errno; failure != 0) {
    names->clear();
    return Refusal(failure, directory);
  }
  // std::string compares as unsigned bytes: the order of the names on disk.
  std::ranges::sort(*names);
  return Status();
}

}  // namespace zelvane::platform
