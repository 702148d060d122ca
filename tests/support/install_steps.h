// make install and make uninstall as the end-to-end tests run them, and a
// tree of an ordinary user's to run them in: every prefix a test installs
// into lies in a scratch tree, never in the machine's own directories.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"
#include "support/unprivileged_scratch.h"

namespace zelvane::testing {

// make install or make uninstall (`action`) with the make variables
// `variables` (BUILD=..., PREFIX=..., DESTDIR=...), through `prefix` (to
// run it as another user).
inline ProcessRun InstallStep(const std::string& action, const std::vector<std::string>& variables,
                              const std::vector<std::string>& prefix = {}) {
  RunOptions step;
  step.program = "make";
  step.args = {"--no-print-directory", "-C", ZELVANE_SOURCE_DIR, action};
  step.args.insert(step.args.end(), variables.begin(), variables.end());
  step.commandPrefix = prefix;
  return RunWithoutTerminal(step);
}

// Every entry under `root`, directories and links included (never
// followed), by its path from there.
inline std::set<std::string> EntriesUnder(const std::filesystem::path& root) {
  std::set<std::string> entries;
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(root)) {
    entries.insert(std::filesystem::relative(entry.path(), root).string());
  }
  return entries;
}

// A directory of an ordinary user's, where make install and make uninstall
// run as that user: the unprivileged user's, in a scratch place it can
// reach, when the tests run as root; else the test's own user's.
class UserTree {
 public:
  UserTree() {
    if (geteuid() == kRoot) {
      path_ = scratch_.MakeDirectory("tree", kUnprivileged, std::filesystem::perms::owner_all);
      asUser_ = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    } else {
      path_ = own_.path();
    }
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // make install or uninstall as the user.
  ProcessRun Step(const std::string& action, const std::vector<std::string>& variables) const {
    return InstallStep(action, variables, asUser_);
  }
  // A file or a link the user puts in the tree, with the directories on
  // its way.
  void PutFile(const std::string& name, const std::string& bytes) const {
    MakeParents(name);
    WriteFile(*this / name, bytes);
    GiveToUser(*this / name);
  }
  void PutLink(const std::string& name, const std::string& target) const {
    MakeParents(name);
    std::filesystem::create_symlink(target, *this / name);
    GiveToUser(*this / name);
  }
  void PutDirectory(const std::string& name) const {
    MakeParents(name + "/.");
  }

 private:
  void MakeParents(const std::string& name) const {
    std::filesystem::path made = path_;
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    for (const std::filesystem::path& part : parent) {
      if (part == ".") continue;
      made /= part;
      if (std::filesystem::create_directory(made)) GiveToUser(made);
    }
  }
  void GiveToUser(const std::filesystem::path& path) const {
    if (!asUser_.empty()) {
      EXPECT_EQ(lchown(path.c_str(), kUnprivileged, kUnprivileged), 0) << path;
    }
  }

  UnprivilegedScratch scratch_;
  TemporaryDirectory own_;
  std::string path_;
  std::vector<std::string> asUser_;
};

}  // namespace zelvane::testing
