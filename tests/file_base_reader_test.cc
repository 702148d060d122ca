/*
 * Checks how a FileBase is opened, counted and read as 338-byte records numbered from 1. Most
 * tests put bytes into an in-memory platform, open a reader on them through a fault-injecting
 * wrapper, and compare a record's fields or the failure raised. The reader keeps the length it
 * found at the open: bytes that length promised must still be there at the read, while bytes it
 * never promised come back as NUL. Some tests therefore replace the file's content between open
 * and read. The last suites check the field helpers on bare bytes, without a reader.
 */
#include "filebase/file_base_reader.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

#include <cerrno>
#include <optional>
#include <string>

#include "failure/failure.h"
#include "support/failure_of.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"
#include "support/records.h"

namespace zelvane::filebase {
namespace {

using failure::Failure;
using testing::FailureOf;
using testing::SystemRefusal;
using failure::FailureLocation;
using failure::OwnRefusal;
using testing::Refusal;
using testing::Call;
using testing::MemoryPlatform;

struct CountCase {
  std::uint64_t length;
  std::int32_t count;
};

class RecordCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(RecordCountTest, RoundsToTheNearestWholeRecordTiesToEven) {
  EXPECT_EQ(RecordCountForLength(GetParam().length), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordCountTest,
                         ::testing::Values(CountCase{0, 0}, CountCase{168, 0}, CountCase{169, 0}, CountCase{170, 1},
                                           CountCase{338, 1}, CountCase{339, 1}, CountCase{507, 2},
                                           CountCase{2 * 338 + 169, 2}, CountCase{845, 2},
                                           CountCase{3 * 338 + 169, 4}, CountCase{3 * 338 + 168, 3},
                                           CountCase{std::uint64_t{1} << 40, 2147483647}));

class FileBaseReaderTest : public ::testing::Test {
 protected:
  // The content must be in place before the reader is built, because the length is taken at the
  // open. A later AddFile of the same name changes what the open reader finds, but not the length
  // it goes by.
  FileBaseReader& OpenWith(const std::string& content) {
    memory.AddFile("FB.DAT", content);
    return opened_.emplace(platform, "FB.DAT");
  }

