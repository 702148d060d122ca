/*
 * Trims the command tail to a view into the caller's text, which must outlive it, then folds a
 * copy.
 */
#include "driver/file_base_name.h"

#include "names/dos_names.h"

namespace zelvane::driver {

std::string_view TypedFileBaseName(std::string_view commandTail) {
  constexpr char kBlank = ' ';
  const std::size_t first = commandTail.find_first_not_of(kBlank);
  // Empty or all blanks; past here a non-blank exists, so `last` is never below `first`.
  if (first == std::string_view::npos) return {};
  const std::size_t last = commandTail.find_last_not_of(kBlank);
  return commandTail.substr(first, last - first + 1);
}

std::string FoldedFileBaseName(std::string_view typedName) { return names::DosUpperCase(typedName); }

std::string FileBaseNameFrom(std::string_view commandTail) { return FoldedFileBaseName(TypedFileBaseName(commandTail)); }

}  // namespace zelvane::driver
