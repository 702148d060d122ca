#include "dirfile/entry_formatter.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

#include <algorithm>
#include <string>
#include <vector>

#include "support/records.h"

namespace zelvane::dirfile {
namespace {

using testing::RecordOf;
using testing::RecordSource;
using Lines = std::vector<std::string>;

const std::string kPrefix(kContinuationPrefix);

// The entry's lines, copied out of the formatter's buffers.
Lines Format(EntryFormatter& formatter, const filebase::FileBaseRecord& record) {
  const EntryLines lines = formatter.FormatEntry(record);
  return Lines(lines.begin(), lines.end());
}

// The pieces the description `text` is wrapped into: the texts of the
// entry's lines behind column 33 (none for an empty description).
Lines WrappedTexts(std::string_view text) {
  filebase::FileBaseRecord record = RecordOf(RecordSource{"A", 1, "01/02/93", "A", ""});
  std::string field(text);
  field.resize(filebase::kDescriptionField.width, ' ');
  std::copy(field.begin(), field.end(), record.bytes.begin() + filebase::kDescriptionField.offset);
  EntryFormatter formatter;
  const Lines lines = Format(formatter, record);
  Lines texts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(lines[i].substr(0, kEntryHeadWidth), kPrefix);
    }
    texts.push_back(lines[i].substr(kEntryHeadWidth));
  }
  if (texts == Lines{""}) texts.clear();
  return texts;
}

TEST(EntryFormatterTest, FormatsTheFileListSorterExampleByteForByte) {
  RecordSource source{"FLSORT.ZIP", 48213, std::string("03/15/92\0", 9), "UTIL",
                  "Utility that sorts the file lists of a board by date, size or name, and prints a summary of "
                  "each area."};
  filebase::FileBaseRecord record = RecordOf(source);
  EntryFormatter formatter;
  const Lines lines = Format(formatter, record);
  const Lines expected = {
      "FLSORT.ZIP      48213  03-15-92  Utility that sorts the file lists of a board ",
      kPrefix + "by date, size or name, and prints a summary ",
      kPrefix + "of each area.",
  };
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 78u);
  EXPECT_EQ(lines[1].size(), 77u);
  EXPECT_EQ(lines[2].size(), 46u);
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

struct WrapCase {
  const char* name;
  std::string text;
  Lines texts;
};

class WrapDescriptionTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapDescriptionTest, BreaksAtTheRightMostBlankOfEachWindow) {
  EXPECT_EQ(WrappedTexts(GetParam().text), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapDescriptionTest,
    ::testing::Values(
        WrapCase{"Empty", "", {}},
        WrapCase{"FortyFiveCharactersFitOneLine", Repeat('a', 45), {Repeat('a', 45)}},
        // 46 characters never fit one line: the break is the blank at 41.
        WrapCase{"FortySixSplitAtTheOnlyBlank", Repeat('a', 40) + " " + Repeat('b', 5),
                 {Repeat('a', 40) + " ", Repeat('b', 5)}},
        // A blank at 46 gives the longest first line: 45 characters and the blank.
        WrapCase{"BlankAtFortySix", Repeat('a', 45) + " " + Repeat('b', 10),
                 {Repeat('a', 45) + " ", Repeat('b', 10)}},
        WrapCase{"LeadingBlanksTakeRoomButAreNotShown", "   " + Repeat('c', 11), {Repeat('c', 11)}},
        WrapCase{"FiftyBlanksThenText", Repeat(' ', 50) + "abc", {"", "abc"}},
        // Blanks in front of the break stay at the end of the line.
        WrapCase{"TwoBlanksBeforeTheWordThatDoesNotFit", Repeat('a', 42) + "  " + Repeat('w', 10),
                 {Repeat('a', 42) + "  ", Repeat('w', 10)}},
        // Later lines hold up to 44 characters and their break blank.
        WrapCase{"SecondLineWindow", Repeat('a', 10) + " " + Repeat('b', 44) + " " + Repeat('c', 40),
                 {Repeat('a', 10) + " ", Repeat('b', 44) + " ", Repeat('c', 40)}},
        WrapCase{"NulBytesAreOrdinaryCharacters", std::string("ab\0cd", 5), {std::string("ab\0cd", 5)}},
        // No blank in the window: the window is cut whole and nothing is
        // written twice.
        WrapCase{"NoBlankInTheFirstWindow", Repeat('x', 46) + Repeat('y', 10), {Repeat('x', 46), Repeat('y', 10)}},
        WrapCase{"NoBlankInALaterWindow", "a " + Repeat('x', 50),
                 {"a ", Repeat('x', 45), Repeat('x', 5)}}),
    testing::CaseName());

TEST(WrapDescriptionTest, KeepsEveryLineOfALongDescription) {
  // 35 words of 5 letters: 7 per line, so 225 characters take 6 lines, all kept.
  std::string text;
  for (int word = 0; word < 37; ++word) text += "wordy ";
  text = text.substr(0, 225);
  text.erase(text.find_last_not_of(' ') + 1);
  const Lines lines = WrappedTexts(text);
  std::string joined;
  for (const std::string& text_line : lines) joined += text_line;
  EXPECT_GT(lines.size(), 5u);
  EXPECT_EQ(joined, text);
}

struct HeadCase {
  const char* name;
  std::string fileName;
  std::int32_t size;
  std::string date;
  std::string head;  // the expected first line, description empty
};

class EntryHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(EntryHeadTest, PutsNameSizeAndDateInTheirColumns) {
  const HeadCase& c = GetParam();
  filebase::FileBaseRecord record = RecordOf(RecordSource{c.fileName, c.size, c.date, "A", ""});
  EntryFormatter formatter;
  EXPECT_EQ(Format(formatter, record), Lines{c.head});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryHeadTest,
    ::testing::Values(
        HeadCase{"SizeZero", "A.ZIP", 0, "01/02/93", "A.ZIP               0  01-02-93  "},
        HeadCase{"SevenDigits", "A.ZIP", 9999999, "01/02/93", "A.ZIP         9999999  01-02-93  "},
        HeadCase{"Negative", "A.ZIP", -5, "01/02/93", "A.ZIP              -5  01-02-93  "},
        HeadCase{"EightDigitsFillTheColumns", "A.ZIP", 12345678, "01/02/93", "A.ZIP        12345678  01-02-93  "},
        // Wider sizes keep every digit and push the rest of the line right.
        HeadCase{"NineDigitsPushTheDateOneColumn", "A.ZIP", 123456789, "01/02/93",
                 "A.ZIP        123456789  01-02-93  "},
        HeadCase{"NineCharactersWithTheSign", "A.ZIP", -12345678, "01/02/93", "A.ZIP        -12345678  01-02-93  "},
        HeadCase{"TenDigitsPushTheDate", "A.ZIP", 2147483647, "01/02/93", "A.ZIP        2147483647  01-02-93  "},
        HeadCase{"MostNegative", "A.ZIP", -2147483647 - 1, "01/02/93", "A.ZIP        -2147483648  01-02-93  "},
        HeadCase{"TwelveCharacterName", "ABCDEFGH.ZIP", 1, "01/02/93", "ABCDEFGH.ZIP        1  01-02-93  "},
        HeadCase{"ThirteenthCharacterDropped", "ABCDEFGHI.ZIP", 1, "01/02/93", "ABCDEFGHI.ZI        1  01-02-93  "},
        HeadCase{"EmptyName", "", 1, "01/02/93", "                    1  01-02-93  "},
        HeadCase{"ShortDateKeepsItsNulBytes", "A", 1, "1/2/92",
                 std::string("A                   1  1-2-92\0\0  ", 33)},
        HeadCase{"NinthDateByteDropped", "A", 1, "12/31/199", "A                   1  12-31-19  "},
        // Only slashes change: not the bytes beside them in the code
        // table, nor one with a slash's bits and the high bit, nor a dash.
        HeadCase{"OnlySlashesBecomeDashes", "A", 1, "\xAF/.\x0F\x2E-\x6F/", "A                   1  \xAF-.\x0F.-o-  "}),
    testing::CaseName());

TEST(EntryFormatterTest, BlankDescriptionGivesTheHeadAlone) {
  filebase::FileBaseRecord record = RecordOf(RecordSource{"A.ZIP", 1, "01/02/93", "A", std::string(225, ' ')});
  EntryFormatter formatter;
  const Lines lines = Format(formatter, record);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), kEntryHeadWidth);
}

