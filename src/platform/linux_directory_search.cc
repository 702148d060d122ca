#include "platform/linux_directory_search.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/linux_directory_listing.h"
#include "platform/dos_names.h"
#include "platform/linux_refusals.h"
#include "platform/linux_name_resolver.h"
#include "platform/paths.h"

namespace zelvane::platform {
namespace {

// The bits that keep an entry out of a search unless the mask admits them;
// read-only and archive never do.
constexpr std::uint8_t kBitsTheMaskMustAdmit = attribute::kHidden | attribute::kSystem | attribute::kDirectory;

constexpr char kHiddenNameStart = '.';

DosStatus CheckIsDirectory(const std::string& directory) {
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) return RefusalForDirectory(errno);
  if (!S_ISDIR(status.st_mode)) return DosStatus::Error(dos_error::kPathNotFound);
  return DosStatus::Success();
}

// A link is described by what it leads to; a dangling one by itself.
bool EntryStatus(const std::string& path, struct stat* status) {
  return stat(path.c_str(), status) == 0 || lstat(path.c_str(), status) == 0;
}

std::uint8_t AttributesOf(const std::string& name, const struct stat& status) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(status.st_mode)) attributes |= attribute::kDirectory;
  if (name.starts_with(kHiddenNameStart)) attributes |= attribute::kHidden;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= attribute::kReadOnly;
  return attributes;
}

bool MaskAdmits(std::uint8_t attributeMask, std::uint8_t attributes) {
  return (attributes & kBitsTheMaskMustAdmit & ~attributeMask) == 0;
}

}  // namespace

DosStatus SearchDirectory(std::string_view pattern, std::uint8_t attributeMask, std::vector<DirEntry>* matches) {
  matches->clear();
  if (HoldsNul(pattern)) return DosStatus::Error(dos_error::kPathNotFound);
  const PathParts parts = SplitAtLastSeparator(pattern);
  if (HasWildcard(parts.directory)) return DosStatus::Error(dos_error::kPathNotFound);
  const std::string directory = ResolveFoldedName(parts.directory);
  if (DosStatus status = CheckIsDirectory(directory); !status.ok()) return status;

  std::vector<std::string> names;
  if (const DosStatus status = ListDirectory(directory, &names); !status.ok()) return status;
  for (const std::string& name : names) {
    if (!DosWildcardMatch(parts.lastPart, name)) continue;
    struct stat status {};
    // An entry that vanished since the listing is no longer a match.
    if (!EntryStatus(JoinPath(directory, name), &status)) continue;
    const std::uint8_t attributes = AttributesOf(name, status);
    if (MaskAdmits(attributeMask, attributes)) matches->push_back(DirEntry{name, attributes});
  }
  return DosStatus::Success();
}

}  // namespace zelvane::platform
