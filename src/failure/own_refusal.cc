/*
 * Turns the program's own refusals into their short texts by a linear search of a constant table.
 */
#include "failure/own_refusal.h"

#include <array>
#include <utility>

namespace zelvane::failure {
namespace {

// The length is written out: a further row does not compile until 13 is raised, while a removed
// row would leave a zeroed pair at the end, which reads as kWildcardInName with an empty text.
constexpr std::array<std::pair<OwnRefusal, std::string_view>, 13> kReasonTexts = {{
    {OwnRefusal::kWildcardInName, "name holds a wildcard"},
    {OwnRefusal::kSlashInName, "name holds a slash"},
    {OwnRefusal::kControlByteInName, "name holds a control character"},
    {OwnRefusal::kFileBaseTooLarge, "FileBase too large (4 GiB or more)"},
    {OwnRefusal::kFileBaseChanged, "FileBase changed while it was read"},
    {OwnRefusal::kDirectoryFileHeld, "held by another run"},
    {OwnRefusal::kMemoryRanOut, "out of memory"},
    {OwnRefusal::kPartlyWritten, "only part could be written"},
    {OwnRefusal::kNotRegularFile, "not a regular file"},
    {OwnRefusal::kSymbolicLink, "is a symbolic link"},
    {OwnRefusal::kReadOnlyFile, "read-only file"},
    {OwnRefusal::kFileBeingRead, "is the FileBase being read"},
    {OwnRefusal::kReplacedWhileOpened, "replaced while it was opened"},
}};

}  // namespace

std::string_view ReasonText(OwnRefusal refusal) {
  for (const auto& [kind, text] : kReasonTexts) {
    if (kind == refusal) return text;
  }
  // A refusal without a row gives an empty text, not a failure.
  return {};
}

}  // namespace zelvane::failure
