#include "names/dos_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/dos_fold_reference.h"

namespace zelvane::names {
namespace {

using testing::ReferenceFold;

// Every byte against the written-out table: the letters at both ends of
// a-z fold, the bytes just outside them ('`', '{', '@', '[') and the other
// accented letters of the code page (a grave 0x85, ae 0x91 ...) stay.
TEST(DosUpperCaseTest, FoldsEveryByteAsTheReferenceTableSays) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    EXPECT_EQ(DosUpperCase(byte), ReferenceFold(byte)) << "byte " << value;
  }
}

TEST(DosUpperCaseTest, FoldsATextByteForByte) {
  EXPECT_EQ(DosUpperCase(std::string_view("fb.dat \x81\x85\t/x\\y:")), "FB.DAT \x9A\x85\t/X\\Y:");
  EXPECT_EQ(DosUpperCase(std::string_view("")), "");
  // A NUL byte is a byte like any other here.
  EXPECT_EQ(DosUpperCase(std::string_view("a\0b", 3)), std::string("A\0B", 3));
}

TEST(SameFoldedNameTest, ComparesFoldedBytes) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool same;
  };
  const Case cases[] = {
      {"fb.dat", "FB.DAT", true},
      {"Fb.DaT", "fB.dAt", true},
      {"fb.dat", "FB.DA", false},
      {"fb.dat", "FB.DAT ", false},
      {"\x84", "\x8E", true},
      {"\x87x", "\x80X", true},
      {"\x85", "\x85", true},
      {"\x85", "A", false},
      {"\x91", "\x92", false},
      {"a.", "A", false},
      {"", "", true},
      {"[", "{", false},
      {"zebra", "ZEBRA", true},
      {"`", "@", false},
      {"{", "[", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFoldedName(c.a, c.b), c.same) << "'" << c.a << "' vs '" << c.b << "'";
    EXPECT_EQ(SameFoldedName(c.b, c.a), c.same) << "'" << c.b << "' vs '" << c.a << "'";
  }
}

TEST(HasWildcardTest, FindsStarAndQuestionMarkAnywhere) {
  EXPECT_TRUE(HasWildcard("*"));
  EXPECT_TRUE(HasWildcard("FB.DA?"));
  EXPECT_TRUE(HasWildcard("DIR/*/FB"));
  EXPECT_FALSE(HasWildcard(""));
  EXPECT_FALSE(HasWildcard("FB.DAT"));
  EXPECT_FALSE(HasWildcard("[a-z]\\.:"));
}

TEST(DosWildcardMatchTest, MatchesNamesAsTheDirectorySearchDoes) {
  struct Case {
    std::string_view pattern;
    std::string_view name;
    bool matches;
  };
  const Case cases[] = {
      // No wildcard: the folded name itself.
      {"FB.DAT", "fb.dat", true},
      {"FB.DAT", "FB.DAT2", false},
      {"FB.DAT", "FB.DA", false},
      // "*" matches any run, dots and nothing included.
      {"*.*", "FB.DAT", true},
      {"*.*", "a.b.c", true},
      {"*.*", ".hidden", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "any.thing", true},
      {"**", "x", true},
      {"*.DAT", "a.b.dat", true},
      {"*.DAT", "x.data", false},
      {"*.DAT", "dat", false},
      {"A*B*C", "aXXbYc", true},
      {"A*B*C", "abc", true},
      {"A*B*C", "acb", false},
      {"*AB", "aab", true},
      {"*AB", "aba", false},
      {"A*A*A", "aaa", true},
      {"A*A*A", "aa", false},
      // "?" is exactly one character.
      {"?B.DAT", "fb.dat", true},
      {"?B.DAT", "b.dat", false},
      {"?B.DAT", "ffb.dat", false},
      {"F?", "F", false},
      {"F?", "FBB", false},
      {"?", ".", true},
      // A pattern ending in ".*" also matches names without a dot.
      {"*.*", "readme", true},
      {"FB.*", "FB", true},
      {"FB.*", "fb.dat", true},
      {"FB.*", "FB.", true},
      {"FB.*", "FBX", false},
      {"FB.*", "FB2.DAT", false},
      {"F?.*", "fb", true},
      // A name with a dot must match the whole pattern, ".*" included.
      {"A?C.*", "A.C", false},
      {"A?C.*", "AXC", true},
      {".*", ".profile", true},
      {".*", "profile", false},
      // The fold is the code page one, and nothing more.
      {"\x8E*", "\x84pfel", true},
      {"\x85*", "\x85x", true},
      {"A*", "\x85", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.matches) << "'" << c.pattern << "' on '" << c.name << "'";
  }
}

}  // namespace
}  // namespace zelvane::names
