#include "names/name_lookup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>
#include <string>
#include <string_view>

#include "platform/linux_file_system.h"
#include "support/child_process.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"
#include "support/sanitized.h"
#include "support/temporary_directory.h"
#include "support/test_files.h"

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// The spelling the lookup finds on the Linux file system.
std::string ResolveFoldedName(std::string_view name) {
  LinuxFileSystem fileSystem;
  return names::FindSpelling(fileSystem, name);
}

// A directory tree of real entries whose names differ in letter case:
//   Data/FB.dat  Data/Notes.TXT  Data/Sub/deep.bin
//   twins/FB.DAT  twins/Fb.Dat  twins/fb.dat
//   pair/Fb.Dat  pair/fb.dat  (no spelling in capitals)
//   Twin/a  twin/b          (two directories that fold alike)
//   \x84pfel                (a umlaut, which folds to \x8E)
class NameResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* directory : {"Data", "Data/Sub", "twins", "pair", "Twin", "twin"}) fs::create_directory(root_ / directory);
    for (const char* file : {"Data/FB.dat", "Data/Notes.TXT", "Data/Sub/deep.bin", "twins/FB.DAT", "twins/Fb.Dat",
                             "twins/fb.dat", "pair/Fb.Dat", "pair/fb.dat", "Twin/a", "twin/b", "\x84pfel"}) {
      testing::WriteFile((root_ / file).string(), file);
    }
  }
  std::string Absolute(std::string_view relative) const { return root_.string() + "/" + std::string(relative); }

  testing::TemporaryDirectory scratch_;
  const fs::path root_{scratch_.path()};
};

struct Case {
  std::string_view given;
  std::string_view resolved;
};