// The field is padded with blanks; they are dropped whatever their number,
// and blanks inside the text stay.
TEST(EntryFormatterTest, DropsTheBlanksBehindTheDescriptionOnly) {
  for (const std::string& text : {std::string("a"), std::string("abcdefg"), std::string("abcdefgh"),
                                  std::string("x") + std::string(16, ' ') + "y", std::string(224, 'z'),
                                  std::string(225, 'z'), std::string(8, ' ') + "q" + std::string(7, ' ') + "r"}) {
    filebase::FileBaseRecord record = RecordOf(RecordSource{"A", 1, "01/02/93", "A", text});
    EntryFormatter formatter;
    const Lines lines = Format(formatter, record);
    std::string shown;
    for (const std::string& line : lines) shown += line.substr(kEntryHeadWidth);
    std::string expected = text;
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ(shown, expected) << '"' << text << '"';
    EXPECT_NE(lines.back().back(), ' ') << '"' << text << '"';
  }
}

TEST(EntryFormatterTest, NothingOfAnEarlierEntryRemainsInTheHead) {
  EntryFormatter formatter;
  filebase::FileBaseRecord wide = RecordOf(RecordSource{"LONGNAME.ZIP", -2000000000, "12/31/99", "A", "x"});
  filebase::FileBaseRecord narrow = RecordOf(RecordSource{"B", 7, "1/1/90", "A", "y"});
  formatter.FormatEntry(wide);
  EXPECT_EQ(Format(formatter, narrow), Lines{std::string("B                   7  1-1-90\0\0  y", 34)});
}

// The formatter writes every entry into the line buffers of the one before:
// long after short, short after long, a wide head between narrow ones.
TEST(EntryFormatterTest, EachEntryOfARunIsWhatAFreshFormatterGives) {
  const std::string longText(150, 'w');
  const std::vector<RecordSource> run = {
      {"ONE.ZIP", 1, "01/02/93", "A", "short"},
      {"TWO.ZIP", 22, "01/02/93", "A", "a description long enough to take three lines, " + longText},
      {"THREE.ZIP", 333, "01/02/93", "A", "x"},
      {"FOUR.ZIP", -2000000000, "12/31/99", "A", "wide head, " + longText},
      {"FIVE.ZIP", 5, "1/1/90", "A", ""},
      {"SIX.ZIP", 6, "1/1/90", "A", "two lines: " + std::string(60, 'z')},
  };
  EntryFormatter reused;
  for (const RecordSource& source : run) {
    filebase::FileBaseRecord forReused = RecordOf(source);
    filebase::FileBaseRecord forFresh = RecordOf(source);
    EntryFormatter fresh;
    EXPECT_EQ(Format(reused, forReused), Format(fresh, forFresh)) << source.fileName;
  }
}

// The reader's record is only read: its date keeps its slashes.
TEST(EntryFormatterTest, ShowsDateSlashesAsDashesAndLeavesTheRecordAsItIs) {
  const filebase::FileBaseRecord record = RecordOf(RecordSource{"A", 1, "03/15/9/", "A", ""});
  const filebase::FileBaseRecord before = record;
  EntryFormatter formatter;
  EXPECT_EQ(Format(formatter, record), Lines{"A                   1  03-15-9-  "});
  EXPECT_EQ(record.bytes, before.bytes);
}

// The blanks behind a description are passed over eight at a time: the
// last non-blank must be found wherever it stands, with or without text
// in front, however many blanks follow it.
TEST(EntryFormatterTest, FindsTheLastNonBlankAtEveryOffset) {
  const std::size_t width = filebase::kDescriptionField.width;
  for (std::size_t offset = 1; offset < width; ++offset) {
    for (const bool textInFront : {false, true}) {
      std::string text(offset, ' ');
      if (textInFront) text[0] = 's';
      text += 'x';
      std::string shown;
      for (const std::string& piece : WrappedTexts(text)) shown += piece;
      shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
      EXPECT_EQ(shown, textInFront ? "sx" : "x") << "x at " << offset;
      EXPECT_EQ(WrappedTexts(text).back().back(), 'x') << "x at " << offset;
    }
  }
}

TEST(EntryFormatterTest, KeepsNulBytesOfTheDescription) {
  // A part record zero-filled by the reader ends its description in NULs.
  filebase::FileBaseRecord record = RecordOf(RecordSource{"A", 1, "01/02/93", "A", "abc"});
  std::fill(record.bytes.begin() + 200, record.bytes.end(), '\0');
  EntryFormatter formatter;
  const Lines lines = Format(formatter, record);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i].substr(kEntryHeadWidth);
  EXPECT_EQ(text.substr(0, 3), "abc");
  EXPECT_NE(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.back(), '\0');
}

}  // namespace
}  // namespace zelvane::dirfile
