#include "support/memory_platform.h"

#include <algorithm>

#include "platform/dos_names.h"

namespace zelvane::testing {
namespace {

using platform::DosStatus;
namespace dos_error = platform::dos_error;

std::string AccessName(platform::Access access) {
  switch (access) {
    case platform::Access::kReadOnly:
      return "read-only";
    case platform::Access::kWriteOnly:
      return "write-only";
    case platform::Access::kReadWrite:
      return "read-write";
  }
  return "?";
}

std::string ParentOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string LastPartOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool Holds(const platform::ScreenGrid& grid, const std::string& text) {
  for (int line = 1; line <= grid.height; ++line) {
    const auto cells = grid.Line(line);
    if (std::string(cells.begin(), cells.end()).find(text) != std::string::npos) return true;
  }
  return false;
}

class MemoryDisplay : public platform::Display {
 public:
  explicit MemoryDisplay(std::shared_ptr<DisplayRecord> record) : record_(std::move(record)) {}
  platform::ScreenSize Size() const override { return record_->size; }
  void Show(const platform::ScreenGrid& grid) override {
    if (!record_->goneAtText.empty() && Holds(grid, record_->goneAtText)) record_->gone = true;
    if (record_->gone) return;
    record_->shown = grid;
    ++record_->frames;
  }
  void Bell() override { ++record_->bells; }
  void Release() override { record_->released = true; }
  bool Gone() const override { return record_->gone; }

 private:
  std::shared_ptr<DisplayRecord> record_;
};

}  // namespace

MemoryPlatform::MemoryPlatform() : display_(std::make_shared<DisplayRecord>()) {}

// Every file stored anew is a file of its own, with an inode never given before.
void MemoryPlatform::Store(const std::string& name, MemoryFile file) {
  file.inode = nextInode_++;
  files_[name] = std::move(file);
}

void MemoryPlatform::AddFile(const std::string& name, std::string content, bool readOnly) {
  Store(name, MemoryFile{std::move(content), readOnly, false});
}

void MemoryPlatform::AddDirectory(const std::string& name) { Store(name, MemoryFile{{}, false, true}); }

std::vector<std::string> MemoryPlatform::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : files_) {
    if (!file.directory) names.push_back(name);
  }
  return names;
}