  // The order of these members matters: the wrapper refers to memory, and the reader works on the
  // wrapper. Members are destroyed in reverse order, so the reader goes first, while both
  // platforms still exist.
  MemoryPlatform memory;
  testing::FaultInjectingPlatform platform{memory};
  std::optional<FileBaseReader> opened_;
};

TEST_F(FileBaseReaderTest, ReadsRecordsByNumberAndZeroFillsAPartRecord) {
  const std::string first = testing::FileBaseOf({testing::Entry("A", "ONE.ZIP")});
  const std::string second = testing::FileBaseOf({testing::Entry("B", "TWO.ZIP")});
  // The file is 338 + 170 = 508 bytes long, just over one and a half records, so the count is 2.
  // The 170 bytes present reach past the id code into the description, and the other 168 must be
  // filled with NUL.
  FileBaseReader& reader = OpenWith(first + second.substr(0, 170));
  ASSERT_EQ(reader.RecordCount(), 2);

  const FileBaseRecord& part = reader.ReadRecord(2);
  EXPECT_EQ(IdCodeOf(part), "B");
  EXPECT_EQ(std::string(part.bytes.data(), 170), second.substr(0, 170));
  EXPECT_EQ(std::string(part.bytes.data() + 170, 168), std::string(168, '\0'));
  const FileBaseRecord& whole = reader.ReadRecord(1);
  EXPECT_EQ(CutAtNul(whole.FileName()), "ONE.ZIP");
  EXPECT_EQ(std::string(whole.bytes.data(), kRecordSize), first);
  // Wholly behind the end: all NUL bytes, no failure.
  EXPECT_EQ(std::string(reader.ReadRecord(5).bytes.data(), kRecordSize), std::string(kRecordSize, '\0'));
  // Record 5 starts at 4 * 338 = 1352. The read is still issued there for a full record, although
  // the file ends at 508.
  EXPECT_EQ(memory.calls().back(), "Read 1352 338");
}

// A record laid out by hand, byte by byte, behind a first record of filler:
// the reader must find each field at its own offset in the second record,
// and no byte of its neighbours (0xEE everywhere else) in it.
TEST_F(FileBaseReaderTest, FindsEveryFieldOfAHandMadeRecordAtItsOffset) {
  constexpr std::size_t kStart = 338;  // the second record
  std::string bytes(2 * 338, '\xEE');
  // Offsets are relative to the second record, so the size at 13 lands on byte 351 of the file.
  // Fields that end in NUL are passed with an explicit length, since a plain literal would lose
  // that last byte.
  const auto put = [&](std::size_t offset, std::string_view field) { bytes.replace(kStart + offset, field.size(), field); };
  put(0, std::string_view("HANDMADE.ZIP\0", 13));
  put(13, "\x78\x56\x34\x12");
  put(95, std::string_view("03/15/92\0", 9));
  put(106, "GAMES");
  // The text is 17 characters long and is padded with blanks to the full 225, so the field holds
  // no NUL and ends at offset 336, two filler bytes before the record's end.
  const std::string description = "Laid out by hand." + std::string(225 - 17, ' ');
  put(111, description);
  FileBaseReader& reader = OpenWith(bytes);
  ASSERT_EQ(reader.RecordCount(), 2);

  const filebase::FileBaseRecord& record = reader.ReadRecord(2);
  EXPECT_EQ(record.FileName(), std::string_view("HANDMADE.ZIP\0", 13));
  EXPECT_EQ(CutAtNul(record.FileName()), "HANDMADE.ZIP");
  EXPECT_EQ(record.FileSize(), 0x12345678);
  EXPECT_EQ(record.FileDate(), std::string_view("03/15/92\0", 9));
  EXPECT_EQ(IdCodeOf(record), "GAMES");
  EXPECT_EQ(record.Description(), description);
}

TEST_F(FileBaseReaderTest, OpensTheFileBaseReadOnlyWhateverItsCase) {
  memory.AddFile("fb.dat", "", true);
  FileBaseReader& reader = opened_.emplace(platform, "FB.DAT");
  EXPECT_EQ(memory.calls().back(), "OpenForReading fb.dat");
  EXPECT_EQ(reader.RecordCount(), 0);
  EXPECT_EQ(memory.OpenFileCount(), 1u);
  EXPECT_TRUE(reader.Close().ok());
  EXPECT_EQ(memory.OpenFileCount(), 0u);
}

TEST_F(FileBaseReaderTest, RefusesRecordNumbersOutsideTheFile) {
  FileBaseReader& reader = OpenWith("");
  for (std::int32_t number : {0, -1}) {
    EXPECT_EQ(FailureOf([&] { reader.ReadRecord(number); }), (Failure{63, FailureLocation::kRecordNumber}))
        << number;
  }
  // Beyond the reach of 32-bit positions: the FileBase is too large.
  EXPECT_EQ(FailureOf([&] { reader.ReadRecord(12707004); }),
            (Failure{63, FailureLocation::kRecordNumber, "FB.DAT", OwnRefusal::kFileBaseTooLarge}));
  // Record 12707003 starts at 12707002 * 338 = 4294966676 and ends at 4294967014, below 2^32 =
  // 4294967296. The next record would end at 4294967352 and is refused above. The file is empty,
  // so this read lies wholly behind the end and gives no failure.
  reader.ReadRecord(12707003);  // its end still lies below 2^32
  EXPECT_EQ(memory.calls().back(), "Read 4294966676 338") << "a position beyond 2 GiB, not wrapped";
}

// The program's own reasons name the FileBase as it is spelled on disk, as
// the system's reasons do, not as it was typed.
TEST_F(FileBaseReaderTest, OwnFailuresNameTheFileBaseAsFoundOnDisk) {
  const std::string twoRecords = testing::FileBaseOf({testing::Entry("A"), testing::Entry("B")});
  memory.AddFile("fb.dat", twoRecords);
  FileBaseReader reader(platform, "FB.DAT");
  EXPECT_EQ(FailureOf([&] { reader.ReadRecord(12707004); }),
            (Failure{63, FailureLocation::kRecordNumber, "fb.dat", OwnRefusal::kFileBaseTooLarge}));
  // The reader still goes by the 676 bytes found at the open, so record 2 is promised in full but
  // now has no bytes at all.
  memory.AddFile("fb.dat", twoRecords.substr(0, 338));
  EXPECT_EQ(FailureOf([&] { reader.ReadRecord(2); }),
            (Failure{72, FailureLocation::kRecordRead, "fb.dat", OwnRefusal::kFileBaseChanged}));
}

struct OpenFailureCase {
  const char* name;
  std::string fileName;
  Failure failure;
};

class FileBaseOpenTest : public FileBaseReaderTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(FileBaseOpenTest, RefusesWhatCannotBeRead) {
  memory.AddFile("FB.DAT", "");
  memory.AddDirectory("AREA");
  // FB.DAT would match both wildcard names, yet they are refused as typed and not resolved to it.
  // The checks below also make sure that a refused open leaves no file open.
  EXPECT_EQ(FailureOf([&] { opened_.emplace(platform, GetParam().fileName); }), GetParam().failure);
  EXPECT_EQ(memory.OpenFileCount(), 0u);
  EXPECT_EQ(memory.FileNames(), std::vector<std::string>{"FB.DAT"});  // nothing created
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileBaseOpenTest,
    ::testing::Values(OpenFailureCase{"Wildcard", "F*.DAT",
                                      {64, FailureLocation::kFileBaseOpen, "F*.DAT", OwnRefusal::kWildcardInName}},
                      OpenFailureCase{"QuestionMark", "FB.DA?",
                                      {64, FailureLocation::kFileBaseOpen, "FB.DA?", OwnRefusal::kWildcardInName}},
                      OpenFailureCase{"Empty", "", {64, FailureLocation::kFileBaseOpen}},
                      OpenFailureCase{"Directory", "AREA", SystemRefusal(75, FailureLocation::kFileBaseOpen, "AREA", EISDIR)},
                      // It vanished after the existence test: a failure, not an empty conversion.
                      OpenFailureCase{"Absent", "GONE.DAT", SystemRefusal(53, FailureLocation::kFileBaseOpen, "GONE.DAT", ENOENT)}),
    testing::CaseName());

TEST_F(FileBaseReaderTest, ReportsARefusedRead) {
  FileBaseReader& reader = OpenWith(testing::FileBaseOf({testing::Entry("A")}));
  // Set after the open, so that the open succeeds. The code is 72, as for a changed file, but the
  // reason is the system's errno and not one of the program's own.
  platform.FailStep(Call::kRead, "FB.DAT", 1, Refusal{EIO});
  EXPECT_EQ(FailureOf([&] { reader.ReadRecord(1); }), SystemRefusal(72, FailureLocation::kRecordRead, "FB.DAT", EIO));
}

// The length is the one taken at the open: a reader needs no call before
// its first read.
TEST_F(FileBaseReaderTest, ReadsWithoutAskingForTheCountFirst) {
  const std::string content = testing::FileBaseOf({testing::Entry("A"), testing::Entry("B")});
  // With 438 bytes the count would be 1, yet 100 bytes of record 2 are promised. Once the file is
  // cut to 338 they are missing. A reader that took the length only at its first read would see
  // record 2 behind the end and return NUL bytes.
  FileBaseReader& reader = OpenWith(content.substr(0, kRecordSize + 100));
  memory.AddFile("FB.DAT", content.substr(0, kRecordSize));
  EXPECT_EQ(FailureOf([&] { reader.ReadRecord(2); }),
            (Failure{72, FailureLocation::kRecordRead, "FB.DAT", OwnRefusal::kFileBaseChanged}));
}

// A FileBase of three records and a part record of 200 bytes (count 4),
// cut or grown to `lengthAtRead` after its count was taken.
struct ChangedLengthCase {
  const char* name;
  std::uint64_t lengthAtRead;
  std::int32_t record;
  bool shrank;
};

class ChangedLengthTest : public FileBaseReaderTest, public ::testing::WithParamInterface<ChangedLengthCase> {};

TEST_P(ChangedLengthTest, ARecordShorterThanTheCountedLengthPromisesIsAReadFault) {
  const ChangedLengthCase& c = GetParam();
  std::string content;
  for (const char* idCode : {"A", "B", "C", "D"}) content += testing::FileBaseOf({testing::Entry(idCode)});
  FileBaseReader& reader = OpenWith(content.substr(0, 3 * kRecordSize + 200));
  ASSERT_EQ(reader.RecordCount(), 4);
  memory.AddFile("FB.DAT", content.substr(0, static_cast<std::size_t>(c.lengthAtRead)));
  if (c.shrank) {
    EXPECT_EQ(FailureOf([&] { reader.ReadRecord(c.record); }),
              (Failure{72, FailureLocation::kRecordRead, "FB.DAT", OwnRefusal::kFileBaseChanged}));
  } else {
    // The id code ends at offset 111, inside the 200 bytes of the part record, so record 4 can be
    // told by its "D" even when it is not whole.
    EXPECT_EQ(IdCodeOf(reader.ReadRecord(c.record)), std::string(1, static_cast<char>('A' + c.record - 1)));
  }
}

// What counts is whether the promised bytes of the record asked for are still there. Record 4
// starts at 1014 and is promised 200 bytes, so losing a single one is a fault. Record 2 ends at
// 676, so a cut exactly there does not touch it. Growth is no fault either.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedLengthTest,
    ::testing::Values(ChangedLengthCase{"Unchanged", 3 * kRecordSize + 200, 4, false},
                      ChangedLengthCase{"WholeRecordCut", 2 * kRecordSize + 200, 3, true},
                      ChangedLengthCase{"RecordGone", kRecordSize, 2, true},
                      ChangedLengthCase{"PartRecordCut", 3 * kRecordSize + 199, 4, true},
                      ChangedLengthCase{"CutBehindTheRecord", 2 * kRecordSize, 2, false},
                      ChangedLengthCase{"Grown", 4 * kRecordSize, 4, false}),
    testing::CaseName());

struct FieldCase {
  std::string field;
  std::string cut;
};

class CutAtNulTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CutAtNulTest, KeepsTheBytesBeforeTheFirstNul) { EXPECT_EQ(CutAtNul(GetParam().field), GetParam().cut); }

// Fields with a NUL inside are built with an explicit length, or the literal would end at that
// NUL. A 13-byte name that fills its field has no NUL and is kept whole, and a blank before the
// NUL stays.
INSTANTIATE_TEST_SUITE_P(Cases, CutAtNulTest,
                         ::testing::Values(FieldCase{std::string("AB\0xy", 5), "AB"},
                                           FieldCase{std::string("\0ABCD", 5), ""}, FieldCase{"ABCDE", "ABCDE"},
                                           FieldCase{std::string("ab \0\0", 5), "ab "},
                                           FieldCase{std::string("TWELVE.CHARS\0", 13), "TWELVE.CHARS"},
                                           FieldCase{"THIRTEEN.CHRS", "THIRTEEN.CHRS"}));

struct SizeCase {
  std::string bytes;
  std::int32_t size;
};

class FileSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FileSizeTest, IsLittleEndianTwosComplement) {
  FileBaseRecord record;
  std::copy(GetParam().bytes.begin(), GetParam().bytes.end(), record.bytes.begin() + kFileSizeField.offset);
  EXPECT_EQ(record.FileSize(), GetParam().size);
}

// The lowest byte comes first: 2C 01 00 00 is 0x12C = 300. The top bit of the last byte is the
// sign, so 00 00 00 80 is the smallest 32-bit value, written as -2147483647 - 1 because 2147483648
// does not fit an int.
INSTANTIATE_TEST_SUITE_P(Cases, FileSizeTest,
                         ::testing::Values(SizeCase{std::string("\x2C\x01\0\0", 4), 300},
                                           SizeCase{"\xFF\xFF\xFF\xFF", -1},
                                           SizeCase{std::string("\0\0\0\x80", 4), -2147483647 - 1},
                                           SizeCase{"\xFF\xFF\xFF\x7F", 2147483647}));

}  // namespace
}  // namespace zelvane::filebase
