// make install and make uninstall as the end-to-end tests run them, and a
// tree of an ordinary user's to run them in: every prefix a test installs
// into lies in a scratch tree, never in the machine's own directories.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/run_builder.h"
#include "support/sample_conversion.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"
#include "support/unprivileged_scratch.h"

namespace zelvane::testing {

inline const std::vector<std::string> kAsUnprivileged = {"setpriv", "--reuid=65534", "--regid=65534",
                                                        "--clear-groups"};

// make install or make uninstall (`action`) with the make variables
// `variables` (BUILD=..., PREFIX=..., DESTDIR=...), through `prefix` (to
// run it as another user), with the Makefile of `source`.
inline ProcessRun InstallStep(const std::string& action, const std::vector<std::string>& variables,
                              const std::vector<std::string>& prefix = {},
                              const std::string& source = ZELVANE_SOURCE_DIR) {
  std::vector<std::string> args = {"--no-print-directory", "-C", source, action};
  args.insert(args.end(), variables.begin(), variables.end());
  RunOptions step = RunOf("make").With(std::move(args));
  step.commandPrefix = prefix;
  return RunWithoutTerminal(step);
}

// Makes everything under `root` readable by anyone, and its directories
// and programs enterable and runnable.
inline void OpenToEveryone(const std::filesystem::path& root) {
  constexpr std::filesystem::perms kReadable = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
                                  std::filesystem::perms::others_read;
  const auto open = [&](const std::filesystem::path& path) {
    const std::filesystem::file_status status = std::filesystem::symlink_status(path);
    const bool enterable = std::filesystem::is_directory(status) || (status.permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
    std::filesystem::permissions(path, enterable ? kOpenDirectory : kReadable);
  };
  open(root);
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_symlink()) open(entry.path());
  }
}

// `text` with every `from` in it made `to`.
inline std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The files under `build` that an install script names, quoted, by their
// path from there (names built from CMake variables left out).
inline std::set<std::string> BuildFilesNamedIn(const std::string& script, const std::string& build) {
  std::set<std::string> files;
  const std::string opening = "\"" + build + "/";
  for (std::size_t at = script.find(opening); at != std::string::npos; at = script.find(opening, at + 1)) {
    const std::size_t from = at + opening.size();
    const std::string file = script.substr(from, script.find('"', from) - from);
    if (file.find('$') == std::string::npos && !file.ends_with("cmake_install.cmake")) files.insert(file);
  }
  return files;
}

// The source and the build's install step as copies an unprivileged user
// can reach, whoever may enter the real ones (a clone in root's home lies
// in a directory only root may enter): the source without its builds, and
// of the build every cmake_install.cmake, pointing at the copies, with the
// files of the build they install.
class ReachableInstallStep {
 public:
  ReachableInstallStep() {
    const std::filesystem::path source = ZELVANE_SOURCE_DIR;
    const std::filesystem::path build = BuildDirectory();
    std::filesystem::create_directory(source_);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(source)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("build") || name == ".git" || entry.path() == build) continue;
      std::filesystem::copy(entry.path(), source_ / name, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    }
    for (auto it = std::filesystem::recursive_directory_iterator(build); it != std::filesystem::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path().filename() == "CMakeFiles") it.disable_recursion_pending();
      if (it->path().filename() != "cmake_install.cmake") continue;
      const std::string script = ReadFile(it->path());
      for (const std::string& file : BuildFilesNamedIn(script, build)) {
        if (!std::filesystem::exists(build / file) || std::filesystem::exists(build_ / file)) continue;
        std::filesystem::create_directories((build_ / file).parent_path());
        std::filesystem::copy(build / file, build_ / file);
      }
      const std::filesystem::path copy = build_ / std::filesystem::relative(it->path(), build);
      std::filesystem::create_directories(copy.parent_path());
      WriteFile(copy, ReplacedAll(ReplacedAll(script, build.string(), build_.string()), source.string(), source_.string()));
    }
    // The links the build keeps for the install (CMake's own list of
    // installed files goes to /dev/null through one).
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(build)) {
      if (entry.is_symlink()) {
        std::filesystem::copy_symlink(entry.path(), build_ / entry.path().filename());
      }
    }
    OpenToEveryone(scratch_.path());
  }
  std::string source() const { return source_; }
  std::string build() const { return build_; }

 private:
  TemporaryDirectory scratch_;
  std::filesystem::path source_ = std::filesystem::path(scratch_.path()) / "source";
  std::filesystem::path build_ = std::filesystem::path(scratch_.path()) / "build";
};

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
// reach, with the source and the build's install step as copies it can
// reach (ReachableInstallStep), when the tests run as root; else the test's
// own user's.
class UserTree {
 public:
  UserTree() {
    if (geteuid() == kRoot) {
      path_ = scratch_.MakeDirectory("tree", kUnprivileged, std::filesystem::perms::owner_all);
      asUser_ = kAsUnprivileged;
      reachable_ = std::make_unique<ReachableInstallStep>();
    } else {
      path_ = own_.path();
    }
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // make install or uninstall as the user; run as another user, from the
  // copies it can reach, BUILD=<the build> meaning the copy's.
  ProcessRun Step(const std::string& action, std::vector<std::string> variables) const {
    if (!reachable_) return InstallStep(action, variables, asUser_);
    for (std::string& variable : variables) {
      if (variable == "BUILD=" + BuildDirectory()) variable = "BUILD=" + reachable_->build();
    }
    return InstallStep(action, variables, asUser_, reachable_->source());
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
  std::unique_ptr<ReachableInstallStep> reachable_;
};

}  // namespace zelvane::testing
