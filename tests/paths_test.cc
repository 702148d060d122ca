/*
 * Pins down, on literal paths, how a path is split, which directory holds its last component, how
 * two parts are joined and how a NUL byte is found. No test creates an entry on disk.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane::platform {
namespace {

struct SplitCase {
  std::string path;
  std::string directory;
  std::string lastPart;
};

class SplitAtLastSeparatorTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtLastSeparatorTest, GivesTheDirectoryAndTheLastPart) {
  const PathParts parts = SplitAtLastSeparator(GetParam().path);
  EXPECT_EQ(parts.directory, GetParam().directory);
  EXPECT_EQ(parts.lastPart, GetParam().lastPart);
}

// Repeated separators before the last part are dropped ("a//c" gives "a" and "c"), but the root
// stays "/". A trailing separator leaves the last part empty.
INSTANTIATE_TEST_SUITE_P(Paths, SplitAtLastSeparatorTest,
                         testing::Values(SplitCase{"FB.DAT", ".", "FB.DAT"}, SplitCase{"", ".", ""},
                                         SplitCase{"dir/*.*", "dir", "*.*"}, SplitCase{"a/b/c", "a/b", "c"},
                                         SplitCase{"a//c", "a", "c"}, SplitCase{"/c", "/", "c"},
                                         SplitCase{"//c", "/", "c"}, SplitCase{"dir/", "dir", ""}));

struct DirectoryCase {
  std::string path;
  std::string directory;
};

class DirectoryPartOfTest : public testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryPartOfTest, IsTheDirectoryOfTheLastComponent) {
  EXPECT_EQ(DirectoryPartOf(GetParam().path), GetParam().directory);
}

// Unlike in the split above, a trailing separator ends no directory: "b/" gives ".", where the
// split of "dir/" gives "dir".
INSTANTIATE_TEST_SUITE_P(Paths, DirectoryPartOfTest,
                         testing::Values(DirectoryCase{"B.", "."}, DirectoryCase{"", "."}, DirectoryCase{"/", "/"},
                                         DirectoryCase{"///", "/"}, DirectoryCase{"gone/B.", "gone"},
                                         DirectoryCase{"a/b/", "a"}, DirectoryCase{"a//b", "a"},
                                         DirectoryCase{"/b", "/"}, DirectoryCase{"b/", "."}));

TEST(JoinPathTest, PutsOneSeparatorBetween) {
  EXPECT_EQ(JoinPath(".", "B."), "./B.");
  EXPECT_EQ(JoinPath("/", "etc"), "/etc");
  EXPECT_EQ(JoinPath("dir/", "B."), "dir/B.");
}

TEST(HoldsNulTest, FindsANulAnywhere) {
  EXPECT_FALSE(HoldsNul("FB.DAT"));
  // The explicit length keeps the NUL and the X; from the bare literal the string would end at
  // "FB".
  EXPECT_TRUE(HoldsNul(std::string("FB\0X", 4)));
  EXPECT_TRUE(HoldsNul(std::string("\0", 1)));
}

}  // namespace
}  // namespace zelvane::platform
