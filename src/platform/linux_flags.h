// What the Linux platform asks of the system for each file service: the
// flags and modes of its calls, in one place, so that a program that must
// make the very same calls (the benchmark's floor) takes them from here.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace zelvane::platform::linux_flags {

// Never a controlling terminal, never inherited by a child; and never a
// wait for the other end of a FIFO or for a device to come ready.
inline constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// The FileBase is only read.
inline constexpr int kFileBaseOpenFlags = O_RDONLY | kOpenFlags;
// A directory file is only written, and never reached through a symbolic
// link.
inline constexpr int kDirectoryFileOpenFlags = O_WRONLY | kOpenFlags | O_NOFOLLOW;
// The lock on a directory file: exclusive, and refused at once rather than
// waited for when another process holds it.
inline constexpr int kLockOperation = LOCK_EX | LOCK_NB;
// The directory the directory files go to, opened only to be locked.
inline constexpr int kDirectoryLockOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
inline constexpr const char* kLockedDirectory = ".";  // the current directory
// A new file is created, never reached through an existing name or link.
inline constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
// Ordinary attributes: whatever the umask leaves of read and write for all.
inline constexpr mode_t kOrdinaryFileMode = 0666;

inline constexpr int kStandardError = 2;  // the line log

}  // namespace zelvane::platform::linux_flags
