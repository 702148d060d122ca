// Small helpers for building FileBase records and files in tests.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/file_base_record.h"
#include "filebase_source.h"

namespace zelvane::testing {

using filebase_source::RecordSource;

// "F12" for ("F", 12). Appended rather than `"F" + std::to_string(12)`,
// which trips a false -Wrestrict of GCC 12 in optimised builds.
inline std::string Numbered(std::string_view prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

inline filebase::FileBaseRecord RecordOf(const RecordSource& source) {
  const std::string bytes = filebase_source::EncodeRecord(source);
  filebase::FileBaseRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  return record;
}

// A record with only an IdCode and a description worth looking at.
inline RecordSource Entry(std::string idCode, std::string fileName = "FILE.ZIP", std::string description = "") {
  return RecordSource{std::move(fileName), 1234, "01/02/93", std::move(idCode), std::move(description)};
}

inline std::string FileBaseOf(const std::vector<RecordSource>& records) {
  return filebase_source::EncodeFileBase(records);
}

}  // namespace zelvane::testing
