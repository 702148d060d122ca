// make_filebase SOURCE OUTPUT
//
// Builds a FileBase file from a text source (the format is described in
// filebase_source.h). On any error it names the problem on stderr, exits
// with status 1 and leaves nothing at OUTPUT: the file is written under a
// temporary name next to it and renamed into place only when complete.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "filebase_source.h"

namespace {

namespace fs = std::filesystem;
using zelvane::filebase_source::EncodeFileBase;
using zelvane::filebase_source::ParsedSource;
using zelvane::filebase_source::ParseSource;

constexpr int kFailed = 1;
constexpr const char* kProgram = "make_filebase";

int Fail(const std::string& message) {
  std::cerr << kProgram << ": " << message << '\n';
  return kFailed;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) return std::nullopt;  // opens, but reads nothing
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

bool WriteWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Writes `bytes` to `output` all at once or not at all.
std::optional<std::string> WriteInPlace(const fs::path& output, const std::string& bytes) {
  fs::path partial = output;
  partial += ".partial";
  if (!WriteWholeFile(partial, bytes)) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    return "cannot write " + partial.string();
  }
  std::error_code error;
  fs::rename(partial, output, error);
  if (error) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    return "cannot rename " + partial.string() + " to " + output.string() + ": " + error.message();
  }
  return std::nullopt;
}

}  // namespace

constexpr const char* kUsage =
    "usage: make_filebase SOURCE OUTPUT\n"
    "Builds the FileBase OUTPUT from the text SOURCE: one record a line, its fields\n"
    "separated by tabs (see examples/README.md).\n";

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 3) return Fail("usage: make_filebase SOURCE OUTPUT (--help tells more)");
  const fs::path source = argv[1];
  const fs::path output = argv[2];

  const std::optional<std::string> text = ReadWholeFile(source);
  if (!text) return Fail("cannot read " + source.string());

  const ParsedSource parsed = ParseSource(*text);
  if (parsed.error) return Fail(source.string() + ": " + parsed.error->Describe());

  if (const std::optional<std::string> error = WriteInPlace(output, EncodeFileBase(parsed.records))) {
    return Fail(*error);
  }
  return 0;
}
