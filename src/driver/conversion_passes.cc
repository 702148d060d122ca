#include "driver/conversion_passes.h"

#include <unordered_set>

#include "console/print.h"
#include "dirfile/directory_file_writer.h"
#include "dirfile/entry_formatter.h"
#include "failure/failure.h"

namespace zelvane::driver {
namespace {

constexpr std::string_view kProcessing = "Processing ";
constexpr std::string_view kFirstPass = "First Pass...  Building directory name list...";
constexpr std::string_view kSecondPass = "Second Pass...  Building Quorvex directory files...";
constexpr std::string_view kBuilding = "-> Building ";
constexpr std::string_view kDone = " - Done!";
constexpr std::string_view kDirectoryFileSuffix = ".";

// What the run knows of the FileBase once the first pass is over.
struct FirstPass {
  std::string_view fileBaseName;  // as found on disk
  std::int32_t recordCount;
  filebase::PassHash hash;
};

void BuildDirectoryFile(filebase::FileBaseReader& reader, const FirstPass& first, const std::string& idCode,
                        console::Console& console, dirfile::EntryFormatter& formatter,
                        dirfile::DirectoryFileWriter& writer) {
  const std::string fileName = idCode + std::string(kDirectoryFileSuffix);
  writer.Create(fileName);
  console::PrintLine(console, {kBuilding, fileName});
  const filebase::IdCodeMatch ofThisFile(idCode);
  filebase::PassHash hash;
  for (std::int32_t number = 1; number <= first.recordCount; ++number) {
    const filebase::FileBaseRecord& record = reader.ReadRecord(number);
    const std::uint64_t field = filebase::RawIdCodeField(record);
    hash.Add(field);
    if (ofThisFile.Matches(field)) writer.WriteEntry(formatter.FormatEntry(record));
  }
  // Entries of other records than the first pass listed may stand in the
  // file: it is left unfinished, as at any failure while it is written.
  if (hash != first.hash) {
    failure::RaiseOwnRefusal(failure::kReadFault, failure::FailureLocation::kFileBaseChanged,
                             failure::OwnRefusal::kFileBaseChanged, first.fileBaseName);
  }
  writer.Close();
}

}  // namespace

DirectoryNameList BuildDirectoryNameList(filebase::FileBaseReader& reader, filebase::PassHash& hash) {
  const std::int32_t recordCount = reader.RecordCount();
  DirectoryNameList names;
  // Beside the list, so that "listed already?" takes the same time however
  // many IdCodes there are; the list alone keeps their order.
  std::unordered_set<filebase::IdCodeKey, filebase::IdCodeKeyHash> listed;
  for (std::int32_t number = 1; number <= recordCount; ++number) {
    const filebase::FileBaseRecord& record = reader.ReadRecord(number);
    hash.Add(filebase::RawIdCodeField(record));
    const filebase::IdCodeKey key = filebase::IdCodeKeyOf(record);
    if (listed.insert(key).second) names.emplace_back(filebase::IdCodeOf(record));
  }
  return names;
}

void RunConversion(platform::FileSystem& fileSystem, console::Console& console, FileBaseNames fileBase) {
  filebase::FileBaseReader reader(fileSystem, fileBase.typed);
  console::PrintLine(console, {kProcessing, fileBase.shown});
  console::PrintLine(console, {kFirstPass});
  console.ConsoleEndLine();

  dirfile::EntryFormatter formatter;
  FirstPass first{reader.name(), reader.RecordCount(), {}};
  const DirectoryNameList names = BuildDirectoryNameList(reader, first.hash);

  console::PrintLine(console, {kSecondPass});
  {
    dirfile::DirectoryFileWriter writer(fileSystem, reader.identity());
    if (!names.empty()) writer.LockDirectory();
    for (const std::string& idCode : names) BuildDirectoryFile(reader, first, idCode, console, formatter, writer);
  }
  // Closed before " - Done!", so that no failure can follow it.
  failure::CheckCall(reader.Close(), failure::FailureLocation::kEndOfRunClose);
  console::PrintLine(console, {kDone});
}

}  // namespace zelvane::driver
