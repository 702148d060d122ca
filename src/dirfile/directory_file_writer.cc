#include "dirfile/directory_file_writer.h"

#include <algorithm>
#include <array>

#include "failure/failure.h"
#include "failure/refusal.h"

namespace zelvane::dirfile {
namespace {

using failure::FailureLocation;

// Wildcards, and the path separator: a name taken from the FileBase must
// not choose a file outside the current directory.
struct RefusedCharacters {
  std::string_view characters;
  failure::OwnRefusal reason;
};
constexpr std::array<RefusedCharacters, 2> kRefusedCharacters = {{
    {"*?", failure::OwnRefusal::kWildcardInName},
    {"/", failure::OwnRefusal::kSlashInName},
}};

// Control bytes (a line end, ESC, DEL) in a file name break every script
// that lists the directory. Bytes from 0x80 up are letters of code page
// 437 and stay allowed.
constexpr unsigned char kLastControlByte = 0x1F;
constexpr unsigned char kDelete = 0x7F;

bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= kLastControlByte || byte == kDelete;
}

void RefuseUnsafeName(const std::string& diskName) {
  if (diskName.empty()) failure::RaiseFailure(failure::kBadFileName, FailureLocation::kDirectoryFileOpen);
  for (const RefusedCharacters& refused : kRefusedCharacters) {
    if (diskName.find_first_of(refused.characters) != std::string::npos) {
      failure::RaiseOwnRefusal(failure::kBadFileName, FailureLocation::kDirectoryFileOpen, refused.reason, diskName);
    }
  }
  if (std::ranges::any_of(diskName, IsControlByte)) {
    failure::RaiseOwnRefusal(failure::kBadFileName, FailureLocation::kDirectoryFileOpen,
                             failure::OwnRefusal::kControlByteInName, diskName);
  }
}

// The directory the directory files go to, as the diagnostic line names it.
constexpr std::string_view kCurrentDirectory = ".";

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
  RefuseUnsafeName(diskName);
  platform::FileHandle handle = -1;
  const platform::DosStatus opened =
      platform_.Open(diskName, platform::Access::kWriteOnly, platform::NameMatch::kExact, &handle);
  const bool absent = failure::IsAbsence(opened, platform_.DosMajorVersion());
  if (absent) {
    failure::CheckCall(platform_, platform_.Create(diskName, &handle), FailureLocation::kDirectoryFileCreate);
  } else {
    failure::CheckCall(platform_, opened, FailureLocation::kDirectoryFileOpen);
  }
  TakeOver(handle, diskName);
  const bool writtenBefore = !writtenThisRun_.insert(IdentityOfTheFile()).second;
  if (!absent) MoveToWhereWritingGoesOn(writtenBefore);
  openFiles_.SetCloseKind(handle_, failure::CloseKind::kCutThenClose);
}

void DirectoryFileWriter::LockDirectory() {
  const platform::DosStatus locked = platform_.LockWorkingDirectory();
  if (locked.errorCode == platform::dos_error::kLockViolation) {
    failure::RaiseOwnRefusal(failure::FailureForRefusal(locked, platform_.DosMajorVersion()),
                             FailureLocation::kDirectoryLock, failure::OwnRefusal::kDirectoryFileHeld,
                             kCurrentDirectory);
  }
  failure::CheckCall(platform_, locked, FailureLocation::kDirectoryLock);
}

// Closing cuts a directory file at its position. Until the file is locked
// and the position is where the writing goes on, a failure must close it
// without a cut: the file may hold entries gathered earlier in the run, or
// be another run's, written while the lock was not ours.
void DirectoryFileWriter::TakeOver(platform::FileHandle handle, const std::string& diskName) {
  handle_ = handle;
  openFiles_.Add(handle_, failure::CloseKind::kPlain);
  const platform::DosStatus locked = platform_.Lock(handle_);
  if (locked.errorCode == platform::dos_error::kLockViolation) {
    failure::RaiseOwnRefusal(failure::FailureForRefusal(locked, platform_.DosMajorVersion()),
                             FailureLocation::kDirectoryFileLock, failure::OwnRefusal::kDirectoryFileHeld, diskName);
  }
  failure::CheckCall(platform_, locked, FailureLocation::kDirectoryFileLock);
}

platform::FileIdentity DirectoryFileWriter::IdentityOfTheFile() {
  platform::FileIdentity identity;
  failure::CheckCall(platform_, platform_.Identify(handle_, &identity), FailureLocation::kDirectoryFileIdentify);
  return identity;
}

// A file that this run wrote already (by this name or another) goes on at
// its end; an old one is emptied.
void DirectoryFileWriter::MoveToWhereWritingGoesOn(bool writtenBefore) {
  std::uint64_t position = 0;
  if (writtenBefore) {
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