// Every name is handed over absolute, so the leading "/" and the
// components of the scratch directory itself pass through as well.
TEST_F(NameResolverTest, FindsTheEntryWhateverItsCase) {
  const Case cases[] = {
      {"Data/FB.dat", "Data/FB.dat"},
      {"DATA/FB.DAT", "Data/FB.dat"},
      {"data/fb.dat", "Data/FB.dat"},
      {"dAtA/sUb/DEEP.BIN", "Data/Sub/deep.bin"},
      {"DATA/SUB", "Data/Sub"},
      {"DATA/SUB/", "Data/Sub/"},
      {"DATA//NOTES.txt", "Data//Notes.TXT"},
      {"\x8EPFEL", "\x84pfel"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFoldedName(Absolute(c.given)), Absolute(c.resolved)) << c.given;
}

// The spelling in capitals first, then the one given, then the first in
// byte order.
TEST_F(NameResolverTest, ExactSpellingWinsOtherwiseFirstInByteOrder) {
  const Case cases[] = {
      {"twins/fb.dat", "twins/FB.DAT"},
      {"twins/Fb.Dat", "twins/FB.DAT"},
      {"twins/FB.DAT", "twins/FB.DAT"},
      {"pair/fb.dat", "pair/fb.dat"},
      {"pair/Fb.Dat", "pair/Fb.Dat"},
      {"pair/fB.dAT", "pair/Fb.Dat"},
      {"twins/fB.dAT", "twins/FB.DAT"},
      {"TWINS/fb.DAT", "twins/FB.DAT"},
      // Directories too: "Twin" comes before "twin", and the search for the
      // last part goes on in that one only.
      {"TWIN/A", "Twin/a"},
      {"TWIN/B", "Twin/B"},
      {"twin/B", "twin/b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFoldedName(Absolute(c.given)), Absolute(c.resolved)) << c.given;
}

// The exact spelling is looked at without following links: a link to
// nothing spelled so is the entry meant, however many entries fold alike.
TEST_F(NameResolverTest, AnExactlySpelledDanglingLinkWinsOverAFoldedMatch) {
  fs::create_directory(root_ / "links");
  testing::WriteFile((root_ / "links/FB.dat").string(), "a file, first in byte order");
  fs::create_symlink("nowhere", root_ / "links/fb.dat");
  fs::create_symlink("nowhere", root_ / "links/ONE.DAT");
  testing::WriteFile((root_ / "links/One.dat").string(), "a file, first in byte order");
  EXPECT_EQ(ResolveFoldedName(Absolute("links/fb.dat")), Absolute("links/fb.dat"));
  EXPECT_EQ(ResolveFoldedName(Absolute("links/Fb.Dat")), Absolute("links/FB.dat")) << "first in byte order";
  EXPECT_EQ(ResolveFoldedName(Absolute("links/one.dat")), Absolute("links/ONE.DAT"));
}

TEST_F(NameResolverTest, DotsPassThroughAndTheDirectoriesBehindThemAreFound) {
  const Case cases[] = {
      {"DATA/./SUB/../FB.DAT", "Data/./Sub/../FB.dat"},
      {"./data/../TWINS/.", "./Data/../twins/."},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFoldedName(Absolute(c.given)), Absolute(c.resolved)) << c.given;
  EXPECT_EQ(ResolveFoldedName("/"), "/");
  EXPECT_EQ(ResolveFoldedName("."), ".");
  EXPECT_EQ(ResolveFoldedName(".."), "..");
  EXPECT_EQ(ResolveFoldedName(""), "");
}

TEST_F(NameResolverTest, ComponentWithoutMatchStaysAsGiven) {
  const Case cases[] = {
      {"DATA/MISSING.TXT", "Data/MISSING.TXT"},
      {"NODIR/FB.DAT", "NODIR/FB.DAT"},
      {"NODIR/DATA", "NODIR/DATA"},
      // A file is no directory to look in.
      {"DATA/FB.DAT/X", "Data/FB.dat/X"},
      // a grave does not fold: no match for a umlaut's upper case.
      {"\x85PFEL", "\x85PFEL"},
      {"FB.DAT", "FB.DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFoldedName(Absolute(c.given)), Absolute(c.resolved)) << c.given;
}

// A relative name is looked up from the current directory, which only a
// child process may change.
// A directory that cannot be listed leaves the component as typed, not
// folded, so that the failure names what the user typed.
TEST(NameLookupTest, AComponentWhoseDirectoryCannotBeListedStaysAsTyped) {
  testing::MemoryPlatform memory;
  memory.AddDirectory("locked");
  memory.AddFile("locked/sub", "");
  testing::FaultInjectingPlatform fileSystem(memory);
  fileSystem.FailStep(testing::Call::kList, "locked/", 1, testing::Refusal{EACCES});
  EXPECT_EQ(names::FindSpelling(fileSystem, "locked/Sub"), "locked/Sub");
  EXPECT_TRUE(fileSystem.faultHit()) << "the listing was never asked for";
}

TEST_F(NameResolverTest, RelativeNameIsFoundFromTheCurrentDirectory) {
  const int status = testing::RunFunction([&] {
    const bool found = chdir(root_.c_str()) == 0 && ResolveFoldedName("DATA/SUB/DEEP.BIN") == "Data/Sub/deep.bin" &&
                       ResolveFoldedName("TWINS") == "twins" && ResolveFoldedName("nothing") == "nothing";
    return found ? 0 : 1;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a relative name resolved wrongly";
}

// Takes every byte of memory the address-space limit leaves, in small
// blocks, then gives back every eighth: small texts still find room, a
// directory listing's buffer (tens of KiB in one piece) does not. Only for
// a child, which ends with _exit and never gives the blocks back.
bool LeaveOnlySmallHoles() {
  constexpr std::size_t kBlock = 512;
  constexpr std::size_t kMostBlocks = std::size_t{1} << 20;
  static std::vector<void*> blocks;
  blocks.reserve(kMostBlocks);  // before the limit: keeping the blocks needs no more memory
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  if (!(statm >> pages)) return false;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  while (blocks.size() < kMostBlocks) {
    void* block = std::malloc(kBlock);
    if (block == nullptr) break;
    blocks.push_back(block);
  }
  for (std::size_t i = 0; i < blocks.size(); i += 8) std::free(blocks[i]);
  return blocks.size() < kMostBlocks;
}

// A listing the system has no memory for is memory running out, not a
// directory without the entry: the name must not come back as if unmatched.
TEST_F(NameResolverTest, NoMemoryForTheListingIsOutOfMemory) {
  if (testing::kSanitized) GTEST_SKIP() << "a sanitized build cannot run under an address-space limit; the plain build runs this";
  const std::string name = Absolute("DATA/NOTES.txt");
  const int status = testing::RunFunction([&] {
    if (!LeaveOnlySmallHoles()) return 3;
    try {
      ResolveFoldedName(name);
      return 1;
    } catch (const std::bad_alloc&) {
      return 0;
    }
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "the child could not set its memory up";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a listing that found no memory passed for a name without a match";
}

}  // namespace
}  // namespace zelvane::platform
