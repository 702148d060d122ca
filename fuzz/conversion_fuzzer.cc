// A whole FileBase of any bytes through both passes, on the in-memory
// platform of the unit tests.
//
// The input is the FileBase file. Every run must end, and end one of two
// ways. Either the conversion is complete: exit status 0, " - Done!" last,
// one directory file per distinct IdCode once a-z are folded to A-Z, each
// holding the entries of its IdCodes' records in list and record order,
// the FileBase unchanged and no file left open. Or the first IdCode whose
// file cannot be made ends it cleanly: one with "*", "?" or "/" is refused
// (64), an empty one or "." names a directory (75); the files before it are
// complete and none after it exists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dirfile/entry_formatter.h"
#include "driver/converter.h"
#include "filebase/file_base_record.h"
#include "support/memory_platform.h"

namespace {

using zelvane::filebase::FileBaseRecord;
using zelvane::filebase::kRecordSize;
using Files = std::map<std::string, std::string>;

constexpr char kFileBaseName[] = "FB.DAT";
constexpr std::string_view kLineEnd = "\r\n";

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "conversion property broken: %s\n", what);
  std::abort();
}

// The length over the record size, to the nearest whole number; a tie to
// the even one.
std::size_t RecordCount(std::size_t length) {
  const std::size_t whole = length / kRecordSize;
  const std::size_t rest = length % kRecordSize;
  const bool up = 2 * rest > kRecordSize || (2 * rest == kRecordSize && whole % 2 == 1);
  return whole + (up ? 1 : 0);
}

// Record `index` (from 0); bytes behind the end of the file are NUL.
FileBaseRecord RecordAt(std::string_view fileBase, std::size_t index) {
  FileBaseRecord record;
  const std::size_t start = std::min(index * kRecordSize, fileBase.size());
  const std::string_view bytes = fileBase.substr(start, kRecordSize);
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  return record;
}

std::string IdCodeIn(const FileBaseRecord& record) {
  const std::string_view field = record.IdCodeField();
  return std::string(field.substr(0, field.find('\0')));
}

std::string DiskName(const std::string& idCode) {
  std::string name = idCode + ".";
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

std::string EntryOf(FileBaseRecord record) {
  std::string entry;
  zelvane::dirfile::EntryFormatter formatter;
  for (const std::string_view line : formatter.FormatEntry(record)) {
    entry += line;
    entry += kLineEnd;
  }
  return entry;
}

// What the run must give: its exit status, the last line of its log, and
// the directory files it leaves.
struct Outcome {
  int exitStatus = 0;
  std::string lastLine = " - Done!";
  Files files;
};

Outcome Expected(std::string_view fileBase) {
  std::vector<FileBaseRecord> records;
  for (std::size_t index = 0; index < RecordCount(fileBase.size()); ++index) {
    records.push_back(RecordAt(fileBase, index));
  }
  std::vector<std::string> idCodes;
  for (const FileBaseRecord& record : records) {
    const std::string idCode = IdCodeIn(record);
    if (std::find(idCodes.begin(), idCodes.end(), idCode) == idCodes.end()) idCodes.push_back(idCode);
  }
  Outcome outcome;
  for (const std::string& idCode : idCodes) {
    const std::string name = DiskName(idCode);
    if (name.find_first_of("*?/") != std::string::npos) {
      return {64, "Error 64 at pgm-ctr: 3201", outcome.files};
    }
    if (name == "." || name == "..") return {75, "Error 75 at pgm-ctr: 3202", outcome.files};
    std::string& content = outcome.files[name];
    for (const FileBaseRecord& record : records) {
      if (IdCodeIn(record) == idCode) content += EntryOf(record);
    }
  }
  return outcome;
}

// The log's last line, without its line end.
std::string LastLineOf(std::string_view log) {
  if (!log.ends_with('\n')) return "(the log does not end with a line end)";
  log.remove_suffix(1);
  const std::size_t end = log.rfind('\n');
  return std::string(end == std::string_view::npos ? log : log.substr(end + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fileBase(reinterpret_cast<const char*>(data), size);
  zelvane::testing::MemoryPlatform platform;
  platform.SetNoDisplay();
  platform.AddFile(kFileBaseName, fileBase);
  platform.SetCommandTail(kFileBaseName);

  const int exitStatus = zelvane::driver::RunConverter(platform);
  const Outcome expected = Expected(fileBase);

  Require(exitStatus == expected.exitStatus, "the exit status");
  Require(LastLineOf(platform.lineLog()) == expected.lastLine, "the last line of the log");
  Require(platform.Content(kFileBaseName) == fileBase, "the FileBase is unchanged");
  Require(platform.OpenHandleCount() == 0, "no file is left open");
  Files left;
  for (const std::string& name : platform.FileNames()) {
    if (name != kFileBaseName) left[name] = platform.Content(name);
  }
  Require(left == expected.files, "one complete file per IdCode made before the end");
  return 0;
}
