// One FileBase record as the lines of its directory-file entry.
//
// The first line is the 33-column entry head, then the first piece of the
// description from column 34:
//
//   columns  1-12  file name, left-aligned (a 13th character is dropped)
//   column     13  blank
//   columns 14-21  size in decimal, right-aligned
//   columns 22-23  blanks
//   columns 24-31  date, the first 8 bytes of the date field, "/" as "-"
//   columns 32-33  blanks
//
// Every further line is the continuation prefix (31 blanks, "| ") and the
// next piece of the description, wrapped at blanks within 45 columns.
// Nothing is validated: every record gives an entry, whatever its bytes.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "filebase/file_base_record.h"

namespace zelvane::dirfile {

inline constexpr std::size_t kEntryHeadWidth = 33;
inline constexpr std::string_view kContinuationPrefix = "                               | ";
static_assert(kContinuationPrefix.size() == kEntryHeadWidth);

// The lines of one entry, without line ends: valid until the next entry is
// formatted.
using EntryLines = std::span<const std::string_view>;

class EntryFormatter {
 public:
  EntryFormatter();

  // The lines of the record's entry.
  EntryLines FormatEntry(const filebase::FileBaseRecord& record);

  // Every line takes the description at least one byte further, and the
  // longest holds the widest head and a whole wrap window: so an entry
  // fits in fixed room, and formatting never allocates.
  static constexpr std::size_t kMostLines = filebase::kDescriptionField.width;
  static constexpr std::size_t kLongestLine = kEntryHeadWidth + 3 + 46;  // 3 more size digits, 46 positions

 private:
  // Each line has a slot of its own in text_, kLongestLine bytes from the
  // last: the first starts with the head, which FillHead writes there
  // whole for every entry, every further one with the continuation prefix,
  // written once. So only the description's pieces are copied per entry.
  char* Slot(std::size_t line) { return text_.data() + line * kLongestLine; }
  // The head of the record's entry in the first slot; its width (more
  // than kEntryHeadWidth where the size is too wide for its columns).
  std::size_t FillHead(const filebase::FileBaseRecord& record);

  std::array<char, kMostLines * kLongestLine> text_{};
  std::array<std::string_view, kMostLines> lines_{};
};

}  // namespace zelvane::dirfile
