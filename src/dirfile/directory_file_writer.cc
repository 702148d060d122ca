#include "dirfile/directory_file_writer.h"

#include "failure/failure.h"
#include "failure/refusal.h"

namespace zelvane::dirfile {
namespace {

using failure::FailureLocation;

// Wildcards, and the path separator: a name taken from the FileBase must
// not choose a file outside the current directory.
constexpr std::string_view kRefusedCharacters = "*?/";

}  // namespace

std::string DiskNameOf(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

void DirectoryFileWriter::Create(std::string_view name) {
  const std::string diskName = DiskNameOf(name);
  if (diskName.empty() || diskName.find_first_of(kRefusedCharacters) != std::string::npos) {
    failure::RaiseFailure(failure::kBadFileName, FailureLocation::kDirectoryFileOpen);
  }
  platform::FileHandle handle = -1;
  const platform::DosStatus opened =
      platform_.Open(diskName, platform::Access::kWriteOnly, platform::NameMatch::kExact, &handle);
  const bool absent = failure::IsAbsence(opened, platform_.DosMajorVersion());
  if (absent) {
    failure::CheckCall(platform_, platform_.Create(diskName, &handle), FailureLocation::kDirectoryFileCreate);
  } else {
    failure::CheckCall(platform_, opened, FailureLocation::kDirectoryFileOpen);
  }
  TakeOver(handle);
  if (!absent) MoveToWhereWritingGoesOn(diskName);
  openFiles_.SetCloseKind(handle_, failure::CloseKind::kCutThenClose);
  createdThisRun_.insert(diskName);
}

// Closing cuts a directory file at its position. Until the file is locked
// and the position is where the writing goes on, a failure must close it
// without a cut: the file may hold entries gathered earlier in the run, or
// be another run's, written while the lock was not ours.
void DirectoryFileWriter::TakeOver(platform::FileHandle handle) {
  handle_ = handle;
  openFiles_.Add(handle_, failure::CloseKind::kPlain);
  failure::CheckCall(platform_, platform_.Lock(handle_), FailureLocation::kDirectoryFileLock);
}

void DirectoryFileWriter::MoveToWhereWritingGoesOn(const std::string& diskName) {
  std::uint64_t position = 0;
  if (createdThisRun_.contains(diskName)) {
    failure::CheckCall(platform_, platform_.SetPosition(handle_, 0, platform::SeekOrigin::kEnd, &position),
                       FailureLocation::kDirectoryFileAppend);
  } else {
    // An old file of that name: reuse it, empty.
    failure::CheckCall(platform_, platform_.SetPosition(handle_, 0, platform::SeekOrigin::kStart, &position),
                       FailureLocation::kDirectoryFileRewind);
    failure::CheckCall(platform_, platform_.Truncate(handle_), FailureLocation::kDirectoryFileEmpty);
  }
}

void DirectoryFileWriter::WritePiece(std::string_view bytes, FailureLocation location) {
  std::size_t stored = 0;
  failure::CheckCall(platform_, platform_.Write(handle_, bytes, &stored), location);
  if (stored < bytes.size()) failure::RaiseFailure(failure::kDiskFull, location);
}

void DirectoryFileWriter::WriteEntry(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    WritePiece(line, FailureLocation::kDirectoryFileWriteLine);
    WritePiece(kLineEnd, FailureLocation::kDirectoryFileWriteLineEnd);
  }
}

void DirectoryFileWriter::Close() {
  failure::CheckCall(platform_, platform_.Truncate(handle_), FailureLocation::kDirectoryFileCut);
  const platform::FileHandle handle = handle_;
  openFiles_.Remove(handle);
  handle_ = -1;
  failure::CheckCall(platform_, platform_.Close(handle), FailureLocation::kDirectoryFileClose);
}

}  // namespace zelvane::dirfile
