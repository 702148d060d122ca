/*
 * Keeps the open files in a vector used as a stack: opening adds at the back, and closing takes
 * from the back.
 */
#include "failure/open_files.h"

#include <algorithm>

#include "failure/failure.h"

namespace zelvane::failure {

void OpenFiles::Add(platform::FileHandle handle, CloseKind kind) { files_.push_back({handle, kind}); }

void OpenFiles::SetCloseKind(platform::FileHandle handle, CloseKind kind) {
  for (OpenFile& file : files_) {
    if (file.handle == handle) file.kind = kind;
  }
}

// A handle that is not listed changes nothing.
void OpenFiles::Remove(platform::FileHandle handle) {
  std::erase_if(files_, [handle](const OpenFile& file) { return file.handle == handle; });
}

platform::DosStatus OpenFiles::CloseMostRecent(platform::Platform& platform) {
  // The list must not be empty here; both callers test that first.
  const OpenFile file = files_.back();
  // Taken off before either call can be refused, so no file is tried twice.
  files_.pop_back();
  if (file.kind == CloseKind::kCutThenClose) {
    // The cut needs the handle still open, so it comes before the close.
    const platform::DosStatus cut = platform.Truncate(file.handle);
    if (!cut.ok()) return cut;  // still open: left to the operating system
  }
  return platform.Close(file.handle);
}

void OpenFiles::CloseAll(platform::Platform& platform, FailureLocation location) {
  while (!files_.empty()) CheckCall(platform, CloseMostRecent(platform), location);
}

void OpenFiles::CloseAllQuietly(platform::Platform& platform) noexcept {
  while (!files_.empty()) {
    if (!CloseMostRecent(platform).ok()) return;
  }
}

}  // namespace zelvane::failure
