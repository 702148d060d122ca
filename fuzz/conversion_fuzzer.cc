// A whole FileBase of any bytes through both passes, on the in-memory
// platform of the unit tests.
//
// The input is the FileBase file. The properties below hold whatever its
// bytes, and are stated in terms of what the converter itself reads (its
// record reader, its IdCodes, its disk names), so that they say how the
// parts fit together rather than redo them:
//   - the run ends with " - Done!" and status 0, or with one failure whose
//     number is the exit status, at the step that made a directory file;
//   - the second pass builds exactly the IdCodes the first pass listed, in
//     that order, and only files of those names exist afterwards;
//   - nothing is lost or doubled: every directory file built holds the
//     entries of its IdCodes' records, each once, in record order (IdCodes
//     that share a disk name gather in one file, in list order);
//   - the FileBase is unchanged and no file is left open;
//   - a second run over what the first left gives the same files, log and
//     exit status.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "dirfile/directory_file_writer.h"
#include "dirfile/entry_formatter.h"
#include "driver/conversion_passes.h"
#include "driver/run_converter.h"
#include "filebase/file_base_reader.h"
#include "support/memory_platform.h"
#include "support/program_texts.h"

namespace {

using zelvane::testing::MemoryPlatform;
using Files = std::map<std::string, std::string>;

using zelvane::testing::kFileBaseName;
constexpr std::string_view kLineEnd = zelvane::testing::kDirectoryFileLineEnd;
constexpr std::string_view kBuilding = zelvane::testing::kBuilding;
constexpr std::string_view kDone = zelvane::testing::kDone;
// The directory file steps' failure locations are 32xx.
const std::string kDirectoryFileFailure = std::string(zelvane::testing::kAtLocation) + "32";
constexpr std::string_view kDiagnostic = zelvane::testing::kDiagnosticStart;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "conversion property broken: %s\n", what);
  std::abort();
}

// What the converter's own reader and first pass make of the FileBase: the
// IdCode and the directory file entry of every record, and the IdCode list.
struct FileBaseSeen {
  std::vector<std::string> idCodes;  // one per record, in record order
  std::vector<std::string> entries;  // the same
  zelvane::driver::DirectoryNameList names;
};

FileBaseSeen SeenByTheConverter(const std::string& fileBase) {
  MemoryPlatform platform;
  platform.AddFile(kFileBaseName, fileBase);
  zelvane::filebase::FileBaseReader reader(platform, kFileBaseName);
  FileBaseSeen seen;
  const std::int32_t count = reader.RecordCount();
  zelvane::dirfile::EntryFormatter formatter;
  for (std::int32_t number = 1; number <= count; ++number) {
    const zelvane::filebase::FileBaseRecord& record = reader.ReadRecord(number);
    seen.idCodes.emplace_back(zelvane::filebase::IdCodeOf(record));
    std::string entry;
    for (const std::string_view line : formatter.FormatEntry(record)) {
      entry += line;
      entry += kLineEnd;
    }
    seen.entries.push_back(std::move(entry));
  }
  zelvane::filebase::PassHash hash;
  seen.names = zelvane::driver::BuildDirectoryNameList(reader, hash);
  return seen;
}

std::string DiskFileOf(const std::string& idCode) { return zelvane::dirfile::DiskNameOf(idCode + "."); }

std::vector<std::string> LinesOf(std::string_view log) {
  std::vector<std::string> lines;
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    lines.emplace_back(log.substr(0, end));
    if (end == std::string_view::npos) break;
    log.remove_prefix(end + 1);
  }
  return lines;
}

struct Run {
  int exitStatus = 0;
  std::string log;
  Files files;
};

Run Convert(MemoryPlatform& platform) {
  Run run;
  const std::size_t logBefore = platform.lineLog().size();
  run.exitStatus = zelvane::testing::RunProgram(platform, kFileBaseName);
  run.log = platform.lineLog().substr(logBefore);
  for (const std::string& name : platform.FileNames()) {
    if (name != kFileBaseName) run.files[name] = platform.Content(name);
  }
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fileBase(reinterpret_cast<const char*>(data), size);
  MemoryPlatform platform;
  platform.SetNoDisplay();
  platform.AddFile(kFileBaseName, fileBase);

  const Run first = Convert(platform);
  const FileBaseSeen seen = SeenByTheConverter(fileBase);
  const std::vector<std::string> lines = LinesOf(first.log);
  Require(!lines.empty(), "the run writes a log");
  const std::string& last = lines.back();

  // The IdCodes the second pass built, by their progress lines.
  std::vector<std::string> built;
  for (const std::string& line : lines) {
    if (line.starts_with(kBuilding)) built.push_back(line.substr(kBuilding.size()));
  }
  Require(built.size() <= seen.names.size(), "no more files built than the first pass listed");
  const bool complete = first.exitStatus == 0;
  if (complete) {
    Require(last == kDone, "a complete run ends with \" - Done!\"");
    Require(built.size() == seen.names.size(), "every listed IdCode is built");
  } else {
    const std::string expected =
        zelvane::testing::kErrorStart + std::to_string(first.exitStatus) + kDirectoryFileFailure;
    // A refusal of the program's own has its diagnostic line below the message.
    const bool diagnosed = last.starts_with(kDiagnostic) && lines.size() >= 2;
    const std::string& message = diagnosed ? lines[lines.size() - 2] : last;
    Require(message.starts_with(expected), "a failure is the exit status, at a directory file step");
  }
  for (std::size_t at = 0; at < built.size(); ++at) {
    // The log shows every byte of a name as its glyph.
    Require(built[at] == zelvane::console::Cp437ToUtf8(seen.names[at] + "."),
            "the second pass follows the first pass's list");
  }

  // What the files of the IdCodes built must hold; a failure comes before
  // the file of its IdCode is made.
  Files expected;
  for (std::size_t at = 0; at < built.size(); ++at) {
    const std::string& name = seen.names[at];
    std::string& content = expected[DiskFileOf(name)];
    for (std::size_t record = 0; record < seen.idCodes.size(); ++record) {
      if (seen.idCodes[record] == name) content += seen.entries[record];
    }
  }
  Require(first.files == expected, "each file holds its IdCodes' entries once, in record order, and no other exists");
  if (complete) {
    std::size_t entryBytes = 0;
    for (const std::string& entry : seen.entries) entryBytes += entry.size();
    std::size_t fileBytes = 0;
    for (const auto& [name, content] : first.files) fileBytes += content.size();
    Require(entryBytes == fileBytes, "every record's entry is in exactly one file");
  }
  Require(platform.Content(kFileBaseName) == fileBase, "the FileBase is unchanged");
  Require(platform.OpenFileCount() == 0, "no file is left open");

  const Run second = Convert(platform);
  Require(second.exitStatus == first.exitStatus, "a second run ends the same way");
  Require(second.log == first.log, "a second run logs the same lines");
  Require(second.files == first.files, "a second run leaves the same files");
  return 0;
}
