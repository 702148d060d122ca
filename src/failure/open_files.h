// The files the run holds open, so that the end of the run, normal or not,
// can close them: the most recently opened first.
#pragma once

#include <vector>

#include "failure/failure_location.h"
#include "platform/platform.h"

namespace zelvane::failure {

// How a file is closed. A directory file is cut at its position first, as
// its writer always closes it; the FileBase is just closed.
enum class CloseKind { kPlain, kCutThenClose };

class OpenFiles {
 public:
  void Add(platform::FileHandle handle, CloseKind kind);
  // From now on the file is closed the `kind` way.
  void SetCloseKind(platform::FileHandle handle, CloseKind kind);
  // The file's owner closes it itself from here on.
  void Remove(platform::FileHandle handle);
  bool empty() const { return files_.empty(); }

  // Closes every open file, most recently opened first. A refusal raises
  // its failure at `location` (the files not yet closed stay listed).
  void CloseAll(platform::Platform& platform, FailureLocation location);

  // The closing after a failure: a refusal is reported nowhere and ends the
  // closing; what is still open is left for the operating system.
  void CloseAllQuietly(platform::Platform& platform) noexcept;

 private:
  struct OpenFile {
    platform::FileHandle handle;
    CloseKind kind;
  };
  // Closes the most recent file and forgets it; its status.
  platform::DosStatus CloseMostRecent(platform::Platform& platform);

  std::vector<OpenFile> files_;
};

}  // namespace zelvane::failure
