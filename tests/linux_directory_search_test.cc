// The directory search (FindFirst, FindNext) of LinuxPlatform on real
// directories: which entries a pattern and an attribute mask admit, in what
// order, how each is described, and the refusals of directories that are
// missing or closed.
#include "platform/linux_directory_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "failure/refusal.h"
#include "platform/dos_names.h"
#include "platform/linux_platform.h"
#include "support/linux_platform_scratch.h"

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace attribute;

struct SearchResult {
  std::vector<std::string> names;
  std::vector<DirEntry> entries;
  std::uint16_t endCode = 0;  // what ended the search
};

// Runs a search to its end, copying the entry each time because the next call reuses it. If
// FindFirst already fails, both lists stay empty and endCode holds its error.
SearchResult Search(Platform& platform, const std::string& pattern, std::uint8_t mask) {
  SearchResult result;
  DirEntry entry;
  DosStatus status = platform.FindFirst(pattern, mask, &entry);
  while (status.ok()) {
    result.names.push_back(entry.name);
    result.entries.push_back(entry);
    status = platform.FindNext(&entry);
  }
  result.endCode = status.errorCode;
  return result;
}

constexpr std::uint8_t kEveryKind = kReadOnly | kHidden | kSystem | kDirectory;

class DirectorySearchTest : public testing::LinuxPlatformScratch {
 protected:
  // Each entry stands for one rule: names in mixed case, leading dots, several dots, no dot, a
  // file without write permission, a FIFO, a link to a directory and a link to nothing. A new
  // entry here also changes the expected lists of the tests that search for everything.
  void SetUp() override {
    LinuxPlatformScratch::SetUp();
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
  }

  std::string In(std::string_view pattern) const { return Path("find/" + std::string(pattern)); }
};

TEST_F(DirectorySearchTest, ReturnsTheMatchesInByteOrderAsTheMaskAdmitsThem) {
  using Names = std::vector<std::string>;
  // Byte order puts the dot before capitals and capitals before small letters, so "Sub" comes
  // ahead of "a.b.c".
  const Names everything = {".",        "..",     ".git", ".hidden", "FB.DAT", "Sub",   "a.b.c",
                            "dangling", "fb.bak", "link", "locked",  "pipe",   "readme"};
  const Names plainFiles = {"FB.DAT", "a.b.c", "dangling", "fb.bak", "locked", "pipe", "readme"};
  struct Case {
    std::string_view pattern;
    std::uint8_t mask;
    Names names;
  };
  // A star also spans dots, so "a.b.c" fits both "*.?" and "*.B*", and "README.*" fits a name
  // without a dot. The mask adds kinds to the plain files: kHidden alone brings in ".hidden" but
  // not ".git", which is a directory as well and needs both bits. A read-only file such as
  // "locked" is found even with mask 0.
  const Case cases[] = {
      {"*.*", kEveryKind, everything},
      {"*", kEveryKind, everything},
      {"*.*", 0, plainFiles},
      {"*.*", kReadOnly | kSystem, plainFiles},
      {"*.*", kHidden, {".hidden", "FB.DAT", "a.b.c", "dangling", "fb.bak", "locked", "pipe", "readme"}},
      {"*.*", kDirectory, {"FB.DAT", "Sub", "a.b.c", "dangling", "fb.bak", "link", "locked", "pipe", "readme"}},
      {".*", kEveryKind, {".", "..", ".git", ".hidden"}},
      {"FB.*", 0, {"FB.DAT", "fb.bak"}},
      {"fb.dat", 0, {"FB.DAT"}},
      {"?B.BA?", 0, {"fb.bak"}},
      {"README.*", 0, {"readme"}},
      {"*.?", 0, {"a.b.c"}},
      {"*.B*", 0, {"a.b.c", "fb.bak"}},
      {"S*", kDirectory, {"Sub"}},
      {"L*", 0, {"locked"}},
      {"L*", kDirectory, {"link", "locked"}},
      {"P???", 0, {"pipe"}},
  };
  for (const Case& c : cases) {
    const SearchResult result = Search(platform_, In(c.pattern), c.mask);
    // The mask is widened to int because a stream would print a uint8_t as a character.
    EXPECT_EQ(result.names, c.names) << c.pattern << " mask " << int{c.mask};
    EXPECT_EQ(result.endCode, dos_error::kNoMoreFiles) << c.pattern;
  }
}

