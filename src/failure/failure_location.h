// Failure locations: at which step of the program a failure happened.
//
// Every place that calls a step that can fail has a number of its own. The
// numbers are fixed here, once, so they stay the same in every run and every
// build; a user who reads "Error 75 at pgm-ctr: 3201" looks it up in
// kFailureLocations (and in the README's table, which is checked against it).
// Thousands tell the module: 1 driver, 2 FileBase reader, 3 directory files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zelvane::failure {

enum class FailureLocation : std::uint32_t {
  kExistenceTest = 1101,
  kEndOfRunClose = 1103,

  kFileBaseOpen = 2101,
  kRecordNumber = 2103,
  kRecordRead = 2104,
  kFileBaseChanged = 2105,

  kDirectoryFileOpen = 3201,
  kDirectoryFileCreate = 3202,
  kDirectoryFileRewind = 3203,
  kDirectoryFileEmpty = 3204,
  kDirectoryFileAppend = 3205,
  kDirectoryFileWriteLine = 3206,
  kDirectoryFileWriteLineEnd = 3207,
  kDirectoryFileCut = 3208,
  kDirectoryFileClose = 3209,
  kDirectoryFileLock = 3210,
  kDirectoryFileIdentify = 3211,
  kDirectoryLock = 3212,

  kMemory = 9001,
};

struct FailureLocationInfo {
  FailureLocation location;
  std::string_view step;  // what the program was doing, for the user
};

// Every location with the step it names, in ascending order.
std::span<const FailureLocationInfo> AllFailureLocations();

}  // namespace zelvane::failure