std::vector<std::string> MemoryPlatform::ScreenLines() const {
  std::vector<std::string> lines;
  const platform::ScreenGrid& grid = display_->shown;
  for (int line = 1; line <= grid.height; ++line) {
    std::string text;
    for (int column = 1; column <= grid.width; ++column) text += static_cast<char>(grid.At(line, column));
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

int MemoryPlatform::CallCount(Call call) const {
  const auto found = callCounts_.find(call);
  return found == callCounts_.end() ? 0 : found->second;
}

void MemoryPlatform::Log(Call call, std::string text) {
  ++callCounts_[call];
  callLog_.push_back(std::move(text));
}

bool MemoryPlatform::IsDirectory(const std::string& name) const {
  if (name.empty()) return true;  // the current directory
  const auto found = files_.find(name);
  return found != files_.end() && found->second.directory;
}

bool MemoryPlatform::IsOpenForReading(const std::string& name) const {
  return std::ranges::any_of(handles_, [&](const auto& open) {
    return open.second.name == name && open.second.access == platform::Access::kReadOnly;
  });
}

std::optional<std::string> MemoryPlatform::Lookup(std::string_view name, platform::NameMatch match) const {
  const std::string wanted(name);
  if (files_.contains(wanted)) return wanted;
  if (const auto link = hardLinks_.find(wanted); link != hardLinks_.end()) return link->second;
  if (match == platform::NameMatch::kExact) return std::nullopt;
  for (const auto& [candidate, file] : files_) {  // byte order
    if (platform::SameFoldedName(candidate, wanted)) return candidate;
  }
  return std::nullopt;
}

MemoryPlatform::OpenFile* MemoryPlatform::HandleOf(platform::FileHandle handle) {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : &found->second;
}

DosStatus MemoryPlatform::Open(std::string_view name, platform::Access access, platform::NameMatch match,
                               platform::FileHandle* handle) {
  Log(Call::kOpen, "Open " + std::string(name) + " " + AccessName(access));
  const std::optional<std::string> found = Lookup(name, match);
  if (!found) {
    return DosStatus::Error(IsDirectory(ParentOf(std::string(name))) ? dos_error::kFileNotFound
                                                                      : dos_error::kPathNotFound);
  }
  const MemoryFile& file = files_.at(*found);
  const bool writing = access != platform::Access::kReadOnly;
  if (file.directory || (writing && (file.readOnly || IsOpenForReading(*found)))) {
    return DosStatus::Error(dos_error::kAccessDenied);
  }
  *handle = nextHandle_++;
  handles_[*handle] = OpenFile{*found, access, 0};
  return DosStatus::Success();
}

DosStatus MemoryPlatform::Create(std::string_view name, platform::FileHandle* handle) {
  Log(Call::kCreate, "Create " + std::string(name));
  const std::string wanted(name);
  if (!IsDirectory(ParentOf(wanted))) return DosStatus::Error(dos_error::kPathNotFound);
  if (files_.contains(wanted) || hardLinks_.contains(wanted) || wanted == "." || wanted == "..") {
    return DosStatus::Error(dos_error::kAccessDenied);
  }
  Store(wanted, MemoryFile{});
  *handle = nextHandle_++;
  handles_[*handle] = OpenFile{wanted, platform::Access::kWriteOnly, 0};
  return DosStatus::Success();
}

DosStatus MemoryPlatform::Length(platform::FileHandle handle, std::uint64_t* length) {
  Log(Call::kLength, "Length " + std::to_string(handle));
  OpenFile* file = HandleOf(handle);
  if (!file) return DosStatus::Error(dos_error::kInvalidHandle);
  *length = files_.at(file->name).content.size();
  return DosStatus::Success();
}

DosStatus MemoryPlatform::ReadAt(platform::FileHandle handle, std::uint64_t position, char* into, std::size_t count,
                                 std::size_t* transferred) {
  Log(Call::kReadAt, "ReadAt " + std::to_string(position) + " " + std::to_string(count));
  OpenFile* file = HandleOf(handle);
  if (!file || file->access == platform::Access::kWriteOnly) return DosStatus::Error(dos_error::kInvalidHandle);
  const std::string& content = files_.at(file->name).content;
  const std::size_t start = static_cast<std::size_t>(std::min<std::uint64_t>(position, content.size()));
  *transferred = std::min(count, content.size() - start);
  std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(start), *transferred, into);
  return DosStatus::Success();
}

DosStatus MemoryPlatform::Write(platform::FileHandle handle, std::string_view bytes, std::size_t* transferred) {
  Log(Call::kWrite, "Write " + std::to_string(bytes.size()));
  OpenFile* file = HandleOf(handle);
  if (!file || file->access == platform::Access::kReadOnly) return DosStatus::Error(dos_error::kInvalidHandle);
  std::string& content = files_.at(file->name).content;
  const auto position = static_cast<std::size_t>(file->position);
  if (content.size() < position) content.resize(position, '\0');
  content.replace(position, std::min(bytes.size(), content.size() - position), bytes);
  file->position += bytes.size();
  *transferred = bytes.size();
  return DosStatus::Success();
}

DosStatus MemoryPlatform::SetPosition(platform::FileHandle handle, std::int64_t offset, platform::SeekOrigin origin,
                                      std::uint64_t* position) {
  Log(Call::kSetPosition, "SetPosition " + std::to_string(offset));
  OpenFile* file = HandleOf(handle);
  if (!file) return DosStatus::Error(dos_error::kInvalidHandle);
  std::int64_t base = 0;
  if (origin == platform::SeekOrigin::kCurrent) base = static_cast<std::int64_t>(file->position);
  if (origin == platform::SeekOrigin::kEnd) base = static_cast<std::int64_t>(files_.at(file->name).content.size());
  if (base + offset < 0) return DosStatus::Error(dos_error::kUnclassified);
  file->position = static_cast<std::uint64_t>(base + offset);
  *position = file->position;
  return DosStatus::Success();
}

DosStatus MemoryPlatform::Truncate(platform::FileHandle handle) {
  Log(Call::kTruncate, "Truncate " + std::to_string(handle));
  OpenFile* file = HandleOf(handle);
  if (!file || file->access == platform::Access::kReadOnly) return DosStatus::Error(dos_error::kAccessDenied);
  files_.at(file->name).content.resize(static_cast<std::size_t>(file->position), '\0');
  return DosStatus::Success();
}

DosStatus MemoryPlatform::Lock(platform::FileHandle handle) {
  Log(Call::kLock, "Lock " + std::to_string(handle));
  OpenFile* file = HandleOf(handle);
  if (!file) return DosStatus::Error(dos_error::kInvalidHandle);
  if (files_.at(file->name).lockedElsewhere) return DosStatus::Error(dos_error::kLockViolation);
  return DosStatus::Success();
}

DosStatus MemoryPlatform::Identify(platform::FileHandle handle, platform::FileIdentity* identity) {
  Log(Call::kIdentify, "Identify " + std::to_string(handle));
  OpenFile* file = HandleOf(handle);
  if (!file) return DosStatus::Error(dos_error::kInvalidHandle);
  *identity = {1, files_.at(file->name).inode};
  return DosStatus::Success();
}

DosStatus MemoryPlatform::LockWorkingDirectory() {
  Log(Call::kLockWorkingDirectory, "LockWorkingDirectory");
  if (workingDirectoryLockedElsewhere_) return DosStatus::Error(dos_error::kLockViolation);
  return DosStatus::Success();
}

DosStatus MemoryPlatform::Close(platform::FileHandle handle) {
  Log(Call::kClose, "Close " + std::to_string(handle));
  if (!handles_.erase(handle)) return DosStatus::Error(dos_error::kInvalidHandle);
  closed_.push_back(handle);
  return DosStatus::Success();
}

DosStatus MemoryPlatform::FindFirst(std::string_view pattern, std::uint8_t attributeMask, platform::DirEntry* found) {
  Log(Call::kFindFirst, "FindFirst " + std::string(pattern));
  const std::string wanted(pattern);
  const std::string directory = ParentOf(wanted);
  const std::string lastPart = LastPartOf(wanted);
  if (platform::HasWildcard(directory) || !IsDirectory(directory)) return DosStatus::Error(dos_error::kPathNotFound);

  searchMatches_.clear();
  nextMatch_ = 0;
  std::vector<platform::DirEntry> entries = {{".", platform::attribute::kDirectory},
                                             {"..", platform::attribute::kDirectory}};
  for (const auto& [name, file] : files_) {
    if (ParentOf(name) != directory) continue;
    entries.push_back({LastPartOf(name), static_cast<std::uint8_t>(
                                             (file.directory ? platform::attribute::kDirectory : 0) |
                                             (file.readOnly ? platform::attribute::kReadOnly : 0))});
  }
  for (const platform::DirEntry& entry : entries) {
    const bool admitted = (entry.attributes & platform::attribute::kDirectory) == 0 ||
                          (attributeMask & platform::attribute::kDirectory) != 0;
    if (admitted && platform::DosWildcardMatch(lastPart, entry.name)) searchMatches_.push_back(entry);
  }
  return TakeNextMatch(found);
}

DosStatus MemoryPlatform::FindNext(platform::DirEntry* found) {
  Log(Call::kFindNext, "FindNext");
  return TakeNextMatch(found);
}

DosStatus MemoryPlatform::TakeNextMatch(platform::DirEntry* found) {
  if (nextMatch_ >= searchMatches_.size()) return DosStatus::Error(dos_error::kNoMoreFiles);
  *found = searchMatches_[nextMatch_++];
  return DosStatus::Success();
}

std::unique_ptr<platform::Display> MemoryPlatform::OpenDisplay() {
  if (!hasDisplay_) return nullptr;
  return std::make_unique<MemoryDisplay>(display_);
}

}  // namespace zelvane::testing
