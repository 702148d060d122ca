// An in-memory platform for unit tests: files, directories, a screen and a
// line log that live in memory, and a record of every call.
//
// Names are paths with "/" between the parts; a directory exists once it is
// added. A file has one name, unless a hard link gives it another
// (AddHardLink). As on Linux, a file open
// for reading is not opened for writing too (error 5). Lookups with NameMatch::kFoldCase find an entry whatever its letter
// case (the exact spelling first), as the real platform does.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zelvane::testing {

struct MemoryFile {
  std::string content;
  bool readOnly = false;
  bool directory = false;
  // Another process holds a lock on it.
  bool lockedElsewhere = false;
  std::uint64_t inode = 0;  // its identity on the one device, from 1
};

// What the program showed on its display.
struct DisplayRecord {
  platform::ScreenSize size;
  platform::ScreenGrid shown;  // the last grid shown
  int frames = 0;
  int bells = 0;
  bool released = false;
  // The display goes away (as a terminal closed under nohup) at the first
  // grid that holds this text: that grid and every later one is not shown.
  std::string goneAtText;
  bool gone = false;
};

// The kinds of call, for counting and for fault injection.
enum class Call {
  kOpen, kCreate, kLength, kReadAt, kWrite, kSetPosition, kTruncate, kLock, kIdentify, kLockWorkingDirectory,
  kClose, kFindFirst, kFindNext
};

class MemoryPlatform : public platform::Platform {
 public:
  MemoryPlatform();

  // --- Setting up ---
  void SetCommandTail(std::string tail) { commandTail_ = std::move(tail); }
  void SetDosMajorVersion(int version) { dosVersion_ = version; }
  // No display: the console goes to the line log.
  void SetNoDisplay() { hasDisplay_ = false; }
  void SetScreenSize(int width, int height) { display_->size = {width, height}; }
  // The display goes away at the first grid that holds `text`.
  void SetGoneAtText(std::string text) { display_->goneAtText = std::move(text); }
  void AddFile(const std::string& name, std::string content, bool readOnly = false);
  void AddDirectory(const std::string& name);
  void Remove(const std::string& name) { files_.erase(name); }
  // Another process holds a lock on the file `name`, which exists.
  void LockElsewhere(const std::string& name) { files_.at(name).lockedElsewhere = true; }
  // Another process holds a lock on the current directory.
  void LockWorkingDirectoryElsewhere() { workingDirectoryLockedElsewhere_ = true; }
  // `link` becomes another name of the file `target`, which exists: a
  // lookup of `link` reaches `target`.
  void AddHardLink(const std::string& link, const std::string& target) { hardLinks_[link] = target; }

  // --- Looking at the outcome ---
  bool Exists(const std::string& name) const { return files_.contains(name); }
  const std::string& Content(const std::string& name) const { return files_.at(name).content; }
  std::vector<std::string> FileNames() const;  // files, not directories
  const DisplayRecord& display() const { return *display_; }
  // The screen's lines as text, trailing blanks removed.
  std::vector<std::string> ScreenLines() const;
  const std::string& lineLog() const { return lineLog_; }
  int CallCount(Call call) const;
  std::size_t OpenHandleCount() const { return handles_.size(); }
  // Handles in the order in which they were closed.
  const std::vector<platform::FileHandle>& closedHandles() const { return closed_; }
  // Every call, as "Open A. write-only" and the like, in order.
  const std::vector<std::string>& calls() const { return callLog_; }

  // --- Platform ---
  std::string CommandTail() const override { return commandTail_; }
  int DosMajorVersion() const override { return dosVersion_; }
  platform::DosStatus Open(std::string_view name, platform::Access access, platform::NameMatch match,
                           platform::FileHandle* handle) override;
  platform::DosStatus Create(std::string_view name, platform::FileHandle* handle) override;
  platform::DosStatus Length(platform::FileHandle handle, std::uint64_t* length) override;
  platform::DosStatus ReadAt(platform::FileHandle handle, std::uint64_t position, char* into, std::size_t count,
                             std::size_t* transferred) override;
  platform::DosStatus Write(platform::FileHandle handle, std::string_view bytes, std::size_t* transferred) override;
  platform::DosStatus SetPosition(platform::FileHandle handle, std::int64_t offset, platform::SeekOrigin origin,
                                  std::uint64_t* position) override;
  platform::DosStatus Truncate(platform::FileHandle handle) override;
  platform::DosStatus Lock(platform::FileHandle handle) override;
  platform::DosStatus Identify(platform::FileHandle handle, platform::FileIdentity* identity) override;
  platform::DosStatus LockWorkingDirectory() override;
  platform::DosStatus Close(platform::FileHandle handle) override;
  platform::DosStatus FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                platform::DirEntry* found) override;
  platform::DosStatus FindNext(platform::DirEntry* found) override;
  std::unique_ptr<platform::Display> OpenDisplay() override;
  void WriteLineLog(std::string_view text) override { lineLog_ += text; }

 private:
  struct OpenFile {
    std::string name;
    platform::Access access;
    std::uint64_t position = 0;
  };
  void Log(Call call, std::string text);
  void Store(const std::string& name, MemoryFile file);
  std::optional<std::string> Lookup(std::string_view name, platform::NameMatch match) const;
  OpenFile* HandleOf(platform::FileHandle handle);
  bool IsDirectory(const std::string& name) const;
  bool IsOpenForReading(const std::string& name) const;
  platform::DosStatus TakeNextMatch(platform::DirEntry* found);

  std::string commandTail_;
  int dosVersion_ = 3;
  bool hasDisplay_ = true;
  std::shared_ptr<DisplayRecord> display_;
  std::string lineLog_;
  std::map<std::string, MemoryFile> files_;
  std::map<std::string, std::string> hardLinks_;  // link, target
  bool workingDirectoryLockedElsewhere_ = false;
  std::map<platform::FileHandle, OpenFile> handles_;
  std::uint64_t nextInode_ = 1;
  platform::FileHandle nextHandle_ = 5;  // 0-4 are the standard handles
  std::vector<platform::FileHandle> closed_;
  std::vector<platform::DirEntry> searchMatches_;
  std::size_t nextMatch_ = 0;
  std::map<Call, int> callCounts_;
  std::vector<std::string> callLog_;
};

}  // namespace zelvane::testing
