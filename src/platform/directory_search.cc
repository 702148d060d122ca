#include "platform/directory_search.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/directory_listing.h"
#include "platform/dos_names.h"
#include "platform/errno_map.h"
#include "platform/name_resolver.h"

namespace zelvane::platform {
namespace {

// The bits that keep an entry out of a search unless the mask admits them;
// read-only and archive never do.
constexpr std::uint8_t kBitsTheMaskMustAdmit = attribute::kHidden | attribute::kSystem | attribute::kDirectory;

constexpr char kHiddenNameStart = '.';

struct PatternParts {
  std::string directory;
  std::string_view lastPart;
};

PatternParts SplitPattern(std::string_view pattern) {
  const std::size_t separator = pattern.rfind(kPathSeparator);
  if (separator == std::string_view::npos) return {".", pattern};
  // A separator in front and nowhere else: the root itself.
  const std::size_t directoryLength = separator == 0 ? 1 : separator;
  return {std::string(pattern.substr(0, directoryLength)), pattern.substr(separator + 1)};
}

std::string EntryPath(const std::string& directory, const std::string& name) {
  return directory.ends_with(kPathSeparator) ? directory + name : directory + kPathSeparator + name;
}

// A directory that is not there is "path not found", not "file not found".
DosStatus DirectoryRefusal(int errnoValue) {
  if (errnoValue == ENOENT) return DosStatus::Error(dos_error::kPathNotFound);
  return StatusForErrno(errnoValue, Transfer::kRead);
}

DosStatus CheckIsDirectory(const std::string& directory) {
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) return DirectoryRefusal(errno);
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
  // Linux names end at a NUL byte; a pattern holding one names nothing.
  if (pattern.find('\0') != std::string_view::npos) return DosStatus::Error(dos_error::kPathNotFound);
  const PatternParts parts = SplitPattern(pattern);
  if (HasWildcard(parts.directory)) return DosStatus::Error(dos_error::kPathNotFound);
  const std::string directory = ResolveFoldedName(parts.directory);
  if (DosStatus status = CheckIsDirectory(directory); !status.ok()) return status;

  std::vector<std::string> names;
  if (const int failure = ListDirectory(directory, &names); failure != 0) return DirectoryRefusal(failure);
  for (const std::string& name : names) {
    if (!DosWildcardMatch(parts.lastPart, name)) continue;
    struct stat status {};
    // An entry that vanished since the listing is no longer a match.
    if (!EntryStatus(EntryPath(directory, name), &status)) continue;
    const std::uint8_t attributes = AttributesOf(name, status);
    if (MaskAdmits(attributeMask, attributes)) matches->push_back(DirEntry{name, attributes});
  }
  return DosStatus::Success();
}

}  // namespace zelvane::platform
