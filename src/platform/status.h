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

class Status {
 public:
  // Success.
  Status() = default;

  // A refusal with `errnoValue` (never 0) of `operation` on `name`.
  // `directoryMissing`: with ENOENT, it is a directory on the way to the
  // entry that is not there (or no longer a directory that can take
  // entries), not the entry itself. Linux does not say which; the rule
  // above the file system that tells them apart (names/entry_presence.h)
  // marks it, and no FileSystem ever does.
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

  bool ok() const { return errno_ == 0; }
  int errnoValue() const { return errno_; }
  Operation operation() const { return operation_; }
  const std::string& name() const { return name_; }
  bool directoryMissing() const { return directoryMissing_; }

 private:
  int errno_ = 0;
  Operation operation_ = Operation::kOpen;
  bool directoryMissing_ = false;
  std::string name_;
};

}  // namespace zelvane::platform
