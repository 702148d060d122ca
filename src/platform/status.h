// The outcome of one call to the operating system, as Linux tells it.
//
// A refused call is reported as its errno, what the call was doing, and the
// name of the file or directory it concerned; the layers above decide what
// that means for the run (failure/refusal.h). Success carries nothing, so
// the check on the path every record takes is one compare and no
// allocation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane::platform {

// What the refused call was doing.
enum class Operation : std::uint8_t { kOpen, kCreate, kSearch, kRead, kPosition, kWrite, kCut, kLock, kClose };

// What the platform found wrong with an entry it looked at and refused by
// itself, before Linux was asked: told with the errno nearest to it (for
// the failure number) and as itself (for the reason the user reads, where
// that errno's text would mislead: "Permission denied" for a file that
// root could write).
enum class EntryFault : std::uint8_t {
  kNone,            // Linux refused the call, or the errno's text says it
  kNotRegularFile,  // a FIFO, a device or a socket
  kSymbolicLink,    // a directory file is never written through a link
  kReadOnlyFile,    // a regular file that no one may write
  kFileBeingRead,   // the directory file is the FileBase the run reads
  kReplaced,        // another entry stood there once it was opened
};

class Status {
 public:
  // Success.
  Status() = default;

  // A refusal with `errnoValue` (never 0) of `operation` on `name`.
  // `directoryMissing`: with ENOENT, it is a directory on the way to the
  // entry that is not there (or no longer a directory that can take
  // entries), not the entry itself.
  static Status Refused(int errnoValue, Operation operation, std::string_view name, bool directoryMissing = false) {
    Status status;
    status.errno_ = errnoValue;
    status.operation_ = operation;
    status.directoryMissing_ = directoryMissing;
    // Appended: an assignment trips a false -Wrestrict of GCC 12 in
    // optimised builds.
    status.name_.append(name);
    return status;
  }

  // A refusal the platform made by itself on `name`, for `fault`, told as
  // `errnoValue`.
  static Status RefusedEntry(int errnoValue, Operation operation, std::string_view name, EntryFault fault) {
    Status status = Refused(errnoValue, operation, name);
    status.entryFault_ = fault;
    return status;
  }

  bool ok() const { return errno_ == 0; }
  int errnoValue() const { return errno_; }
  Operation operation() const { return operation_; }
  const std::string& name() const { return name_; }
  bool directoryMissing() const { return directoryMissing_; }
  EntryFault entryFault() const { return entryFault_; }

 private:
  int errno_ = 0;
  Operation operation_ = Operation::kOpen;
  bool directoryMissing_ = false;
  EntryFault entryFault_ = EntryFault::kNone;
  std::string name_;
};

}  // namespace zelvane::platform
