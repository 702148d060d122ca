#include "platform/linux_name_resolver.h"

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "platform/linux_directory_listing.h"
#include "platform/dos_names.h"
#include "platform/linux_retry.h"
#include "platform/paths.h"

namespace zelvane::platform {
namespace {

bool PassesUnchanged(std::string_view component) { return component.empty() || component == "." || component == ".."; }

bool EntryExists(const std::string& path) {
  struct stat status {};
  return RetryOnInterrupt([&] { return lstat(path.c_str(), &status); }) == 0;
}

// `names` come in byte order, so the first folded match is the first in
// byte order.
std::optional<std::string> FindFoldedEntry(const std::vector<std::string>& names, std::string_view component) {
  for (const std::string& name : names) {
    if (SameFoldedName(name, component)) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ExactSpelling(const std::string& directory, std::string_view component) {
  const std::string folded = DosUpperCase(component);
  if (EntryExists(directory + folded)) return folded;
  if (folded != component && EntryExists(directory + std::string(component))) return std::string(component);
  return std::nullopt;
}

namespace {

// The spelling of `component` inside `directory` (a prefix ending in "/",
// or empty for the current directory).
std::string ResolveComponent(const std::string& directory, std::string_view component) {
  if (PassesUnchanged(component)) return std::string(component);
  // An exact spelling wins where several entries match; it is also the
  // common case, and needs no listing, which a directory that may be
  // entered but not read refuses.
  if (std::optional<std::string> exact = ExactSpelling(directory, component)) return *std::move(exact);
  std::vector<std::string> names;
  if (!ListDirectory(directory.empty() ? std::string(".") : directory, &names).ok()) return std::string(component);
  return FindFoldedEntry(names, component).value_or(std::string(component));
}

}  // namespace

std::string ResolveFoldedName(std::string_view name) {
  std::string resolved;
  std::size_t start = 0;
  while (true) {
    const std::size_t separator = name.find(kPathSeparator, start);
    const std::string_view component =
        name.substr(start, separator == std::string_view::npos ? std::string_view::npos : separator - start);
    resolved += ResolveComponent(resolved, component);
    if (separator == std::string_view::npos) return resolved;
    resolved += kPathSeparator;
    start = separator + 1;
  }
}

}  // namespace zelvane::platform
