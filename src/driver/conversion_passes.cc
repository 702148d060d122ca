#include "driver/conversion_passes.h"

#include <unordered_set>

#include "dirfile/directory_file_writer.h"
#include "dirfile/entry_formatter.h"
#include "driver/print.h"
#include "failure/failure.h"

namespace zelvane::driver {
namespace {

constexpr std::string_view kProcessing = "Processing ";
constexpr std::string_view kFirstPass = "First Pass...  Building directory name list...";
constexpr std::string_view kSecondPass = "Second Pass...  Building Quorvex directory files...";
constexpr std::string_view kBuilding = "-> Building ";
constexpr std::string_view kDone = " - Done!";
constexpr std::string_view kDirectoryFileSuffix = ".";

void BuildDirectoryFile(filebase::FileBaseReader& reader, std::int32_t recordCount, const std::string& idCode,
                        Console& console, dirfile::EntryFormatter& formatter,
                        dirfile::DirectoryFileWriter& writer) {
  const std::string fileName = idCode + std::string(kDirectoryFileSuffix);
  writer.Create(fileName);
  PrintLine(console, {kBuilding, fileName});
  const filebase::IdCodeKey key = filebase::IdCodeKeyOf(idCode);
  for (std::int32_t number = 1; number <= recordCount; ++number) {
    const filebase::FileBaseRecord& record = reader.ReadRecord(number);
    if (filebase::IdCodeKeyOf(record) == key) writer.WriteEntry(formatter.FormatEntry(record));
  }
  writer.Close();
}

}  // namespace

DirectoryNameList BuildDirectoryNameList(filebase::FileBaseReader& reader) {
  const std::int32_t recordCount = reader.RecordCount();
  DirectoryNameList names;
  // Beside the list, so that "listed already?" takes the same time however
  // many IdCodes there are; the list alone keeps their order.
  std::unordered_set<filebase::IdCodeKey, filebase::IdCodeKeyHash> listed;
  for (std::int32_t number = 1; number <= recordCount; ++number) {
    const filebase::FileBaseRecord& record = reader.ReadRecord(number);
    if (listed.insert(filebase::IdCodeKeyOf(record)).second) names.emplace_back(filebase::IdCodeOf(record));
  }
  return names;
}

void RunConversion(platform::FileSystem& fileSystem, Console& console, std::string_view fileBaseName) {
  filebase::FileBaseReader reader(fileSystem, fileBaseName);
  PrintLine(console, {kProcessing, fileBaseName});
  PrintLine(console, {kFirstPass});
  console.ConsoleEndLine();
  dirfile::EntryFormatter formatter;
  const DirectoryNameList names = BuildDirectoryNameList(reader);
  PrintLine(console, {kSecondPass});
  {
    dirfile::DirectoryFileWriter writer(fileSystem);
    for (const std::string& idCode : names) {
      BuildDirectoryFile(reader, reader.RecordCount(), idCode, console, formatter, writer);
    }
  }
  PrintLine(console, {kDone});
  failure::CheckCall(reader.Close(), failure::FailureLocation::kEndOfRunClose);
}

}  // namespace zelvane::driver
