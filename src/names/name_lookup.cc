#include "names/name_lookup.h"

#include <vector>

#include "names/dos_names.h"
#include "names/entry_presence.h"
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
  return LookUp(fileSystem, path, Through::kNoLink, Sought::kSpelling).presence == Presence::kThere;
}

std::optional<std::string> ExactSpelling(platform::FileSystem& fileSystem, const std::string& directory,
                                         std::string_view component, platform::Status* lastRefusal) {
  std::string spelling = DosUpperCase(component);
  EntryPresence found = LookUp(fileSystem, directory + spelling, Through::kNoLink, Sought::kSpelling);
  if (found.presence != Presence::kThere && spelling != component) {
    spelling = component;
    found = LookUp(fileSystem, directory + spelling, Through::kNoLink, Sought::kSpelling);
  }
  if (found.presence == Presence::kThere) return spelling;
  if (lastRefusal != nullptr) *lastRefusal = std::move(found.refusal);
  return std::nullopt;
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
