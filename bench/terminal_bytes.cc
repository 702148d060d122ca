// Written here, not taken from a tool: it counts the bytes a run sends to
// its terminal, and a terminal that shrinks after the first frame.
//
// terminal_bytes [--before OLD_PROGRAM] PROGRAM SAMPLE_FILEBASE
//
// What a run sends to its terminal, in bytes: for the sample FileBase and
// for generated ones of 300 and 5,000 IdCodes (one realistic record each),
// the converter runs on a pseudo-terminal of 80 x 25, of 300 x 100, and of
// 80 x 25 made 60 x 15 as soon as the program has drawn its first frame (a
// terminal smaller than the console), and once more without a terminal for
// the bytes of its line log. Every byte that arrives at the terminal's side
// is counted, the line ends its driver makes of line feeds included.
//
// It prints per run the bytes, and per terminal the bytes of a progress
// line once the screen is full (the runs of 5,000 and of 300 IdCodes
// differ by 4,700 progress lines) against the line's own text; with
// --before, the same for an older build of the converter, run turn about
// with PROGRAM. Counts bytes, not time: the same on every machine. Exits 1
// when a run fails.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filebase_source.h"
#include "realistic_records.h"
#include "support/child_process.h"
#include "support/program_texts.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFailed = 1;
using zelvane::testing::kFileBaseName;

struct TerminalCase {
  const char* name;
  unsigned short width;
  unsigned short height;
  // The size it takes once the first frame has arrived; 0: none.
  unsigned short laterWidth = 0;
  unsigned short laterHeight = 0;
};

constexpr std::array<TerminalCase, 3> kTerminals = {{
    {"80 x 25", 80, 25},
    {"300 x 100", 300, 100},
    {"80 x 25 made 60 x 15", 80, 25, 60, 15},
}};

struct Input {
  std::string name;
  int idCodes;  // 0: the sample, as it is
};

// One run: the bytes its terminal (or its line log) received.
struct Count {
  bool ok = false;
  std::uint64_t bytes = 0;
};

// A terminal that takes control sequences and colours, whoever runs this.
std::vector<std::string> ColourTerminalEnvironment() {
  std::vector<std::string> environment = {"TERM=xterm"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (!text.starts_with("TERM=") && !text.starts_with("NO_COLOR=")) environment.emplace_back(text);
  }
  return environment;
}

bool Ended(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads everything until every descriptor of the other side is closed.
std::uint64_t Drain(int fd, const std::optional<winsize>& resizeAfterFirst) {
  std::array<char, 65536> buffer{};
  std::uint64_t total = 0;
  bool resized = !resizeAfterFirst;
  while (true) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return total;  // EIO from a terminal, 0 from a pipe
    total += static_cast<std::uint64_t>(got);
    if (!resized) {
      ioctl(fd, TIOCSWINSZ, &*resizeAfterFirst);  // its process group gets SIGWINCH
      resized = true;
    }
  }
}

Count OnTerminal(const std::string& program, const fs::path& directory, const TerminalCase& terminal) {
  const std::vector<std::string> environment = ColourTerminalEnvironment();
  zelvane::testing::ChildSetup setup;
  setup.workingDirectory = directory.string();
  int master = -1;
  const pid_t pid = zelvane::testing::StartOnPseudoTerminal({program, kFileBaseName}, &environment, setup,
                                                            terminal.width, terminal.height, &master);
  if (pid < 0) return {};
  std::optional<winsize> later;
  if (terminal.laterWidth != 0) later = winsize{terminal.laterHeight, terminal.laterWidth, 0, 0};
  const std::uint64_t bytes = Drain(master, later);
  close(master);
  return {Ended(pid), bytes};
}

// Without a controlling terminal: the console is the line log on stderr.
Count WithoutTerminal(const std::string& program, const fs::path& directory) {
  int log[2];
  if (pipe2(log, O_CLOEXEC) != 0) return {};
  zelvane::testing::ChildSetup setup;
  setup.ownSession = true;
  setup.workingDirectory = directory.string();
  setup.standardInput = setup.standardOutput = zelvane::testing::kNullDevice;
  setup.standardError = log[1];
  const pid_t pid = zelvane::testing::StartProgram({program, kFileBaseName}, ColourTerminalEnvironment(), setup);
  close(log[1]);
  if (pid < 0) {
    close(log[0]);
    return {};
  }
  const std::uint64_t bytes = Drain(log[0], std::nullopt);
  close(log[0]);
  return {Ended(pid), bytes};
}

// Leaves only the FileBase in the directory: every run starts alike.
void RemoveOutputs(const fs::path& directory) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename() != kFileBaseName) fs::remove_all(entry.path());
  }
}

bool WriteFileBase(const Input& input, const fs::path& sample, const fs::path& to) {
  if (input.idCodes == 0) return fs::copy_file(sample, to, fs::copy_options::overwrite_existing);
  zelvane::bench::RecordGenerator generator(1992);
  std::string bytes;
  for (const std::string& idCode : zelvane::bench::AreaIdCodes(input.idCodes)) {
    bytes += zelvane::filebase_source::EncodeRecord(generator.Next(idCode));
  }
  std::ofstream file(to, std::ios::binary);
  file << bytes;
  return static_cast<bool>(file.flush());
}

