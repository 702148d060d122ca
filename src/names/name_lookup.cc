#include "names/name_lookup.h"

#include <cerrno>
#include <vector>

#include "names/dos_names.h"
#include "platform/paths.h"

namespace zelvane::names {
namespace {

bool PassesUnchanged(std::string_view component) { return component.empty() || component == "." || component == ".."; }

// `names` come in byte order, so the first folded match is the first in
// byte order.
std::optional<std::string> FindFoldedEntry(const std::vector<std::string>& names, std::string_view component) {
  for (const std::string& name : names) {
    if (SameFoldedName(name, component)) return name;
  }
  return std::nullopt;
}

// The spelling of `component` inside `directory` (a prefix ending in "/",
// or empty for the current directory).
std::string FindComponent(platform::FileSystem& fileSystem, const std::string& directory,
                          std::string_view component) {
  if (PassesUnchanged(component)) return std::string(component);
  // An exact spelling wins where several entries match; it is also the
  // common case, and needs no listing.
  if (std::optional<std::string> exact = ExactSpelling(fileSystem, directory, component)) return *std::move(exact);
  std::vector<std::string> names;
  if (!fileSystem.ListNames(directory.empty() ? std::string(".") : directory, &names).ok()) {
    return std::string(component);
  }
  return FindFoldedEntry(names, component).value_or(std::string(component));
}

}  // namespace

bool EntryExists(platform::FileSystem& fileSystem, const std::string& path) {
  platform::EntryLook look;
  return fileSystem.LookAt(path, &look).ok();
}

std::optional<std::string> ExactSpelling(platform::FileSystem& fileSystem, const std::string& directory,
                                         std::string_view component) {
  const std::string folded = DosUpperCase(component);
  if (EntryExists(fileSystem, directory + folded)) return folded;
  if (folded != component && EntryExists(fileSystem, directory + std::string(component))) {
    return std::string(component);
  }
  return std::nullopt;
}

platform::Status NamingWhatIsMissing(platform::FileSystem& fileSystem, platform::Status status) {
  if (status.errnoValue() != ENOENT || status.directoryMissing()) return status;
  const std::string directory = platform::DirectoryPartOf(status.name());
  platform::EntryLook look;
  const platform::Status looked = fileSystem.LookThrough(directory, &look);
  // A directory that cannot be looked at says why.
  if (!looked.ok() && looked.errnoValue() != ENOENT && looked.errnoValue() != ENOTDIR) return looked;
  // One removed while in use (the working directory, say) can still be
  // looked at, but has no links left.
  const bool live = looked.ok() && look.kind == platform::EntryKind::kDirectory && look.linkCount > 0;
  if (live) return status;
  return platform::Status::Refused(ENOENT, status.operation(), directory, true);
}

std::string FindSpelling(platform::FileSystem& fileSystem, std::string_view name) {
  // A name holding a NUL byte names nothing: the open says so.
  if (platform::HoldsNul(name)) return std::string(name);
  std::string found;
  std::size_t start = 0;
  while (true) {
    const std::size_t separator = name.find(platform::kPathSeparator, start);
    const std::string_view component =
        name.substr(start, separator == std::string_view::npos ? std::string_view::npos : separator - start);
    found += FindComponent(fileSystem, found, component);
    if (separator == std::string_view::npos) return found;
    found += platform::kPathSeparator;
    start = separator + 1;
  }
}

}  // namespace zelvane::names
