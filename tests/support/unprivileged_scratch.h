// Where a test runs the program as the unprivileged user 65534: tests run
// as root, and root may read and write anything, so every permission case
// drops to that user (through setpriv).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/conversion_runs.h"
#include "support/program_texts.h"
#include "support/requirements.h"
#include "support/sanitized.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"

namespace zelvane::testing {

inline constexpr uid_t kUnprivileged = 65534;
inline constexpr uid_t kRoot = 0;

inline constexpr auto kPrivate = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
// Anyone may list and enter it; only its owner may write in it.
inline constexpr auto kOpenDirectory =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
    std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

// Where a coverage build's copy of the program, run by that user, writes
// its counts: it may not write into the files of root's runs, and gcov's
// complaint would stand in the standard error the test reads. Those counts
// are left out of the report.
inline constexpr const char* kUnprivilegedCounts = "counts";

// The program, the way the user 65534 runs it.
inline RunOptions AsUnprivileged(RunOptions options, const std::string& programCopy) {
  options.commandPrefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  if (kCoverageBuild) {
    const std::filesystem::path counts = std::filesystem::path(programCopy).parent_path() / kUnprivilegedCounts;
    options.environment.push_back("GCOV_PREFIX=" + counts.string());
  }
  options.program = programCopy;
  return options;
}

// A scratch directory that the unprivileged user may enter, with a copy of
// the program it may run wherever the build lies.
class UnprivilegedScratch {
 public:
  UnprivilegedScratch() {
    namespace fs = std::filesystem;
    fs::permissions(root_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::copy_file(ZELVANE_BINARY, program());
    fs::permissions(program(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    if (kCoverageBuild) {
      fs::create_directory(root_ / kUnprivilegedCounts);
      fs::permissions(root_ / kUnprivilegedCounts, fs::perms::all);
    }
  }
  std::string program() const { return root_ / "zelvane"; }
  // A directory of the given owner and mode inside the scratch directory.
  std::string MakeDirectory(const std::string& name, uid_t owner, std::filesystem::perms mode) const {
    const std::string path = root_ / name;
    std::filesystem::create_directory(path);
    Own(path, owner, mode);
    return path;
  }
  static void Own(const std::string& path, uid_t owner, std::filesystem::perms mode) {
    EXPECT_EQ(lchown(path.c_str(), owner, owner), 0) << path << ": " << std::strerror(errno);
    std::filesystem::permissions(path, mode);
  }
  // The directory the runs convert in: "board", of the given owner and mode.
  std::string Board(uid_t owner, std::filesystem::perms mode) const { return MakeDirectory("board", owner, mode); }
  // `fileBase` placed in `directory` as FB.DAT (PlaceFileBase), of the
  // given owner and mode; its path.
  static std::string PlaceFileBase(const std::string& directory, std::string_view fileBase, uid_t owner,
                                   std::filesystem::perms mode) {
    const std::string path = directory + "/" + testing::PlaceFileBase(directory, fileBase);
    Own(path, owner, mode);
    return path;
  }
  // The converter in `directory` with `args`, run by the unprivileged user.
  RunOptions Run(const std::string& directory, std::vector<std::string> args) const {
    return AsUnprivileged(In(directory, std::move(args)), program());
  }

 private:
  TemporaryDirectory root_;
};

// A test that runs the program as the unprivileged user, and so needs
// root to become it and setpriv to do so: it skips, saying why, without
// them. The scratch is its own.
template <class Base = ::testing::Test>
class UnprivilegedRunTest : public Base {
 protected:
  void SetUp() override {
    ZELVANE_SKIP_UNLESS_ROOT("to run the program as another user");
    ZELVANE_SKIP_WITHOUT_TOOL("setpriv");
  }

  UnprivilegedScratch scratch_;
};

}  // namespace zelvane::testing
