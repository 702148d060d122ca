// The whole program on the in-memory platform: command tail in, screen,
// directory files and exit status out.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "dirfile/entry_formatter.h"
#include "driver/conversion_passes.h"
#include "driver/run_converter.h"
#include "support/fault_platform.h"
#include "support/memory_platform.h"
#include "support/records.h"
#include "support/case_name.h"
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
    platform.SetCommandTail(tail);
    EXPECT_EQ(RunConverter(platform), 2);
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
  platform.SetCommandTail("none.dat  x");
  EXPECT_EQ(RunConverter(platform), 2);
  EXPECT_EQ(ScreenTop(platform, 16), Concat({kBannerLines, kUsageLines}));
  EXPECT_EQ(platform.calls(), Lines{"FindFirst NONE.DAT  X"});
  EXPECT_EQ(platform.lineLog(), "zelvane: none.dat  x: no such file\n");
}

TEST(ConverterTest, ConvertsEachIdCodeIntoItsOwnFileInRecordOrder) {
  MemoryPlatform platform;
  const std::string fileBase = FileBaseOf({Entry("A", "ONE.ZIP", "first"), Entry("B", "TWO.ZIP", "second"),
                                           Entry("A", "THREE.ZIP", "third"), Entry("C", "FOUR.ZIP", "fourth"),
                                           Entry("B", "FIVE.ZIP", "fifth")});
  platform.AddFile("FB.DAT", fileBase);
  platform.SetCommandTail(" fb.dat  ");
  EXPECT_EQ(RunConverter(platform), 0);

  EXPECT_EQ(ScreenTop(platform, 15),
            Concat({kBannerLines,
                    {"Processing FB.DAT", "First Pass...  Building directory name list...", "",
                     "Second Pass...  Building Quorvex directory files...", "-> Building A.", "-> Building B.",
                     "-> Building C.", " - Done!"}}));
  EXPECT_EQ(platform.Content("A."), LineOf("ONE.ZIP", "first") + "\r\n" + LineOf("THREE.ZIP", "third") + "\r\n");
  EXPECT_EQ(platform.Content("B."), LineOf("TWO.ZIP", "second") + "\r\n" + LineOf("FIVE.ZIP", "fifth") + "\r\n");
  EXPECT_EQ(platform.Content("C."), LineOf("FOUR.ZIP", "fourth") + "\r\n");
  EXPECT_EQ(platform.Content("FB.DAT"), fileBase);
  EXPECT_EQ(platform.OpenHandleCount(), 0u);
  // The FileBase is read R x (n + 1) times, and each line is two writes.
  EXPECT_EQ(platform.CallCount(Call::kReadAt), 5 * 4);
  EXPECT_EQ(platform.CallCount(Call::kWrite), 5 * 2);
}

TEST(ConverterTest, AnEmptyFileBaseCreatesNoFile) {
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", std::string(169, 'x'));
  platform.SetCommandTail("FB.DAT");
  EXPECT_EQ(RunConverter(platform), 0);
  EXPECT_EQ(ScreenTop(platform, 12),
            Concat({kBannerLines,
                    {"Processing FB.DAT", "First Pass...  Building directory name list...", "",
                     "Second Pass...  Building Quorvex directory files...", " - Done!"}}));
  EXPECT_EQ(platform.FileNames(), Lines{"FB.DAT"});
  EXPECT_EQ(platform.CallCount(Call::kReadAt), 0);
}

TEST(ConverterTest, ConvertsMoreThanTwoHundredIdCodes) {
  std::vector<testing::RecordSource> records;
  for (int i = 0; i < 300; ++i) records.push_back(Entry(Numbered("I", i)));
  MemoryPlatform platform;
  platform.SetNoDisplay();
  platform.AddFile("FB.DAT", FileBaseOf(records));
  platform.SetCommandTail("FB.DAT");
  EXPECT_EQ(RunConverter(platform), 0);
  EXPECT_EQ(platform.FileNames().size(), 301u);
  EXPECT_EQ(platform.Content("I299."), LineOf("FILE.ZIP", "") + "\r\n");
  EXPECT_TRUE(platform.lineLog().ends_with("-> Building I299.\n - Done!\n"));
}

TEST(ConverterTest, ALowerCaseIdCodeNamesItsFileInCapitals) {
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", FileBaseOf({Entry("misc", "X.ZIP", "x")}));
  platform.SetCommandTail("FB.DAT");
  EXPECT_EQ(RunConverter(platform), 0);
  EXPECT_EQ(platform.ScreenLines()[11], "-> Building misc.");
  EXPECT_EQ(platform.Content("MISC."), LineOf("X.ZIP", "x") + "\r\n");
}

TEST(ConverterTest, IdCodesDifferingInATrailingBlankAreTwoFiles) {
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", FileBaseOf({Entry("A", "ONE"), Entry("A ", "TWO")}));
  platform.SetCommandTail("FB.DAT");
  EXPECT_EQ(RunConverter(platform), 0);
  EXPECT_EQ(platform.Content("A."), LineOf("ONE", "") + "\r\n");
  EXPECT_EQ(platform.Content("A ."), LineOf("TWO", "") + "\r\n");
}

