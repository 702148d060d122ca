// A tmpfs of its own at a path, unmounted when the object goes. Mounting
// takes root (or a mount namespace); where it is refused, mounted() is
// false and whyNot() tells why, for the test's skip message.
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace zelvane::testing {

class TmpfsMount {
 public:
  TmpfsMount(const std::string& path, const std::string& options) : path_(path) {
    std::filesystem::create_directory(path_);
    if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      whyNot_ = std::strerror(errno);
    }
  }
  ~TmpfsMount() {
    if (mounted_ && umount(path_.c_str()) != 0) umount2(path_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& whyNot() const { return whyNot_; }
  unsigned long FreeBlocks() const {
    struct statvfs status {};
    return statvfs(path_.c_str(), &status) == 0 ? status.f_bfree : ~0UL;
  }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace zelvane::testing
