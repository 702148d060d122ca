/*
 * Creates scratch directories and registers each with the run watchdog, which calls the same
 * removal as the destructor if the test process dies first.
 */
#include "support/temporary_directory.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "support/run_watchdog.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;

void MakeRemovable(const fs::path& path) {
  std::error_code ignored;
  // The status is the link's own, so a symbolic link to a directory is not followed and its target
  // keeps its mode.
  if (!fs::is_directory(fs::symlink_status(path, ignored))) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Listing needs the read and search bits just added, so each directory is opened up before its
  // entries.
  for (const fs::directory_entry& entry : fs::directory_iterator(path, ignored)) MakeRemovable(entry.path());
}

}  // namespace

void RemoveDirectoryTree(const std::string& path) {
  MakeRemovable(path);
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

TemporaryDirectory::TemporaryDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zelvane-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
  }
  path_ = pattern;
  WatchDirectory(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
  RemoveDirectoryTree(path_);
  // Forgotten only after removal, so a process killed midway still leaves the rest to the
  // watchdog.
  ForgetDirectory(path_);
}

}  // namespace zelvane::testing
