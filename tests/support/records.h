// Small helpers for building FileBase records and files in tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "filebase/file_base_record.h"
#include "filebase_source.h"

namespace zelvane::testing {

using filebase_source::RecordSpec;

inline filebase::FileBaseRecord RecordOf(const RecordSpec& spec) {
  const std::string bytes = filebase_source::EncodeRecord(spec);
  filebase::FileBaseRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  return record;
}

// A record with only an IdCode and a description worth looking at.
inline RecordSpec Entry(std::string idCode, std::string fileName = "FILE.ZIP", std::string description = "") {
  return RecordSpec{std::move(fileName), 1234, "01/02/93", std::move(idCode), std::move(description)};
}

inline std::string FileBaseOf(const std::vector<RecordSpec>& records) {
  return filebase_source::EncodeFileBase(records);
}

}  // namespace zelvane::testing
