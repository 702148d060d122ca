// Reading and writing whole files in tests, bytes exactly as they are.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::testing {

// The file's bytes; "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `size` bytes of the letters A to Z over and over: contents in which
// every position but a multiple of 26 apart reads differently, so a read
// from the wrong place shows.
inline std::string LettersOver(std::size_t size) {
  std::string contents;
  for (std::size_t index = 0; index < size; ++index) contents += static_cast<char>('A' + index % 26);
  return contents;
}

using Files = std::map<std::string, std::string>;

// Every entry of the directory (not below it), by name: a plain file with
// its bytes, anything else with what it is, so that a test sees any change.
inline Files EntriesOf(const std::string& directory) {
  namespace fs = std::filesystem;
  Files entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      entries[name] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
    } else if (entry.is_regular_file()) {
      entries[name] = ReadFile(entry.path().string());
    } else {
      entries[name] = "(not a plain file)";
    }
  }
  return entries;
}

// The names of the directory's entries, in byte order.
inline std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& [name, contents] : EntriesOf(directory)) names.push_back(name);
  return names;
}

}  // namespace zelvane::testing