TEST_F(DirectorySearchTest, DescribesEachEntryByItsAttributes) {
  const SearchResult result = Search(platform_, In("*.*"), kEveryKind);
  // A link is described by what it leads to, so "link" is a directory, while "dangling", which
  // leads nowhere, counts as a plain file. A leading dot makes an entry hidden, "." and ".."
  // included.
  const std::map<std::string, std::uint8_t> expected = {
      {".", kDirectory | kHidden},
      {"..", kDirectory | kHidden},
      {".git", kDirectory | kHidden},
      {".hidden", kHidden},
      {"FB.DAT", 0},
      {"Sub", kDirectory},
      {"a.b.c", 0},
      {"dangling", 0},
      {"fb.bak", 0},
      {"link", kDirectory},
      {"locked", kReadOnly},
      {"pipe", 0},
      {"readme", 0},
  };
  // The map drops the order, which the test of the matches already checks.
  std::map<std::string, std::uint8_t> seen;
  for (const DirEntry& found : result.entries) seen[found.name] = found.attributes;
  EXPECT_EQ(seen, expected);
}

TEST_F(DirectorySearchTest, NothingMatchingIsNoMoreFilesAndSoIsSearchingOnAfterTheEnd) {
  DirEntry entry;
  // A marker that shows whether a call without a result writes to the entry.
  entry.name = "untouched";
  EXPECT_EQ(platform_.FindFirst(In("ZZZ*"), kEveryKind, &entry).errorCode, dos_error::kNoMoreFiles);
  // "Sub" fits the pattern, but mask 0 does not admit directories, and that is reported just like
  // no match at all.
  EXPECT_EQ(platform_.FindFirst(In("S*"), 0, &entry).errorCode, dos_error::kNoMoreFiles);
  EXPECT_EQ(platform_.FindFirst(In(""), kEveryKind, &entry).errorCode, dos_error::kNoMoreFiles);
  EXPECT_EQ(platform_.FindNext(&entry).errorCode, dos_error::kNoMoreFiles);
  EXPECT_EQ(entry.name, "untouched");

  ASSERT_TRUE(platform_.FindFirst(In("readme"), 0, &entry).ok());
  EXPECT_EQ(entry.name, "readme");
  EXPECT_EQ(platform_.FindNext(&entry).errorCode, dos_error::kNoMoreFiles);
  // Asked twice, because the end of a search has to hold for later calls too.
  EXPECT_EQ(platform_.FindNext(&entry).errorCode, dos_error::kNoMoreFiles);
}

