// The program's own texts: the banner every run shows, the usage text, and
// what --version tells.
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

// "zelvane 2.0.0": the program's name and the project version.
inline constexpr std::string_view kVersionLine = ZELVANE_PROGRAM_NAME " " ZELVANE_PROJECT_VERSION;

}  // namespace zelvane::driver
