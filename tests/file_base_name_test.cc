#include "driver/file_base_name.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane::driver {
namespace {

struct NameCase {
  std::string tail;
  std::string name;
};

class FileBaseNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileBaseNameTest, TrimsBlanksAndFoldsLetters) {
  EXPECT_EQ(FileBaseNameFrom(GetParam().tail), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileBaseNameTest,
    ::testing::Values(NameCase{"", ""}, NameCase{"    ", ""}, NameCase{" fb.dat  ", "FB.DAT"},
                      NameCase{"two words", "TWO WORDS"}, NameCase{"zz.zip", "ZZ.ZIP"}, NameCase{"a  b", "A  B"},
                      // Only 0x20 is a blank: a tab at either end stays.
                      NameCase{"\tfb\t", "\tFB\t"}, NameCase{" \t ", "\t"},
                      // The seven accented letters that fold, and one that does not.
                      NameCase{"\x84\x94\x81\x82\xA4\x86\x87", "\x8E\x99\x9A\x90\xA5\x8F\x80"},
                      NameCase{"\x85", "\x85"}, NameCase{"c:\\bbs\\*.dat", "C:\\BBS\\*.DAT"},
                      NameCase{"dir/fb-1_[x]", "DIR/FB-1_[X]"}, NameCase{"{|}~`@", "{|}~`@"}));

}  // namespace
}  // namespace zelvane::driver
