// A fixture for tests of the Linux file system on real entries: a scratch
// directory of its own, ways to lay out files, links and FIFOs in it, and
// child processes for whatever changes the process (the current directory,
// the user, a file size limit) or might hang. A child reports back in a
// text, which the test compares.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/linux_file_system.h"
#include "platform/status.h"
#include "support/temporary_directory.h"

namespace zelvane::testing {

class LinuxFileSystemScratch : public ::testing::Test {
 protected:
  enum class As { kThisUser, kUnprivileged };

  void SetUp() override;
  void TearDown() override;

  // Runs `body` in a child as this user, or as an unprivileged one when
  // this is root (root passes every permission check; only another user
  // shows a refusal). Gives back what the body said, or what went wrong
  // with the child.
  static std::string RunInChild(As as, const std::function<std::string()>& body);
  // Runs `body` as an unprivileged user that can reach the scratch directory.
  std::string RunUnprivileged(const std::function<std::string()>& body) const;
  // Whether a child's report says that the test cannot run here.
  static bool Skipped(const std::string& report);
  // "ok", or the failure number the refusal gives.
  static std::string Describe(const platform::Status& status);

  std::string Path(std::string_view relative) const;
  void MakeFile(std::string_view relative, std::string_view contents,
                std::filesystem::perms mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  void MakeDirectory(std::string_view relative);
  void MakeLink(std::string_view relative, std::string_view target);
  void MakeFifo(std::string_view relative);
  std::string Contents(std::string_view relative) const;

  TemporaryDirectory scratch_;
  const std::filesystem::path root_{scratch_.path()};
  platform::LinuxFileSystem fileSystem_;
};

}  // namespace zelvane::testing
