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

#include "driver/console.h"
#include "filebase/file_base_reader.h"
#include "platform/file_system.h"

namespace zelvane::driver {

// The distinct IdCodes in order of first occurrence. IdCodes are equal only
// byte for byte: letter case and every blank count. The list has no limit.
using DirectoryNameList = std::vector<std::string>;

DirectoryNameList BuildDirectoryNameList(filebase::FileBaseReader& reader);

// Runs both passes on the FileBase `fileBaseName`, printing the progress
// lines, and closes the FileBase. Returns only when all is complete; a
// failing step ends the run.
void RunConversion(platform::FileSystem& fileSystem, Console& console, std::string_view fileBaseName);

}  // namespace zelvane::driver
