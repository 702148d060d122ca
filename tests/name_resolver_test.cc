#include "platform/name_resolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// A directory tree of real entries whose names differ in letter case:
//   Data/FB.dat  Data/Notes.TXT  Data/Sub/deep.bin
//   twins/FB.DAT  twins/Fb.Dat  twins/fb.dat
//   Twin/a  twin/b          (two directories that fold alike)
//   \x84pfel                (a umlaut, which folds to \x8E)
class NameResolverTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zelvane-names-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* directory : {"Data", "Data/Sub", "twins", "Twin", "twin"}) fs::create_directory(root_ / directory);
    for (const char* file : {"Data/FB.dat", "Data/Notes.TXT", "Data/Sub/deep.bin", "twins/FB.DAT", "twins/Fb.Dat",
                             "twins/fb.dat", "Twin/a", "twin/b", "\x84pfel"}) {
      std::ofstream(root_ / file) << file;
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Absolute(std::string_view relative) const { return root_.string() + "/" + std::string(relative); }

  fs::path root_;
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

TEST_F(NameResolverTest, ExactSpellingWinsOtherwiseFirstInByteOrder) {
  const Case cases[] = {
      {"twins/fb.dat", "twins/fb.dat"},
      {"twins/Fb.Dat", "twins/Fb.Dat"},
      {"twins/FB.DAT", "twins/FB.DAT"},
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
TEST_F(NameResolverTest, RelativeNameIsFoundFromTheCurrentDirectory) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool found = chdir(root_.c_str()) == 0 && ResolveFoldedName("DATA/SUB/DEEP.BIN") == "Data/Sub/deep.bin" &&
                       ResolveFoldedName("TWINS") == "twins" && ResolveFoldedName("nothing") == "nothing";
    _exit(found ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a relative name resolved wrongly";
}

}  // namespace
}  // namespace zelvane::platform
