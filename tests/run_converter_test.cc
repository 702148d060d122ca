// The whole program on the in-memory platform: command tail in, screen,
// directory files and exit status out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_device.h"
#include "dirfile/entry_formatter.h"
#include "driver/conversion_passes.h"
#include "driver/run_converter.h"
#include "filebase/file_base_reader.h"
#include "support/case_name.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"
#include "support/records.h"
#include "support/sanitized.h"
#include "support/program_texts.h"

namespace zelvane::driver {
namespace {

using testing::Call;
using testing::Concat;
using testing::Entry;
using testing::Numbered;
using testing::FileBaseOf;
using testing::MemoryPlatform;
using testing::kBannerLines;
using testing::kUsageLines;
using testing::LogOf;
using Lines = std::vector<std::string>;

std::vector<testing::RecordSource> Appended(std::vector<testing::RecordSource> first,
                                           const std::vector<testing::RecordSource>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Lines ScreenTop(const MemoryPlatform& platform, std::size_t lines) {
  Lines screen = platform.ScreenLines();
  for (std::size_t i = lines; i < screen.size(); ++i) EXPECT_EQ(screen[i], "") << "line " << i + 1;
  screen.resize(lines);
  return screen;
}

// The entry's single line for a record made by Entry() with a description.
std::string LineOf(const std::string& fileName, const std::string& description) {
  std::string head = fileName;
  head.resize(12, ' ');
  return head + "     1234  01-02-93  " + description;
}

TEST(ConverterTest, WithoutAnArgumentShowsTheBannerAndTheUsage) {
  for (const std::string tail : {"", "   "}) {
    MemoryPlatform platform;
    EXPECT_EQ(testing::RunProgram(platform, tail), 2);
    EXPECT_EQ(ScreenTop(platform, 16), Concat({kBannerLines, kUsageLines}));
    EXPECT_EQ(platform.lineLog(), "") << "no name, so no file to tell of";
    EXPECT_EQ(platform.display().shown.cursorLine, 17);
    EXPECT_EQ(platform.display().shown.cursorColumn, 1);
    EXPECT_TRUE(platform.calls().empty()) << "no file is opened, created or searched for";
    EXPECT_TRUE(platform.display().released);
  }
}

// The name as typed, its letter case and blanks too, not as folded.
TEST(ConverterTest, ANameThatMatchesNothingShowsTheUsageAndSaysSo) {
  MemoryPlatform platform;
  EXPECT_EQ(testing::RunProgram(platform, "none.dat  x"), 2);
  EXPECT_EQ(ScreenTop(platform, 16), Concat({kBannerLines, kUsageLines}));
  EXPECT_EQ(platform.calls(), (Lines{"Look .", "Look ./NONE.DAT  X", "Look ./none.dat  x", "List ."}))
      << "both exact spellings, then the listing; nothing opened";
  EXPECT_EQ(platform.lineLog(), "zelvane: none.dat  x: no such file\n");
}

TEST(ConverterTest, ConvertsEachIdCodeIntoItsOwnFileInRecordOrder) {
  MemoryPlatform platform;
  const std::string fileBase = FileBaseOf({Entry("A", "ONE.ZIP", "first"), Entry("B", "TWO.ZIP", "second"),
                                           Entry("A", "THREE.ZIP", "third"), Entry("C", "FOUR.ZIP", "fourth"),
                                           Entry("B", "FIVE.ZIP", "fifth")});
  platform.AddFile("FB.DAT", fileBase);
  EXPECT_EQ(testing::RunProgram(platform, " fb.dat  "), 0);

  EXPECT_EQ(ScreenTop(platform, 15),
            Concat({kBannerLines,
                    {"Processing FB.DAT", "First Pass...  Building directory name list...", "",
                     "Second Pass...  Building Quorvex directory files...", "-> Building A.", "-> Building B.",
                     "-> Building C.", " - Done!"}}));
  EXPECT_EQ(platform.Content("A."), LineOf("ONE.ZIP", "first") + "\r\n" + LineOf("THREE.ZIP", "third") + "\r\n");
  EXPECT_EQ(platform.Content("B."), LineOf("TWO.ZIP", "second") + "\r\n" + LineOf("FIVE.ZIP", "fifth") + "\r\n");
  EXPECT_EQ(platform.Content("C."), LineOf("FOUR.ZIP", "fourth") + "\r\n");
  EXPECT_EQ(platform.Content("FB.DAT"), fileBase);
  EXPECT_EQ(platform.OpenFileCount(), 0u);
  // The FileBase is read R x (n + 1) times, and each line is two writes.
  EXPECT_EQ(platform.CallCount(Call::kRead), 5 * 4);
  EXPECT_EQ(platform.CallCount(Call::kWrite), 5 * 2);
}

// A whole run on the line log: the directory files it leaves, and its
// "-> Building " lines.
struct ConversionCase {
  const char* name;
  std::string fileBase;
  std::map<std::string, std::string> files;  // the directory files afterwards
  Lines buildingLines;
};

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, LeavesTheFilesAndShowsTheLinesItShould) {
  const ConversionCase& c = GetParam();
  MemoryPlatform platform;
  platform.SetNoDisplay();
  platform.AddFile(testing::kFileBaseName, c.fileBase);
  EXPECT_EQ(testing::RunProgram(platform, testing::kFileBaseName), 0) << platform.lineLog();
  Lines names = {testing::kFileBaseName};
  for (const auto& [name, content] : c.files) {
    names.push_back(name);
    EXPECT_EQ(platform.Content(name), content) << name;
  }
  std::ranges::sort(names);
  EXPECT_EQ(platform.FileNames(), names);
  const Lines log = testing::LogLinesOf(platform.lineLog());
  const Lines end = Concat({{"Second Pass...  Building Quorvex directory files..."}, c.buildingLines, {testing::kDone}});
  ASSERT_GE(log.size(), end.size());
  EXPECT_EQ(Lines(log.end() - static_cast<std::ptrdiff_t>(end.size()), log.end()), end);
  // R x (n + 1) reads: the first pass, and one more for each IdCode.
  const auto records = static_cast<int>(filebase::RecordCountForLength(c.fileBase.size()));
  EXPECT_EQ(platform.CallCount(Call::kRead), records * static_cast<int>(c.buildingLines.size() + 1));
}

ConversionCase ThreeHundredIdCodes() {
  ConversionCase c{"ThreeHundredIdCodes", {}, {}, {}};
  std::vector<testing::RecordSource> records;
  for (int i = 0; i < 300; ++i) {
    records.push_back(Entry(Numbered("I", i)));
    c.files[Numbered("I", i) + "."] = LineOf("FILE.ZIP", "") + "\r\n";
    c.buildingLines.push_back(std::string(testing::kBuilding) + Numbered("I", i) + ".");
  }
  c.fileBase = FileBaseOf(records);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionTest,
    ::testing::Values(
        // Less than half a record: none at all, and no file is made.
        ConversionCase{"EmptyFileBase", std::string(169, 'x'), {}, {}},
        // More than the 200 IdCodes the list once had room for.
        ThreeHundredIdCodes(),
        // The file named in capitals, the line as the IdCode stands.
        ConversionCase{"LowerCaseIdCode", FileBaseOf({Entry("misc", "X.ZIP", "x")}),
                       {{"MISC.", LineOf("X.ZIP", "x") + "\r\n"}}, {"-> Building misc."}},
        // IdCodes are equal only byte for byte, blanks included.
        ConversionCase{"IdCodesDifferingInATrailingBlank", FileBaseOf({Entry("A", "ONE"), Entry("A ", "TWO")}),
                       {{"A.", LineOf("ONE", "") + "\r\n"}, {"A .", LineOf("TWO", "") + "\r\n"}},
                       {"-> Building A.", "-> Building A ."}}),
    testing::CaseName());

TEST(ConverterTest, AFailureClosesTheDirectoryFileBeforeTheFileBase) {
  MemoryPlatform memory;
  memory.AddFile("FB.DAT", FileBaseOf({Entry("A", "ONE", "text")}));
  testing::FaultInjectingPlatform platform(memory);
  platform.FailStep(Call::kWrite, "A.", 2, testing::Refusal{ENOSPC});
  EXPECT_EQ(testing::RunProgram(memory, platform, "FB.DAT"), 61);
  EXPECT_EQ(memory.Content("A."), LineOf("ONE", "text"));
  ASSERT_EQ(memory.closedFiles().size(), 2u);
  EXPECT_GT(memory.closedFiles()[0], memory.closedFiles()[1]);
  EXPECT_EQ(memory.ScreenLines()[13], "Error 61 at pgm-ctr: 3207");
}

// A FileBase rewritten in place while the run reads it: the second pass
// reads what the file holds then. Records A, B, A, B; the rewrite comes
// just before the first read of the second pass (read 5), so the pass of
// A reads the new contents.
struct RewriteCase {
  const char* name;
  std::vector<testing::RecordSource> rewrittenTo;
  int exitStatus;
  std::string logEnd;
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

// The FileBase is spelled on disk otherwise than typed: the failure names
// it as on disk.
constexpr char kChangedDuringTheRun[] =
    "\nError 72 at pgm-ctr: 2105\nzelvane: fb.dat: FileBase changed while it was read\n";

class RewrittenFileBaseTest : public ::testing::TestWithParam<RewriteCase> {};

const std::vector<testing::RecordSource> kFourRecords = {Entry("A", "ONE"), Entry("B", "TWO"), Entry("A", "THREE"),
                                                         Entry("B", "FOUR")};

TEST_P(RewrittenFileBaseTest, EndsWith72WhenAPassReadsOtherRecordsThanTheFirst) {
  const RewriteCase& c = GetParam();
  MemoryPlatform memory;
  memory.SetNoDisplay();
  memory.AddFile("fb.dat", FileBaseOf(kFourRecords));
  testing::FaultInjectingPlatform platform(memory);
  int reads = 0;
  platform.WatchCalls([&](Call call, int) {
    if (call == Call::kRead && ++reads == 5) memory.AddFile("fb.dat", FileBaseOf(c.rewrittenTo));
  });
  EXPECT_EQ(testing::RunProgram(memory, platform, "Fb.Dat"), c.exitStatus);
  EXPECT_TRUE(memory.lineLog().ends_with(c.logEnd)) << memory.lineLog();
  EXPECT_EQ(memory.OpenFileCount(), 0u);
  if (c.exitStatus == 0) {
    // Exactly the records counted at the start, converted as ever.
    EXPECT_EQ(memory.Content("A."), LineOf("ONE", "") + "\r\n" + LineOf("THREE", "") + "\r\n");
    EXPECT_EQ(memory.Content("B."), LineOf("TWO", "") + "\r\n" + LineOf("FOUR", "") + "\r\n");
  } else {
    EXPECT_FALSE(memory.Exists("B.")) << "no file is begun after the pass that met the rewrite";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rewrites, RewrittenFileBaseTest,
    ::testing::Values(
        // A copy of the same length in which one record moved to another area.
        RewriteCase{"OneIdCodeChanged",
                    {Entry("A", "ONE"), Entry("B", "TWO"), Entry("B", "THREE"), Entry("B", "FOUR")},
                    72,
                    kChangedDuringTheRun},
        // Longer, and holding the area of the pass no more.
        RewriteCase{"NoneOfThePassLeft",
                    {Entry("C"), Entry("B"), Entry("C"), Entry("B"), Entry("C")},
                    72,
                    kChangedDuringTheRun},
        // Two records swapped: the same IdCodes, in another order.
        RewriteCase{"TwoRecordsSwapped",
                    {Entry("B", "TWO"), Entry("A", "ONE"), Entry("A", "THREE"), Entry("B", "FOUR")},
                    72,
                    kChangedDuringTheRun},
        // Only the bytes behind an IdCode's NUL byte rewritten: the IdCodes
        // are the same, but the FileBase was rewritten all the same.
        RewriteCase{"BehindAnIdCodesNul",
                    {Entry("A", "ONE"), Entry("B", "TWO"), Entry(std::string("A\0x", 3), "THREE"), Entry("B", "FOUR")},
                    72,
                    kChangedDuringTheRun},
        // The same bytes synced over themselves change nothing.
        RewriteCase{"SameContents", kFourRecords, 0, "\n - Done!\n"},
        // Records behind the count taken at the start are never read.
        RewriteCase{"RecordsAppended",
                    Appended(kFourRecords, {Entry("A", "FIVE"), Entry("C", "SIX")}),
                    0,
                    "\n - Done!\n"}),
    testing::CaseName());

// Another run holds the directory: nothing is created or emptied in it.
TEST(ConverterTest, ADirectoryThatAnotherRunHoldsEndsWith70BeforeTheFirstFile) {
  MemoryPlatform platform;
  platform.SetNoDisplay();
  platform.AddFile("FB.DAT", FileBaseOf(kFourRecords));
  platform.AddFile("A.", "another run's\r\n");
  platform.LockWorkingDirectoryElsewhere();
  EXPECT_EQ(testing::RunProgram(platform, "FB.DAT"), 70);
  const Lines log = testing::LogLinesOf(platform.lineLog());
  EXPECT_EQ(Lines(log.end() - 4, log.end()), (Lines{"Second Pass...  Building Quorvex directory files...", "",
                                                    "Error 70 at pgm-ctr: 3212", "zelvane: .: held by another run"}));
  EXPECT_EQ(platform.FileNames(), (Lines{"A.", "FB.DAT"}));
  EXPECT_EQ(platform.Content("A."), "another run's\r\n");
  EXPECT_EQ(platform.CallCount(Call::kOpenForWriting) + platform.CallCount(Call::kCreateExclusive), 0)
      << "only the FileBase was opened";
}

TEST(ConverterTest, WithoutADisplayTheLineLogGetsTheSameLines) {
  MemoryPlatform platform;
  platform.SetNoDisplay();
  EXPECT_EQ(testing::RunProgram(platform, "nodir/fb.dat"), 76);
  EXPECT_EQ(platform.lineLog(),
            LogOf(kBannerLines) + "\nError 76 at pgm-ctr: 1101\nzelvane: nodir: No such file or directory\n");
}

// The screen finds no memory to show the message: the line log shows it,
// and the screen keeps what it showed before.
TEST(ConverterTest, AScreenWithoutMemoryForTheMessageLeavesItOnTheLineLog) {
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", FileBaseOf({Entry("A")}));
  platform.RunOutOfMemoryShowing("Error");
  EXPECT_EQ(testing::RunProgram(platform, "f*"), 64);
  EXPECT_EQ(platform.lineLog(), "\nError 64 at pgm-ctr: 2101\nzelvane: f*: name holds a wildcard\n");
  EXPECT_EQ(ScreenTop(platform, 7), kBannerLines);
}

struct GoneCase {
  const char* name;
  std::vector<filebase_source::RecordSource> records;
  std::string goneAtText;
  int exitStatus;
  std::string lineLog;
};

class DisplayGoneTest : public ::testing::TestWithParam<GoneCase> {};

// A terminal closed under nohup: from the line on which the screen went,
// the console is the line log, that line whole.
TEST_P(DisplayGoneTest, TheLineLogTakesTheRestOfTheRun) {
  const GoneCase& c = GetParam();
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", FileBaseOf(c.records));
  platform.SetGoneAtText(c.goneAtText);
  EXPECT_EQ(testing::RunProgram(platform, "FB.DAT"), c.exitStatus);
  EXPECT_EQ(platform.lineLog(), c.lineLog);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, DisplayGoneTest,
    ::testing::Values(GoneCase{"InAProgressLine", {Entry("A"), Entry("B"), Entry("C")}, "-> Building B", 0,
                               "-> Building B.\n-> Building C.\n - Done!\n"},
                      GoneCase{"AtTheFailureMessage", {Entry("A"), Entry("")}, "Error", 75,
                               "Error 75 at pgm-ctr: 3201\nzelvane: .: Is a directory\n"},
                      GoneCase{"AtTheStart", {Entry("A")}, "ZELVANE", 0,
                               LogOf(kBannerLines) + "Processing FB.DAT\nFirst Pass...  Building directory name list...\n\n"
                                                     "Second Pass...  Building Quorvex directory files...\n"
                                                     "-> Building A.\n - Done!\n"}),
    testing::CaseName());

// A console device whose display goes with the first frame that shows
// `text` with the cursor at the start of the next line: at that line's end,
// whether a frame is drawn for each text or only for the line.
class GoneAtTheLineEndDevice final : public console::ConsoleDevice {
 public:
  explicit GoneAtTheLineEndDevice(std::string text) : text_(std::move(text)) {}

  std::unique_ptr<console::Display> OpenDisplay() override { return std::make_unique<GoingDisplay>(*this); }
  void WriteLineLog(std::string_view text) override { lineLog_ += text; }
  const std::string& lineLog() const { return lineLog_; }

 private:
  class GoingDisplay final : public console::Display {
   public:
    explicit GoingDisplay(GoneAtTheLineEndDevice& device) : device_(device) {}
    console::ScreenSize Size() const override { return {}; }
    void Show(const console::ScreenGrid& grid) override {
      const int line = grid.cursorLine - 1;
      if (device_.gone_ || grid.cursorColumn != 1 || line < 1) return;
      const auto cells = grid.Line(line);
      device_.gone_ = std::string(cells.begin(), cells.end()).find(device_.text_) != std::string::npos;
    }
    void Bell() override {}
    void Release() override {}
    bool Gone() const override { return device_.gone_; }

   private:
    GoneAtTheLineEndDevice& device_;
  };

  std::string text_;
  bool gone_ = false;
  std::string lineLog_;
};

// The line the screen went with has all of it on the line log, its end too.
TEST(ConverterTest, ADisplayThatGoesAtALineEndLeavesThatLineWholeOnTheLineLog) {
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", FileBaseOf({Entry("A"), Entry("B"), Entry("C")}));
  GoneAtTheLineEndDevice device("-> Building B.");
  EXPECT_EQ(ConvertAndReport(platform, device, "FB.DAT"), 0);
  EXPECT_EQ(device.lineLog(), "-> Building B.\n-> Building C.\n - Done!\n");
}

// No system has the memory for a screen of this size: the console cannot
// be made, and the failure must still be told, on the line log.
TEST(ConverterTest, AScreenWithoutMemoryEndsWith7OnTheLineLog) {
  if (testing::kSanitized) GTEST_SKIP() << "the sanitizer aborts on an allocation this large; the plain build runs this";
  MemoryPlatform platform;
  platform.SetScreenSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
  platform.AddFile("FB.DAT", FileBaseOf({Entry("A")}));
  EXPECT_EQ(testing::RunProgram(platform, "fb.dat"), 7);
  EXPECT_EQ(platform.lineLog(), "\nError 7 at pgm-ctr: 9001\nzelvane: out of memory\n");
  EXPECT_EQ(platform.display().frames, 0);
  EXPECT_TRUE(platform.calls().empty()) << "no file is opened before the console is there";
}

}  // namespace
}  // namespace zelvane::driver
