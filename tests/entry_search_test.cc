// The existence test on real directories of the Linux file system: which
// patterns find an entry, of which kinds, and the refusals of directories
// that are missing or closed.
#include "names/entry_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include "failure/refusal.h"
#include "names/dos_names.h"
#include "platform/linux_file_system.h"
#include "support/linux_file_system_scratch.h"

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// "found", "nothing", or the failure the refusal gives.
std::string Ask(std::string_view pattern) {
  bool found = true;
  LinuxFileSystem fileSystem;
  const Status status = names::AnyEntryMatches(fileSystem, pattern, &found);
  if (!status.ok()) return "failure " + std::to_string(failure::FailureForRefusal(status));
  return found ? "found" : "nothing";
}

class DirectorySearchTest : public testing::LinuxFileSystemScratch {
 protected:
  void SetUp() override {
    LinuxFileSystemScratch::SetUp();
    MakeDirectory("find");
    MakeFile("find/FB.DAT", "");
    MakeFile("find/fb.bak", "");
    MakeFile("find/readme", "");
    MakeFile("find/.hidden", "");
    MakeFile("find/a.b.c", "");
    MakeFile("find/locked", "", fs::perms::owner_read);
    MakeDirectory("find/Sub");
    MakeFile("find/Sub/inner.txt", "");
    MakeDirectory("find/.git");
    MakeFifo("find/pipe");
    MakeLink("find/link", "Sub");
    MakeLink("find/dangling", "nowhere");
    MakeDirectory("empty");
    MakeDirectory("onlydir");
    MakeDirectory("onlydir/d");
  }

  std::string In(std::string_view pattern) const { return Path("find/" + std::string(pattern)); }
};

// Every kind of entry counts: dot files and directories, links (a dangling
// one too), FIFOs, read-only files; "." and ".." match no pattern, but
// named alone they are the directory itself.
TEST_F(DirectorySearchTest, FindsAnEntryOfEveryKindButTheDirectoryItself) {
  struct Case {
    std::string pattern;
    std::string answer;
  };
  const Case cases[] = {
      {In("*.*"), "found"},         {In(".hidden"), "found"},     {In(".GIT"), "found"},
      {In("FB.*"), "found"},        {In("fb.dat"), "found"},      {In("?B.BA?"), "found"},
      {In("README.*"), "found"},    {In("*.?"), "found"},         {In("SUB"), "found"},
      {In("LINK"), "found"},        {In("dangling"), "found"},    {In("pipe"), "found"},
      {In("locked"), "found"},      {In("ZZZ*"), "nothing"},      {In(""), "nothing"},
      {Path("empty/*.*"), "nothing"}, {Path("empty/."), "found"},   {Path("empty/.."), "found"},
      {Path("empty/.*"), "nothing"}, {Path("onlydir/*.*"), "found"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.pattern), c.answer) << c.pattern;
}

TEST_F(DirectorySearchTest, DirectoryPartIsFoundWhateverItsCase) {
  for (const std::string& pattern : {Path("FIND/FB.*"), Path("Find/sub/*.*"), Path("FIND/LINK/INNER.TXT"),
                                     Path("FIND/./SUB/../SUB/I*")}) {
    EXPECT_EQ(Ask(pattern), "found") << pattern;
  }
}

TEST_F(DirectorySearchTest, MissingOrWildDirectoryPartIsPathNotFound) {
  // Linux names may hold wildcards; a directory part may not, even then.
  MakeDirectory("W?");
  MakeFile("W?/inner", "");
  const std::string cases[] = {
      Path("W?/*"),        Path("W?/inner"), Path("nodir/*.*"), Path("nodir/deeper/*"), In("S*/inner.txt"),
      In("Su?/inner.txt"), In("readme/*.*"), In("dangling/*"),  In("pipe/*"),           std::string("fi\0nd", 5),
  };
  for (const std::string& pattern : cases) EXPECT_EQ(Ask(pattern), "failure 76") << pattern;
}

// A name longer than the system takes leads nowhere, as the last part as
// well as a directory part: no entry has that name, so it is no "nothing
// found". A pattern that long is matched against the listing, which holds
// only names the system took.
TEST_F(DirectorySearchTest, ANameTooLongIsPathNotFoundWhereverItStands) {
  const std::string tooLong(256, 'L');
  struct Case {
    std::string pattern;
    std::string answer;
  };
  const Case cases[] = {
      {In(tooLong), "failure 76 File name too long"},
      {In(tooLong + "/FB.DAT"), "failure 76 File name too long"},
      {In(tooLong + "*"), "nothing"},
  };
  for (const Case& c : cases) {
    bool found = false;
    LinuxFileSystem fileSystem;
    const Status status = names::AnyEntryMatches(fileSystem, c.pattern, &found);
    const std::string answer = status.ok() ? (found ? "found" : "nothing")
                                           : "failure " + std::to_string(failure::FailureForRefusal(status)) + " " +
                                                 std::strerror(status.errnoValue());
    EXPECT_EQ(answer, c.answer) << c.pattern.substr(c.pattern.size() - 10);
  }
}

TEST_F(DirectorySearchTest, PatternWithoutDirectoryPartSearchesTheCurrentDirectory) {
  const std::string directory = Path("find");
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    if (chdir(directory.c_str()) != 0) return "chdir failed";
    return Ask("FB.*") + " " + Ask("NONE.*");
  });
  EXPECT_EQ(report, "found nothing");
}

TEST_F(DirectorySearchTest, LoneLeadingSeparatorIsTheRoot) {
  // The scratch directory's first component, spelled in capitals.
  const std::string top = std::next(root_.begin())->string();
  // Appended: `"/" + text` trips a false -Wrestrict of GCC 12 in optimised builds.
  std::string pattern = "/";
  pattern += names::DosUpperCase(top);
  EXPECT_EQ(Ask(pattern), "found");
}

TEST_F(DirectorySearchTest, DirectoryTheUserMayNotReadIsAccessDenied) {
  using fs::perms;
  struct Case {
    std::string_view directory;
    perms mode;
    std::string expected;
  };
  const Case cases[] = {
      {"closed", perms::none, "failure 75"},
      {"searchonly", perms::owner_write | perms::owner_exec | perms::others_write | perms::others_exec, "failure 75"},
      {"readonly", perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec, "found"},
  };
  std::string expected;
  for (const Case& c : cases) {
    MakeDirectory(c.directory);
    MakeFile(std::string(c.directory) + "/inner", "", perms::owner_read | perms::others_read);
    fs::permissions(Path(c.directory), c.mode);
    expected += std::string(c.directory) + ": " + c.expected + "\n";
  }
  const std::string report = RunUnprivileged([&]() -> std::string {
    std::string out;
    for (const Case& c : cases) out += std::string(c.directory) + ": " + Ask(Path(c.directory) + "/IN*") + "\n";
    return out;
  });
  if (Skipped(report)) GTEST_SKIP() << report;
  EXPECT_EQ(report, expected);
}

}  // namespace
}  // namespace zelvane::platform
