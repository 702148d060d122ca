// The conversion: the FileBase read in two passes.
//
// The first pass collects every distinct IdCode in the order of its first
// record. The second writes one directory file per IdCode, in that order,
// reading the whole FileBase again for each and writing the entries of that
// IdCode in record order. Only one record is ever held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "filebase/file_base_reader.h"
#include "filebase/pass_hash.h"
#include "platform/file_system.h"

namespace zelvane::driver {

// The distinct IdCodes in order of first occurrence. IdCodes are equal only
// byte for byte: letter case and every blank count. The list has no limit.
using DirectoryNameList = std::vector<std::string>;

// The first pass: the list, and in `hash` the hash of the records it read,
// which every later pass must match.
DirectoryNameList BuildDirectoryNameList(filebase::FileBaseReader& reader, filebase::PassHash& hash);

// The FileBase's name as the progress lines show it (folded) and as the
// files are looked up under it (as typed).
struct FileBaseNames {
  std::string_view shown;
  std::string_view typed;
};

// Runs both passes on the FileBase `fileBase`, printing the progress
// lines, and closes the FileBase. Returns only when all is complete; a
// failing step ends the run.
// A pass of the second that reads other records than the first did (the
// FileBase was rewritten in place) ends it with failure 72 before the
// directory file of that pass is closed.
void RunConversion(platform::FileSystem& fileSystem, console::Console& console, FileBaseNames fileBase);

}  // namespace zelvane::driver
