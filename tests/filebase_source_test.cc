/*
 * Turns tab-separated source text into fixed-size records and checks the result byte by byte. Good
 * lines go through ParseSource and then EncodeRecord, and the encoded record is cut up at the
 * field spans and compared with expected bytes. Bad sources must stop with an error that gives the
 * line and names the trouble. The last tests call Unescape, EncodeRecord and EncodeFileBase
 * directly, for conditions that a source line cannot bring about. Two tables hold most of the
 * cases, so a new rule usually needs just a new row.
 */
#include "filebase_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/file_base_record.h"

namespace zelvane::filebase_source {
namespace {

using filebase::FieldSpan;
using filebase::kDescriptionField;
using filebase::kFileDateField;
using filebase::kFileNameField;
using filebase::kFileSizeField;
using filebase::kIdCodeField;
using filebase::kRecordSize;

using namespace std::string_literals;

// std::string::substr throws when the offset lies past the end, so the line test asserts the
// record's size before it cuts out a field.
std::string Field(const std::string& record, FieldSpan field) {
  return record.substr(field.offset, field.width);
}

// The text may not be longer than the description field: the subtraction is unsigned and would
// wrap to a huge count. For "x" it adds 224 blanks, which makes 225 bytes.
std::string BlankPadded(const std::string& text) {
  return text + std::string(kDescriptionField.width - text.size(), ' ');
}

// Offsets of the record that belong to none of the five fields.
std::vector<std::size_t> GapOffsets() {
  // A field left out here would have its bytes counted as gaps, and the line test would then want
  // them to be NUL.
  const std::array<FieldSpan, 5> fields{kFileNameField, kFileSizeField, kFileDateField, kIdCodeField,
                                        kDescriptionField};
  std::vector<std::size_t> gaps;
  for (std::size_t at = 0; at < kRecordSize; ++at) {
    // Spans are half-open: a field of width 13 at offset n covers n to n + 12, and n + 13 already
    // belongs to whatever follows.
    const bool covered = std::any_of(fields.begin(), fields.end(), [at](FieldSpan field) {
      return at >= field.offset && at < field.offset + field.width;
    });
    if (!covered) gaps.push_back(at);
  }
  return gaps;
}

// Uses EXPECT, because a gtest ASSERT can return only from a void function. A failed parse gives
// an empty string instead, and the caller's size assertion then ends the test. The text after <<
// is evaluated only on failure, so the error is dereferenced only when there is one.
std::string RecordFromLine(const std::string& line) {
  const ParsedSource parsed = ParseSource(line + "\n");
  EXPECT_FALSE(parsed.error) << parsed.error->Describe();
  EXPECT_EQ(parsed.records.size(), 1u);
  if (parsed.records.size() != 1) return {};
  return EncodeRecord(parsed.records.front());
}

// One source line and the bytes it must give in each field, written out in
// full: NUL padding, blank padding, size bytes least significant first.
struct LineCase {
  // Also becomes the test's name through NameOfCase, so two cases must still differ once their
  // punctuation is replaced.
  const char* what;
  // Holds no newline at its end; RecordFromLine adds it.
  std::string line;
  std::string name;
  std::string size;
  std::string date;
  std::string idCode;
  std::string description;
};

// Must stay above kLineCases, which copies it: objects in one source file are initialized in the
// order of their definition.
const std::string kFull225(225, 'd');

// The s suffix keeps the NUL bytes: "UTIL\0"s has five bytes, while a plain literal would be cut
// at the first NUL. Sizes can be checked by hand: 300 is 0x12C, stored as 2C 01 00 00, and 2097152
// is 0x200000, stored as 00 00 20 00. Doubled backslashes reach the parser as single ones, so
// \\x23 is an escape in the source text. It lets a name begin with '#' without making the line a
// comment.
const LineCase kLineCases[] = {
    {"an ordinary record", "FLSORT.ZIP\t300\t03/15/92\tUTIL\tSorts file lists.", "FLSORT.ZIP\0\0\0"s,
     "\x2C\x01\0\0"s, "03/15/92\0"s, "UTIL\0"s, BlankPadded("Sorts file lists.")},
    {"size -1", "A\t-1\t\t\t", "A\0\0\0\0\0\0\0\0\0\0\0\0"s, "\xFF\xFF\xFF\xFF"s, std::string(9, '\0'),
     std::string(5, '\0'), BlankPadded("")},
    {"the most negative size", "A\t-2147483648\t\t\t", "A\0\0\0\0\0\0\0\0\0\0\0\0"s, "\0\0\0\x80"s,
     std::string(9, '\0'), std::string(5, '\0'), BlankPadded("")},
    {"the largest size", "A\t2147483647\t\t\t", "A\0\0\0\0\0\0\0\0\0\0\0\0"s, "\xFF\xFF\xFF\x7F"s,
     std::string(9, '\0'), std::string(5, '\0'), BlankPadded("")},
    {"size 0 and all text fields empty", "\t0\t\t\t", std::string(13, '\0'), "\0\0\0\0"s,
     std::string(9, '\0'), std::string(5, '\0'), std::string(225, ' ')},
    {"every field at its full width", "THIRTEENCHARS\t2097152\t1/2/92\\x00\\x00\\x00\tGAMES\t" + kFull225,
     "THIRTEENCHARS", "\0\0\x20\0"s, "1/2/92\0\0\0"s, "GAMES", kFull225},
    {"a lower-case IdCode with a blank", "X.ZIP\t5\t12/31/91\tab \tx", "X.ZIP\0\0\0\0\0\0\0\0"s,
     "\x05\0\0\0"s, "12/31/91\0"s, "ab \0\0"s, BlankPadded("x")},
    {"a NUL byte inside the description stays before the blank fill", "A\t1\t\t\tab\\x00cd",
     "A\0\0\0\0\0\0\0\0\0\0\0\0"s, "\x01\0\0\0"s, std::string(9, '\0'), std::string(5, '\0'),
     BlankPadded("ab\0cd"s)},
    {"trailing NUL bytes in the description are not blanks", "A\t1\t\t\tab\\x00\\x00",
     "A\0\0\0\0\0\0\0\0\0\0\0\0"s, "\x01\0\0\0"s, std::string(9, '\0'), std::string(5, '\0'),
     BlankPadded("ab\0\0"s)},
    {"escapes: high byte, tab, backslash, hex digits of either case",
     "\\x23NAME\t7\t\\xfF\\xAb\tA\\tB\tM\\x81ller \\\\ C:\\\\X \\\\t", "#NAME\0\0\0\0\0\0\0\0"s, "\x07\0\0\0"s,
     "\xFF\xAB\0\0\0\0\0\0\0"s, "A\tB\0\0"s, BlankPadded("M\x81ller \\ C:\\X \\t")},
    {"an escape counts as one byte against the width",
     "\\x41\\x42\\x43\\x44\\x45\\x46\\x47\\x48\\x49\\x4a\\x4b\\x4c\\x4d\t1\t\t\t",
     "ABCDEFGHIJKLM", "\x01\0\0\0"s, std::string(9, '\0'), std::string(5, '\0'), BlankPadded("")},
    {"blanks are kept at both ends of text fields", " A \t1\t \t \t  lead", " A \0\0\0\0\0\0\0\0\0\0"s,
     "\x01\0\0\0"s, " \0\0\0\0\0\0\0\0"s, " \0\0\0\0"s, BlankPadded("  lead")},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failure would dump the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class FileBaseSourceLineTest : public ::testing::TestWithParam<LineCase> {};

// The five fields and the gaps together account for the whole record, so a byte written to a wrong
// place shows up in one check or another.
TEST_P(FileBaseSourceLineTest, PutsEachFieldAtItsOffsetPaddedAsTheFormatWants) {
  const LineCase& c = GetParam();
  const std::string record = RecordFromLine(c.line);
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(Field(record, kFileNameField), c.name);
  EXPECT_EQ(Field(record, kFileSizeField), c.size);
  EXPECT_EQ(Field(record, kFileDateField), c.date);
  EXPECT_EQ(Field(record, kIdCodeField), c.idCode);
  EXPECT_EQ(Field(record, kDescriptionField), c.description);
  for (const std::size_t at : GapOffsets()) EXPECT_EQ(record[at], '\0') << "gap byte at offset " << at;
}

// googletest accepts only letters, digits and underscores in these names, so "size -1" becomes
// "size__1". The cast matters because std::isalnum is undefined for a negative char.
std::string NameOfCase(const ::testing::TestParamInfo<LineCase>& param) {
  std::string name = param.param.what;
  const auto notAlnum = [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); };
  std::replace_if(name.begin(), name.end(), notAlnum, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Lines, FileBaseSourceLineTest, ::testing::ValuesIn(kLineCases), NameOfCase);

// Reads the bytes back through FileBaseRecord, so that writer and reader cannot disagree on
// offsets, byte order or padding unnoticed.
TEST(FileBaseSourceTest, EncodedRecordReadsBackThroughTheConvertersRecord) {
  const std::string bytes = EncodeRecord({"SPACEART.ZIP", INT32_MIN, "04/25/93", "misc", "Pictures."});
  filebase::FileBaseRecord record;
  // std::copy does not check its target, so the encoded record must not be longer than
  // record.bytes.
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  EXPECT_EQ(filebase::CutAtNul(record.FileName()), "SPACEART.ZIP");
  EXPECT_EQ(record.FileSize(), INT32_MIN);
  // FileDate gives the whole nine-byte field: eight characters and the NUL that pads them.
  EXPECT_EQ(record.FileDate(), "04/25/93\0"s);
  EXPECT_EQ(filebase::IdCodeOf(record), "misc");
}

// B.ZIP stands before A.ZIP so that sorting the records would fail the test. The commented line
// would be a valid record without its '#', so nothing else can be the reason for skipping it.
TEST(FileBaseSourceTest, SkipsCommentsAndEmptyLinesAndKeepsRecordOrder) {
  const std::string text =
      "# a comment\n"
      "\n"
      "B.ZIP\t2\t\tGAMES\tsecond letter\n"
      "#A.ZIP\t1\t\tUTIL\tcommented out\n"
      "\n"
      "A.ZIP\t1\t\tUTIL\tno newline at the end";
  const ParsedSource parsed = ParseSource(text);
  ASSERT_FALSE(parsed.error) << parsed.error->Describe();
  // Has to be an ASSERT, since the lines below index both records.
  ASSERT_EQ(parsed.records.size(), 2u);
  EXPECT_EQ(parsed.records[0].fileName, "B.ZIP");
  EXPECT_EQ(parsed.records[0].idCode, "GAMES");
  EXPECT_EQ(parsed.records[1].fileName, "A.ZIP");
  EXPECT_EQ(parsed.records[1].description, "no newline at the end");
}

TEST(FileBaseSourceTest, EmptySourceHasNoRecords) {
  for (const char* text : {"", "\n\n", "# only a comment\n"}) {
    const ParsedSource parsed = ParseSource(text);
    EXPECT_FALSE(parsed.error) << text;
    EXPECT_TRUE(parsed.records.empty()) << text;
  }
}

// A bad source, the line the error must name and words its message must hold.
struct ErrorCase {
  std::string text;
  // Counted from 1, with comments and empty lines included: after "# comment", an empty line and
  // kGood, the bad line is number 4.
  std::size_t line;
  // Looked up in the message alone, not in the text with its "line N: " prefix, where a digit such
  // as "5" could match the line number.
  std::vector<std::string> mentions;
};

const std::string kGood = "OK.ZIP\t1\t01/01/91\tUTIL\tfine\n";

// Three tabs make four fields, hence "found 4". A line of blanks is not an empty line and counts
// as one field. The two big sizes lie just outside the 32-bit range at either end. Widths are
// measured after unescaping: ten \\x00 escapes are ten bytes, too many for the nine of the date,
// although NUL is also what pads it.
const ErrorCase kErrorCases[] = {
    {"A\t1\t\t\n", 1, {"5", "found 4"}},
    {"A\t1\t\t\t\textra\n", 1, {"found 6"}},
    {"A 1 01/01/91 UTIL blanks are not separators\n", 1, {"found 1"}},
    {"   \n", 1, {"found 1"}},
    {"# comment\n\n" + kGood + "A\tlots\t\t\t\n", 4, {"size", "lots"}},
    {"A\t\t\t\t\n", 1, {"size"}},
    {"A\t+5\t\t\t\n", 1, {"size", "+5"}},
    {"A\t 5\t\t\t\n", 1, {"size"}},
    {"A\t1.5\t\t\t\n", 1, {"size", "1.5"}},
    {"A\t2147483648\t\t\t\n", 1, {"size", "2147483648"}},
    {"A\t-2147483649\t\t\t\n", 1, {"size", "-2147483649"}},
    {kGood + "A\\q\t1\t\t\t\n", 2, {"file name", "\\q"}},
    {kGood + kGood + "A\t1\t\\x4\t\t\n", 3, {"date", "\\x4"}},
    {"A\t1\t\tU\\xG1\t\n", 1, {"IdCode", "\\xG1"}},
    {"A\t1\t\t\ttrailing backslash\\\n", 1, {"description", "escape"}},
    {"A\t1\t\t\tno newline escape\\n\n", 1, {"description", "\\n"}},
    {"A\t\\q\t\t\t\n", 1, {"size", "\\q"}},
    {kGood + "FOURTEENCHARSX\t1\t\t\t\n", 2, {"file name", "14", "13"}},
    {"A\t1\t03/15/1992\t\t\n", 1, {"date", "10", "9"}},
    {"A\t1\t\tGRAPHX\t\n", 1, {"IdCode", "6", "5"}},
    {"A\t1\t\t\t" + std::string(226, 'x') + "\n", 1, {"description", "226", "225"}},
    {"A\t1\t\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\t\t\n", 1, {"date", "10"}},
};

// PrintToString shows tabs and newlines as escapes, which keeps the source text readable on one
// line.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class FileBaseSourceErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FileBaseSourceErrorTest, NamesTheLineAndWhatIsWrong) {
  const ErrorCase& c = GetParam();
  const ParsedSource parsed = ParseSource(c.text);
  ASSERT_TRUE(parsed.error) << c.text;
  EXPECT_EQ(parsed.error->line, c.line) << parsed.error->Describe();
  const std::string described = parsed.error->Describe();
  // With a start position of 0, rfind can match only at the very beginning, so this is a test for
  // a prefix.
  EXPECT_EQ(described.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << described;
  for (const std::string& word : c.mentions) {
    EXPECT_NE(parsed.error->message.find(word), std::string::npos) << "\"" << word << "\" not in: " << described;
  }
}

INSTANTIATE_TEST_SUITE_P(BadSources, FileBaseSourceErrorTest, ::testing::ValuesIn(kErrorCases));

TEST(FileBaseSourceUnescapeTest, AnEscapeCutShortByTheEndOfTheFieldIsBad) {
  // The field ends where the view ends, even when the bytes after it would
  // complete the escape.
  const std::string_view line = "\\x4A\\x";
  // The pieces are \x4, \x, a lone backslash, and the \x at the end of the line. The first three
  // are followed in memory by the rest of a valid escape, so reading past the view would wrongly
  // succeed.
  for (const std::string_view field : {line.substr(0, 3), line.substr(0, 2), line.substr(0, 1), line.substr(4)}) {
    const Unescaped result = Unescape(field);
    EXPECT_TRUE(result.error) << field;
  }
  EXPECT_EQ(Unescape(line.substr(0, 4)).bytes, "J");
}

// ParseSource refuses such widths itself, so only a direct call gets here. Each record has one
// field too long: 14 bytes for 13, 10 for 9, 7 for 5 and 226 for 225.
TEST(FileBaseSourceEncodeTest, RefusesAFieldLongerThanItsPlace) {
  const RecordSource tooLong[] = {
      {std::string(14, 'N'), 0, "", "", ""},
      {"", 0, std::string(10, '1'), "", ""},
      {"", 0, "", "TOOLONG", ""},
      {"", 0, "", "", std::string(226, 'd')},
  };
  for (const RecordSource& source : tooLong) EXPECT_THROW(EncodeRecord(source), std::invalid_argument);
}

TEST(FileBaseSourceEncodeTest, FileBaseIsTheRecordsBackToBackWithoutHeader) {
  const RecordSource records[] = {{"FIRST.ZIP", 1, "01/01/91", "A", "one"},
                                {"SECOND.ARJ", -2, "02/02/92", "B", "two"}};
  const std::string file = EncodeFileBase(records);
  ASSERT_EQ(file.size(), 2 * kRecordSize);
  EXPECT_EQ(file.substr(0, kRecordSize), EncodeRecord(records[0]));
  EXPECT_EQ(file.substr(kRecordSize), EncodeRecord(records[1]));
  // The second name directly at kRecordSize shows that nothing separates the records.
  EXPECT_EQ(file.substr(kRecordSize, 10), "SECOND.ARJ");
  EXPECT_TRUE(EncodeFileBase({}).empty());
}

}  // namespace
}  // namespace zelvane::filebase_source
