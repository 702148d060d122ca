// What the program shows, written out here on their own so that a test
// notices when the program's texts change.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace zelvane::testing {

inline const std::vector<std::string> kBannerLines = {
    "ZELVANE - Directory file converter V2.0",
    "Copyright (C) 2026 The ZELVANE Authors",
    "Released under the MIT License",
    "",
    "Converts UltraBBS 2.x directory files to",
    "Quorvex 14.x format.",
    "",
};

inline const std::vector<std::string> kUsageLines = {
    "Program use information:",
    "",
    "ZELVANE infile",
    "",
    "Where infile is the name of your UltraBBS 2.x FileBase file.",
    "Files with the same names as the UltraBBS ID codes will be",
    "created in the same directory containing the file lists",
    "in Quorvex 14.x format.",
    "",
};

// The answers to --help and --version.
inline const std::vector<std::string> kHelpLines = {
    "Usage: zelvane FILEBASE",
    "Convert the UltraBBS 2.x FileBase file FILEBASE into Quorvex 14.x directory",
    "files, one per ID code, each named after its ID code with a full stop and",
    "written to the current directory.",
    "",
    "      --help     display this help and exit",
    "      --version  display the version and exit",
    "      --         end the options: what follows is the FILEBASE, even --help",
    "",
    "Exit status: 0 done, 2 usage shown, 128+N signal N, else the failure number.",
    "",
    "Manual: man zelvane",
};

inline std::vector<std::string> VersionLines() {
  return {std::string("zelvane ") + ZELVANE_VERSION, kBannerLines[1], kBannerLines[2]};
}

// Lines of the conversion, and the name the tests give the FileBase.
inline constexpr char kBuilding[] = "-> Building ";
inline constexpr char kDone[] = " - Done!";
inline constexpr char kFileBaseName[] = "FB.DAT";

// A failure's message, "Error <number> at pgm-ctr: <location>", and the
// start of the diagnostic line under a refusal of the program's own.
inline constexpr char kErrorStart[] = "Error ";
inline constexpr char kAtLocation[] = " at pgm-ctr: ";
inline constexpr char kDiagnosticStart[] = "zelvane: ";
// The end of every line of a directory file.
inline constexpr char kDirectoryFileLineEnd[] = "\r\n";

// The parts one after the other.
inline std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The line log that shows these lines: each with its line end.
inline std::string LogOf(const std::vector<std::string>& lines) {
  std::string log;
  for (const std::string& line : lines) log += line + "\n";
  return log;
}

// The lines of a line log; its last line end gives no empty line after it.
inline std::vector<std::string> LogLinesOf(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = log.find('\n'); end != std::string::npos; end = log.find('\n', start)) {
    lines.push_back(log.substr(start, end - start));
    start = end + 1;
  }
  if (start < log.size()) lines.push_back(log.substr(start));
  return lines;
}

}  // namespace zelvane::testing
