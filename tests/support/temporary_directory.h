// A scratch directory for one test, removed with everything in it when the
// object goes, or when the test process ends while it is still there.
#pragma once

#include <string>

namespace zelvane::testing {

// A directory of its own under $TMPDIR (or /tmp). Created 0700: a run that
// drops privileges needs its permissions opened. Removal first gives the
// owner back what a test took away below it (a directory made unreadable,
// say), so that nothing is left behind.
// Removes the directory and everything below it, first giving its owner
// back what a test took away below it.
void RemoveDirectoryTree(const std::string& path);

class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }
  // `path()` + "/" + name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace zelvane::testing
