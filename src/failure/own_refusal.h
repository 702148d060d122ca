// The refusals the program makes by itself, not the operating system, and
// the short reason each gives on the diagnostic line after the failure
// message ("zelvane: WHAT: REASON").
#pragma once

#include <cstdint>
#include <string_view>

namespace zelvane::failure {

enum class OwnRefusal : std::uint8_t {
  kWildcardInName,     // "*" or "?" where one file must be named
  kSlashInName,        // a name from the FileBase that would reach another directory
  kControlByteInName,  // a byte below 0x20, or 0x7F, in a name from the FileBase
  kFileBaseTooLarge,   // a record beyond the reach of 32-bit positions
  kFileBaseChanged,    // the FileBase is no longer what the run began to read
  kDirectoryFileHeld,  // another run holds the directory file locked
  kMemoryRanOut,
  kPartlyWritten,  // a write that stored only part of what it was given
  // Entries refused by what they are: the FileBase (not a regular file),
  // and directory files that may not be overwritten.
  kNotRegularFile,
  kSymbolicLink,
  kReadOnlyFile,
  kFileBeingRead,
  kReplacedWhileOpened,  // the last: the documentation test reads up to it
};

std::string_view ReasonText(OwnRefusal refusal);

}  // namespace zelvane::failure
