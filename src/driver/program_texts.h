// The program's own texts: the banner every run shows, the usage text, and
// what --help and --version tell.
#pragma once

#include <array>
#include <string_view>

#include "driver/version.h"

namespace zelvane::driver {

// The name a diagnostic line begins with, and --version shows.
inline constexpr std::string_view kProgramName = ZELVANE_PROGRAM_NAME;

// "V2.0" is part of the program's text, whatever the project version.
inline constexpr std::array<std::string_view, 7> kBanner = {
    "ZELVANE - Directory file converter V2.0",
    "Copyright (C) 2026 The ZELVANE Authors",
    "Released under the MIT License",
    "",
    "Converts UltraBBS 2.x directory files to",
    "Quorvex 14.x format.",
    "",
};

inline constexpr std::array<std::string_view, 9> kUsage = {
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

// The answer to --help, in the form command-line tools on Linux give it.
inline constexpr std::array<std::string_view, 12> kHelp = {
    "Usage: " ZELVANE_PROGRAM_NAME " FILEBASE",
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
    "Manual: man " ZELVANE_PROGRAM_NAME,
};

// The answer to --version: the program's name and the project version,
// then the banner's notice of rights and licence.
inline constexpr std::array<std::string_view, 3> kVersion = {
    ZELVANE_PROGRAM_NAME " " ZELVANE_PROJECT_VERSION,
    kBanner[1],
    kBanner[2],
};

}  // namespace zelvane::driver