struct Program {
  const char* label;
  std::string path;
  // Per input: the line log, then each terminal.
  std::vector<std::vector<Count>> counts;
};

double PerLine(std::uint64_t many, std::uint64_t few, int lines) {
  return (static_cast<double>(many) - static_cast<double>(few)) / lines;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "terminal_bytes: %s\n", message.c_str());
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Program> programs;
  int first = 1;
  if (argc > 2 && std::string_view(argv[1]) == "--before") {
    programs.push_back({"before", fs::absolute(argv[2]).string(), {}});
    first = 3;
  }
  if (argc - first != 2) return Fail("usage: terminal_bytes [--before OLD_PROGRAM] PROGRAM SAMPLE_FILEBASE");
  programs.push_back({"after", fs::absolute(argv[first]).string(), {}});
  const fs::path sample = argv[first + 1];
  const std::vector<Input> inputs = {{"sample", 0}, {"300 IdCodes", 300}, {"5,000 IdCodes", 5000}};

  std::error_code error;
  const fs::path scratch = fs::temp_directory_path() / ("terminal_bytes." + std::to_string(getpid()));
  fs::create_directories(scratch, error);
  if (error) return Fail("cannot make " + scratch.string());
  int status = 0;
  for (const Input& input : inputs) {
    if (!WriteFileBase(input, sample, scratch / kFileBaseName)) {
      status = Fail("cannot write the FileBase of " + input.name);
      break;
    }
    for (Program& program : programs) program.counts.emplace_back();
    // Each run of the one program right after the same run of the other.
    for (std::size_t run = 0; run <= kTerminals.size(); ++run) {
      for (Program& program : programs) {
        RemoveOutputs(scratch);
        const Count count = run == 0 ? WithoutTerminal(program.path, scratch)
                                     : OnTerminal(program.path, scratch, kTerminals[run - 1]);
        if (!count.ok) status = Fail(std::string("a run of ") + program.label + " failed on " + input.name);
        program.counts.back().push_back(count);
      }
    }
  }
  fs::remove_all(scratch, error);
  if (status != 0) return status;

  std::printf("Bytes sent to the terminal (log: the line log's bytes for the same run)\n\n");
  std::printf("%-14s %-22s", "input", "terminal");
  for (const Program& program : programs) std::printf(" %12s %8s", program.label, "x log");
  std::printf("\n");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::uint64_t log = programs.back().counts[i][0].bytes;
    std::printf("%-14s %-22s", inputs[i].name.c_str(), "log");
    for (const Program& program : programs) std::printf(" %12llu %8s", static_cast<unsigned long long>(program.counts[i][0].bytes), "");
    std::printf("\n");
    for (std::size_t t = 0; t < kTerminals.size(); ++t) {
      std::printf("%-14s %-22s", inputs[i].name.c_str(), kTerminals[t].name);
      for (const Program& program : programs) {
        const std::uint64_t bytes = program.counts[i][t + 1].bytes;
        std::printf(" %12llu %8.3f", static_cast<unsigned long long>(bytes), static_cast<double>(bytes) / static_cast<double>(log));
      }
      std::printf("\n");
    }
  }

  // The runs of 5,000 and 300 IdCodes differ by 4,700 progress lines, all
  // of them on a full screen; their line log by the same lines, each its
  // text and "\n".
  constexpr int kLines = 5000 - 300;
  const double text = PerLine(programs.back().counts[2][0].bytes, programs.back().counts[1][0].bytes, kLines) - 1;
  std::printf("\nBytes per progress line on a full screen (the line's text: %.2f bytes)\n\n", text);
  std::printf("%-22s", "terminal");
  for (const Program& program : programs) std::printf(" %12s", program.label);
  std::printf(" %12s\n", "text + 8");
  bool withinTarget = true;
  for (std::size_t t = 0; t < kTerminals.size(); ++t) {
    std::printf("%-22s", kTerminals[t].name);
    for (const Program& program : programs) {
      std::printf(" %12.2f", PerLine(program.counts[2][t + 1].bytes, program.counts[1][t + 1].bytes, kLines));
    }
    const double after = PerLine(programs.back().counts[2][t + 1].bytes, programs.back().counts[1][t + 1].bytes, kLines);
    withinTarget = withinTarget && after <= text + 8;
    std::printf(" %12.2f\n", text + 8);
  }

  // The whole run against the line log: within 1.3 times its bytes and
  // one screen's cells.
  bool withinLog = true;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const double log = static_cast<double>(programs.back().counts[i][0].bytes);
    for (std::size_t t = 0; t < kTerminals.size(); ++t) {
      const double screen = static_cast<double>(kTerminals[t].width) * kTerminals[t].height;
      withinLog = withinLog && static_cast<double>(programs.back().counts[i][t + 1].bytes) <= 1.3 * log + screen;
    }
  }
  std::printf("\nafter: a progress line %s its text + 8 bytes on every terminal; every run %s 1.3 x its line log + one screen\n",
              withinTarget ? "within" : "NOT within", withinLog ? "within" : "NOT within");
  return 0;
}