TEST(ConverterTest, AnEmptyIdCodeFailsAfterTheEarlierFilesAreComplete) {
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", FileBaseOf({Entry("A", "ONE"), Entry("", "TWO"), Entry("B", "THREE")}));
  platform.SetCommandTail("FB.DAT");
  EXPECT_EQ(RunConverter(platform), 75);
  const Lines screen = platform.ScreenLines();
  EXPECT_EQ(screen[11], "-> Building A.");
  EXPECT_EQ(screen[12], "");
  EXPECT_EQ(screen[13], "Error 75 at pgm-ctr: 3202");
  EXPECT_EQ(platform.Content("A."), LineOf("ONE", "") + "\r\n");
  EXPECT_FALSE(platform.Exists("B."));
  EXPECT_EQ(platform.OpenHandleCount(), 0u);
  // The prompt's line: the start of the one below the message.
  EXPECT_EQ(platform.display().shown.cursorLine, 15);
  EXPECT_EQ(platform.display().shown.cursorColumn, 1);
}

TEST(ConverterTest, AWildcardArgumentIsRefusedBeforeAnyProgressLine) {
  MemoryPlatform platform;
  platform.AddFile("FB.DAT", FileBaseOf({Entry("A")}));
  platform.SetCommandTail("f*");
  EXPECT_EQ(RunConverter(platform), 64);
  EXPECT_EQ(ScreenTop(platform, 9), Concat({kBannerLines, {"", "Error 64 at pgm-ctr: 2101"}}));
  EXPECT_EQ(platform.lineLog(), "zelvane: F*: name holds a wildcard\n");
}

TEST(ConverterTest, AFailureClosesTheDirectoryFileBeforeTheFileBase) {
  MemoryPlatform memory;
  memory.AddFile("FB.DAT", FileBaseOf({Entry("A", "ONE", "text")}));
  memory.SetCommandTail("FB.DAT");
  testing::FaultInjectingPlatform platform(memory);
  platform.FailCall(Call::kWrite, 2, platform::DosStatus::DiskFull());
  EXPECT_EQ(RunConverter(platform), 61);
  EXPECT_EQ(memory.Content("A."), LineOf("ONE", "text"));
  ASSERT_EQ(memory.closedHandles().size(), 2u);
  EXPECT_GT(memory.closedHandles()[0], memory.closedHandles()[1]);
  EXPECT_EQ(memory.ScreenLines()[13], "Error 61 at pgm-ctr: 3207");
}

TEST(ConverterTest, WithoutADisplayTheLineLogGetsTheSameLines) {
  MemoryPlatform platform;
  platform.SetNoDisplay();
  platform.SetCommandTail("nodir/fb.dat");
  EXPECT_EQ(RunConverter(platform), 76);
  // A refusal of the system carries no reason yet: no diagnostic line.
  EXPECT_EQ(platform.lineLog(), LogOf(kBannerLines) + "\nError 76 at pgm-ctr: 1101\n");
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
  platform.SetCommandTail("FB.DAT");
  platform.SetGoneAtText(c.goneAtText);
  EXPECT_EQ(RunConverter(platform), c.exitStatus);
  EXPECT_EQ(platform.lineLog(), c.lineLog);
}

INSTANTIATE_TEST_SUITE_P(
    Converter, DisplayGoneTest,
    ::testing::Values(GoneCase{"InAProgressLine", {Entry("A"), Entry("B"), Entry("C")}, "-> Building B", 0,
                               "-> Building B.\n-> Building C.\n - Done!\n"},
                      GoneCase{"AtTheFailureMessage", {Entry("A"), Entry("")}, "Error", 75,
                               "Error 75 at pgm-ctr: 3202\n"},
                      GoneCase{"AtTheStart", {Entry("A")}, "ZELVANE", 0,
                               LogOf(kBannerLines) + "Processing FB.DAT\nFirst Pass...  Building directory name list...\n\n"
                                                     "Second Pass...  Building Quorvex directory files...\n"
                                                     "-> Building A.\n - Done!\n"}),
    testing::CaseName());

// No system has the memory for a screen of this size: the console cannot
// be made, and the failure must still be told, on the line log.
TEST(ConverterTest, AScreenWithoutMemoryEndsWith7OnTheLineLog) {
  if (testing::kSanitized) GTEST_SKIP() << "the sanitizer aborts on an allocation this large; the plain build runs this";
  MemoryPlatform platform;
  platform.SetScreenSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
  platform.SetCommandTail("fb.dat");
  platform.AddFile("FB.DAT", FileBaseOf({Entry("A")}));
  EXPECT_EQ(RunConverter(platform), 7);
  EXPECT_EQ(platform.lineLog(), "\nError 7 at pgm-ctr: 9001\nzelvane: out of memory\n");
  EXPECT_EQ(platform.display().frames, 0);
  EXPECT_TRUE(platform.calls().empty()) << "no file is opened before the console is there";
}

}  // namespace
}  // namespace zelvane::driver
