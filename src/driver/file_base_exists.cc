/*
 * Answers the existence question with a single pattern search, keeping a failed search apart from
 * one that finds nothing.
 */
#include "driver/file_base_exists.h"

#include <string>

#include "failure/failure.h"
#include "names/entry_search.h"
#include "platform/paths.h"

namespace zelvane::driver {
namespace {

constexpr std::string_view kEveryName = "*.*";

}  // namespace

bool FileBaseExists(platform::FileSystem& fileSystem, std::string_view name) {
  std::string pattern(name);
  if (pattern.ends_with(platform::kPathSeparator)) pattern += kEveryName;
  bool found = false;
  failure::CheckCall(names::AnyEntryMatches(fileSystem, pattern, &found), failure::FailureLocation::kExistenceTest);
  return found;
}

}  // namespace zelvane::driver