TEST_F(DirectorySearchTest, DirectoryPartIsFoundWhateverItsCase) {
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  // The cases also lead through a link and through "." and ".." in the directory part, each with
  // letters in the wrong case.
  const Case cases[] = {
      {Path("FIND/FB.*"), {"FB.DAT", "fb.bak"}},
      {Path("Find/sub/*.*"), {".", "..", "inner.txt"}},
      {Path("FIND/LINK/INNER.TXT"), {"inner.txt"}},
      {Path("FIND/./SUB/../SUB/I*"), {"inner.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(platform_, c.pattern, kEveryKind).names, c.names) << c.pattern;
}

TEST_F(DirectorySearchTest, MissingOrWildDirectoryPartIsPathNotFound) {
  // Linux names may hold wildcards; a directory part may not, even then.
  MakeDirectory("W?");
  MakeFile("W?/inner", "");
  // "W?" really exists under that name, so its refusal comes from the wildcard and not from a
  // missing directory. Other cases use a file, a FIFO or a dangling link as the directory. The
  // last one passes its length of 5, since the string would otherwise end at the NUL.
  const std::string cases[] = {
      Path("W?/*"),        Path("W?/inner"), Path("nodir/*.*"), Path("nodir/deeper/*"), In("S*/inner.txt"),
      In("Su?/inner.txt"), In("readme/*.*"), In("dangling/*"),  In("pipe/*"),           std::string("fi\0nd", 5),
  };
  for (const std::string& pattern : cases) {
    DirEntry entry;
    const DosStatus status = platform_.FindFirst(pattern, kEveryKind, &entry);
    EXPECT_EQ(status.errorCode, dos_error::kPathNotFound) << pattern;
    EXPECT_EQ(int{failure::FailureForRefusal(status, platform_.DosMajorVersion())}, 76) << pattern;
    // A refused FindFirst leaves no search behind that FindNext could go on with.
    EXPECT_EQ(platform_.FindNext(&entry).errorCode, dos_error::kNoMoreFiles) << "after " << pattern;
  }
}

TEST_F(DirectorySearchTest, PatternWithoutDirectoryPartSearchesTheCurrentDirectory) {
  const std::string directory = Path("find");
  // chdir changes the directory of the whole process, so it is done in a child, which hands back
  // its findings as text for the parent to compare.
  const std::string report = RunInChild(As::kThisUser, [&]() -> std::string {
    if (chdir(directory.c_str()) != 0) return "chdir failed";
    LinuxPlatform platform;
    const SearchResult result = Search(platform, "FB.*", kEveryKind);
    std::string out;
    for (const std::string& name : result.names) out += name + " ";
    return out + std::to_string(result.endCode);
  });
  // The 18 is the code for no more files, which ends a search that went well.
  EXPECT_EQ(report, "FB.DAT fb.bak 18");
}

TEST_F(DirectorySearchTest, LoneLeadingSeparatorIsTheRoot) {
  // The scratch directory's first component, spelled in capitals.
  const std::string top = std::next(root_.begin())->string();
  const SearchResult result = Search(platform_, "/" + DosUpperCase(top), kEveryKind);
  // Looks for the name among the results instead of comparing the whole list, as the root may hold
  // another entry that differs only in case.
  EXPECT_NE(std::find(result.names.begin(), result.names.end(), top), result.names.end())
      << "no '" << top << "' in the root";
}

TEST_F(DirectorySearchTest, DirectoryTheUserMayNotReadIsAccessDenied) {
  using fs::perms;
  struct Case {
    std::string_view directory;
    perms mode;
    std::string expected;
  };
  // Listing a directory needs read permission, so write and search permission together still give
  // 5, access denied. With read and search permission the file is found, and the next call ends
  // with 18.
  const Case cases[] = {
      {"closed", perms::none, "5"},
      {"searchonly", perms::owner_write | perms::owner_exec | perms::others_write | perms::others_exec, "5"},
      {"readonly", perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec, "inner 18"},
  };
  std::string expected;
  for (const Case& c : cases) {
    MakeDirectory(c.directory);
    MakeFile(std::string(c.directory) + "/inner", "", perms::owner_read | perms::others_read);
    // Comes after the file is made, because a directory with its permissions taken away would not
    // let its owner add one.
    fs::permissions(Path(c.directory), c.mode);
    expected += std::string(c.directory) + ": " + c.expected + "\n";
  }
  // Root is not held back by permission bits, so the search has to run as an ordinary user.
  const std::string report = RunUnprivileged([&]() -> std::string {
    LinuxPlatform platform;
    std::string out;
    for (const Case& c : cases) {
      DirEntry entry;
      const DosStatus status = platform.FindFirst(Path(c.directory) + "/IN*", kEveryKind, &entry);
      out += std::string(c.directory) + ": ";
      out += status.ok() ? entry.name + " " + Describe(platform.FindNext(&entry)) : Describe(status);
      out += "\n";
    }
    return out;
  });
  if (Skipped(report)) GTEST_SKIP() << report;
  EXPECT_EQ(report, expected);
}

}  // namespace
}  // namespace zelvane::platform
