#include "driver/file_base_exists.h"

#include <string>

#include "failure/failure.h"
#include "failure/refusal.h"
#include "platform/paths.h"

namespace zelvane::driver {
namespace {

using failure::FailureLocation;
using platform::attribute::kDirectory;
using platform::attribute::kHidden;
using platform::attribute::kReadOnly;
using platform::attribute::kSystem;

// Every kind of entry but volume labels.
constexpr std::uint8_t kEveryEntry = kReadOnly | kHidden | kSystem | kDirectory;
constexpr std::string_view kEveryName = "*.*";

bool IsDirectoryItself(const platform::DirEntry& entry) { return entry.name == "." || entry.name == ".."; }

}  // namespace

bool FileBaseExists(platform::Platform& platform, std::string_view name) {
  std::string pattern(name);
  if (pattern.ends_with(platform::kPathSeparator)) pattern += kEveryName;

  platform::DirEntry entry;
  platform::DosStatus status = platform.FindFirst(pattern, kEveryEntry, &entry);
  FailureLocation location = FailureLocation::kExistenceFindFirst;
  while (true) {
    if (failure::IsAbsence(status, platform.DosMajorVersion())) return false;
    failure::CheckCall(platform, status, location);
    if (!IsDirectoryItself(entry)) return true;
    status = platform.FindNext(&entry);
    location = FailureLocation::kExistenceFindNext;
  }
}

}  // namespace zelvane::driver
