// The built program with chosen Linux calls made to fail, by strace's fault
// injection: an interrupted call is asked again (and an interrupted close
// is not, for the descriptor is gone all the same), so the run is what a
// clean one is; a call the system refuses ends the run with the failure of
// the step that made it. strace's -P keeps the injection to the calls on
// the files a case names, away from the loader and the runtime.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/conversion_runs.h"
#include "support/records.h"
#include "support/program_texts.h"
#include "support/requirements.h"
#include "support/sanitized.h"
#include "support/temporary_directory.h"
#include "support/terminal_runner.h"
#include "support/test_files.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr char kOldList[] = "an old list\r\n";

// The sanitized build's leak check cannot run under a tracer, and says so
// on standard error.
const std::vector<std::string> kTracedEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
// A run under strace takes longer than one without.
constexpr int kTracedRunSeconds = 60;

// Installed is not enough: a container may forbid tracing.
bool StraceMayTrace() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

// The descriptors the trace shows closed again with no open in between.
std::set<std::string> ClosedTwice(const std::string& traced) {
  std::istringstream lines(traced);
  const std::regex opened(R"(openat\(.*\) = (\d+)$)");
  const std::regex closed(R"(close\((\d+)\))");
  std::set<std::string> open;
  std::set<std::string> twice;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, opened)) {
      open.insert(match[1]);
    } else if (std::regex_search(line, match, closed) && open.erase(match[1]) == 0) {
      twice.insert(match[1]);
    }
  }
  return twice;
}

// The calls a fault is kept to: the ones on these files, by their paths.
enum class Target {
  kFileBase,         // reads of the FileBase
  kDirectoryFiles,   // the directory files the sample gives
  kEveryFile,        // both
  kWorkingDirectory, // the listing of the directory the search looks in
};

struct SyscallFault {
  const char* name;
  const char* syscall;
  const char* error;
  const char* when;          // strace's when=: which of the calls on the target
  Target target;
  bool oldFiles;             // the directory files exist from an earlier run
  int exitStatus;            // 0: the run is what a clean one is
  std::string message = "";     // for a failure: its message,
  std::string diagnostic = "";  // and the line after it
  std::string argument = kFileBaseName;
};

void PrintTo(const SyscallFault& c, std::ostream* out) { *out << c.name; }

class SyscallFaultTest : public ::testing::TestWithParam<SyscallFault> {
 protected:
  // The sample in `directory` as FB.DAT, and its directory files from an
  // earlier run when `oldFiles`.
  static void LayOut(const std::string& directory, const Files& outputs, bool oldFiles) {
    PlaceSample(directory);
    if (!oldFiles) return;
    for (const auto& [name, content] : outputs) WriteFile(directory + "/" + name, kOldList);
  }

  static RunOptions Traced(const std::string& directory, std::vector<std::string> prefix, const std::string& argument) {
    RunOptions options = ConverterRun().In(directory).With({argument}).Within(kTracedRunSeconds);
    options.commandPrefix = std::move(prefix);
    options.environment = kTracedEnvironment;
    return options;
  }

  static std::vector<std::string> PathsOf(Target target, const std::string& directory, const Files& outputs) {
    std::vector<std::string> paths;
    // A file by its path (calls on a descriptor) and by its name (opens).
    const auto add = [&](const std::string& name) {
      paths.push_back(directory + "/" + name);
      paths.push_back(name);
    };
    if (target == Target::kFileBase || target == Target::kEveryFile) add(kFileBaseName);
    if (target == Target::kDirectoryFiles || target == Target::kEveryFile) {
      for (const auto& [name, content] : outputs) add(name);
    }
    if (target == Target::kWorkingDirectory) paths.push_back(directory);
    return paths;
  }
};

TEST_P(SyscallFaultTest, EndsAsTheCallSays) {
  ZELVANE_SKIP_WITHOUT_TOOL("strace");
  if (!StraceMayTrace()) GTEST_SKIP() << "strace may not trace here: it injects the faults";
  const SyscallFault& c = GetParam();

  const CleanRun clean = RunCleanly(Sample());
  ASSERT_EQ(clean.run.exitStatus, 0) << clean.run.stderrBytes;
  Files outputs = clean.files;
  outputs.erase(kFileBaseName);
  ASSERT_FALSE(outputs.empty());

  TemporaryDirectory directory;
  LayOut(directory.path(), outputs, c.oldFiles);
  const std::string trace = directory / "strace.out";
  std::vector<std::string> prefix = {"strace", "--quiet=all", "-f", "-o", trace, "-e", std::string("trace=openat,") + c.syscall, "-e",
                                     std::string("inject=") + c.syscall + ":error=" + c.error + ":when=" + c.when};
  for (const std::string& path : PathsOf(c.target, directory.path(), outputs)) {
    prefix.push_back("-P");
    prefix.push_back(path);
  }
  const ProcessRun run = RunWithoutTerminal(Traced(directory.path(), prefix, c.argument));
  const std::string traced = ReadFile(trace);
  fs::remove(trace);
  ASSERT_NE(traced.find("(INJECTED)"), std::string::npos) << "no call was made to fail:\n" << traced;

  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.stderrBytes;
  // An interrupted close has released its descriptor: closing it again
  // could close one opened meanwhile.
  EXPECT_EQ(ClosedTwice(traced), std::set<std::string>{});
  Files left = EntriesOf(directory.path());
  EXPECT_EQ(left[kFileBaseName], Sample()) << "the FileBase is never changed";
  if (c.exitStatus == 0) {
    EXPECT_EQ(run.stderrBytes, clean.run.stderrBytes);
    left.erase(kFileBaseName);
    EXPECT_EQ(left, outputs) << "the directory files are those of a clean run";
  } else {
    const Lines lines = LogLinesOf(run.stderrBytes);
    ASSERT_GE(lines.size(), 2u) << run.stderrBytes;
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{c.message, c.diagnostic}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SyscallFaultTest,
    ::testing::Values(
        // Interrupted once, each of them: asked again.
        SyscallFault{"EveryReadInterrupted", "pread64", "EINTR", "1+2", Target::kFileBase, false, 0},
        SyscallFault{"EveryWriteInterrupted", "write", "EINTR", "1+2", Target::kDirectoryFiles, false, 0},
        SyscallFault{"EveryCutOfAnOldFileInterrupted", "ftruncate", "EINTR", "1+2", Target::kDirectoryFiles, true,
                     0},
        // Interrupted closes: the descriptor is gone all the same.
        SyscallFault{"EveryOtherCloseInterrupted", "close", "EINTR", "1+2", Target::kEveryFile, false, 0},
        // Refused.
        SyscallFault{"FirstPassReadFails", "pread64", "EIO", "3", Target::kFileBase, false, 72,
                     "Error 72 at pgm-ctr: 2104",
                     "zelvane: FB.DAT: Input/output error"},
        SyscallFault{"SecondPassReadFails", "pread64", "EIO", "40", Target::kFileBase, false, 72,
                     "Error 72 at pgm-ctr: 2104",
                     "zelvane: FB.DAT: Input/output error"},
        SyscallFault{"RewindOfAnOldFileFails", "lseek", "EIO", "1", Target::kDirectoryFiles, true, 72,
                     "Error 72 at pgm-ctr: 3203",
                     "zelvane: UTIL.: Input/output error"},
        SyscallFault{"EmptyingAnOldFileFails", "ftruncate", "EIO", "1", Target::kDirectoryFiles, true, 72,
                     "Error 72 at pgm-ctr: 3204",
                     "zelvane: UTIL.: Input/output error"},
        SyscallFault{"FindingTheEndOfANewFileFails", "lseek", "EIO", "1", Target::kDirectoryFiles, false, 72,
                     "Error 72 at pgm-ctr: 3208",
                     "zelvane: UTIL.: Input/output error"},
        SyscallFault{"CuttingANewFileFails", "ftruncate", "EIO", "1", Target::kDirectoryFiles, false, 72,
                     "Error 72 at pgm-ctr: 3208",
                     "zelvane: UTIL.: Input/output error"},
        // The first batch of entries came; the next read of the directory
        // fails. A pattern: a name without a wildcard is looked at, not
        // searched for.
        SyscallFault{"ListingFailsHalfWay", "getdents64", "EIO", "2", Target::kWorkingDirectory, false, 72,
                     "Error 72 at pgm-ctr: 1101",
                     "zelvane: .: Input/output error", "FB.DA?"}),
    CaseName());

// One interruption at each file call of a run in turn, whatever the call
// (the look at a name, the listing of a directory, an open, a read, a
// write, a lock, a close), and two in a row (the call and the first time
// it is asked again): the run is what a clean one is, every time. The
// FileBase is given in other letter case than its directory and its name
// have on disk, so that the lookup lists both directories, and the
// directory files are there from an earlier run or are not.
class InterruptedCallTest : public ::testing::TestWithParam<bool> {
 protected:
  static constexpr char kTyped[] = "Data/Fb.dat";
  static constexpr std::array kCalls = {"openat", "newfstatat", "getdents64", "flock",   "lseek",
                                        "pread64", "write",      "ftruncate",  "close"};

  void LayOut(const TemporaryDirectory& directory) const {
    fs::create_directory(directory / "data");
    WriteFile(directory / "data/fb.dat",
              FileBaseOf({Entry("A", "ONE.ZIP", "first"), Entry("B", "TWO.ZIP", "second"),
                          Entry("A", "THREE.ZIP", "third")}));
    if (!GetParam()) return;
    for (const char* name : {"A.", "B."}) WriteFile(directory / name, kOldList);
  }

  // Every name under which the run reaches its files: as it spells them in
  // its calls, and as the descriptors' paths.
  static std::vector<std::string> Traced(const TemporaryDirectory& directory) {
    std::vector<std::string> options;
    for (const std::string name : {".", "DATA", "data", "DATA/FB.DAT", "Data/Fb.dat", "data/FB.DAT",
                                   "data/Fb.dat", "data/fb.dat", "A.", "B."}) {
      options.insert(options.end(), {"-P", name});
      if (name != ".") options.insert(options.end(), {"-P", directory / name});
    }
    options.insert(options.end(), {"-P", directory.path()});
    return options;
  }

  static RunOptions Traced(const TemporaryDirectory& directory, const std::string& trace, const std::string& inject) {
    std::vector<std::string> prefix = {"strace", "--quiet=all", "-f", "-o", trace, "-e", "trace=" + Joined()};
    if (!inject.empty()) prefix.insert(prefix.end(), {"-e", inject});
    const std::vector<std::string> paths = Traced(directory);
    prefix.insert(prefix.end(), paths.begin(), paths.end());
    RunOptions options = ConverterRun().In(directory).With({kTyped}).Within(kTracedRunSeconds);
    options.commandPrefix = std::move(prefix);
    return options;
  }

  static std::string Joined() {
    std::string joined;
    for (const char* call : kCalls) joined += (joined.empty() ? "" : ",") + std::string(call);
    return joined;
  }

  // How many times each call is made on the run's files.
  static std::map<std::string, int> CallsIn(const std::string& traced) {
    std::map<std::string, int> counts;
    std::istringstream lines(traced);
    for (std::string line; std::getline(lines, line);) {
      for (const char* call : kCalls) {
        if (line.find(std::string(" ") + call + "(") != std::string::npos) ++counts[call];
      }
    }
    return counts;
  }
};

TEST_P(InterruptedCallTest, RunIsACleanOneAtEveryCall) {
  if (kSanitized) GTEST_SKIP() << "the leak checker cannot run under strace; the plain build runs this";
  ZELVANE_SKIP_WITHOUT_TOOL("strace");
  if (!StraceMayTrace()) GTEST_SKIP() << "strace may not trace here: it injects the faults";

  TemporaryDirectory cleanDirectory;
  LayOut(cleanDirectory);
  const std::string cleanTrace = cleanDirectory / "strace.out";
  const ProcessRun clean = RunWithoutTerminal(Traced(cleanDirectory, cleanTrace, ""));
  const std::map<std::string, int> calls = CallsIn(ReadFile(cleanTrace));
  fs::remove(cleanTrace);
  ASSERT_EQ(clean.exitStatus, 0) << clean.stderrBytes;
  ASSERT_GT(calls.at("getdents64"), 0) << "the lookup lists the directories";
  const Files outputs = EntriesOf(cleanDirectory.path());

  // strace's when=: the nth call alone, and it with the next one.
  std::vector<std::string> interruptions;
  for (const auto& [call, count] : calls) {
    for (int nth = 1; nth <= count; ++nth) {
      const std::string once = call + ":error=EINTR:when=" + std::to_string(nth);
      interruptions.push_back(once);
      interruptions.push_back(once + ".." + std::to_string(nth + 1));
    }
  }
  for (const std::string& interruption : interruptions) {
    SCOPED_TRACE(interruption);
    TemporaryDirectory directory;
    LayOut(directory);
    const std::string trace = directory / "strace.out";
    const ProcessRun run = RunWithoutTerminal(Traced(directory, trace, "inject=" + interruption));
    const std::string traced = ReadFile(trace);
    fs::remove(trace);
    ASSERT_NE(traced.find("(INJECTED)"), std::string::npos) << traced;
    EXPECT_EQ(run.exitStatus, clean.exitStatus) << run.stderrBytes;
    EXPECT_EQ(run.stderrBytes, clean.stderrBytes);
    EXPECT_EQ(EntriesOf(directory.path()), outputs);
  }
}

INSTANTIATE_TEST_SUITE_P(DirectoryFiles, InterruptedCallTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& old) { return old.param ? "Old" : "New"; });

// An entry that matched the search but is gone when the search looks at
// it is no match: nothing is found, and the usage is shown.
TEST(VanishedEntryTest, IsNoMatch) {
  ZELVANE_SKIP_WITHOUT_TOOL("strace");
  if (!StraceMayTrace()) GTEST_SKIP() << "strace may not trace here: it injects the faults";
  TemporaryDirectory directory;
  const std::string trace = directory / "strace.out";
  RunOptions options = In(directory, {PlaceSample(directory)});
  options.commandPrefix = {"strace", "--quiet=all", "-f", "-o", trace, "-e", "trace=newfstatat,stat,lstat", "-e",
                           "inject=newfstatat,stat,lstat:error=ENOENT", "-P", std::string("./") + kFileBaseName};
  options.environment = kTracedEnvironment;
  const ProcessRun run = RunWithoutTerminal(options);
  const std::string traced = ReadFile(trace);
  fs::remove(trace);
  ASSERT_NE(traced.find("(INJECTED)"), std::string::npos) << "the search never looked at the entry:\n" << traced;
  EXPECT_EQ(run.exitStatus, 2) << run.stderrBytes;
  EXPECT_EQ(LogLinesOf(run.stderrBytes),
            Concat({kBannerLines, kUsageLines, {std::string("zelvane: ") + kFileBaseName + ": no such file"}}));
  Files left = EntriesOf(directory.path());
  EXPECT_EQ(left.begin()->first, kFileBaseName);
  EXPECT_EQ(left.size(), 1u) << "no directory file is made";
}

}  // namespace
}  // namespace zelvane::testing
