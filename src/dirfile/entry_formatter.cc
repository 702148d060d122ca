#include "dirfile/entry_formatter.h"

#include <algorithm>

#include "filebase/file_base_record.h"

namespace zelvane::dirfile {
namespace {

constexpr char kBlank = ' ';

struct Columns {
  std::size_t first;  // counted from 1
  std::size_t width;
};
constexpr Columns kNameColumns{1, 12};
constexpr Columns kSizeColumns{14, 8};
constexpr Columns kDateColumns{24, 8};

// A description line covers at most this many positions after its start.
constexpr long kWrapWindow = 45;

void Place(std::string& head, Columns columns, std::string_view text) {
  head.replace(columns.first - 1, columns.width, text.substr(0, columns.width));
}

std::string LeftAligned(std::string_view text, std::size_t width) {
  std::string column(text.substr(0, width));
  column.resize(width, kBlank);
  return column;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), kBlank) + text;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kBlank);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// The 1-based position `p` of the text.
char At(std::string_view text, long p) { return text[static_cast<std::size_t>(p - 1)]; }

}  // namespace

DescriptionLines WrapDescription(std::string_view text) {
  DescriptionLines lines;
  const auto length = static_cast<long>(text.size());
  long start = 1;  // where the current line starts
  long end = 0;    // where the previous line ended
  while (end < length) {
    long next = 0;  // where the next line starts
    end = start + kWrapWindow;
    if (end > length) {
      end = length;  // the rest fits
      next = end;
    } else {
      // The right-most blank among the positions start+45 down to start+1.
      while (At(text, end) != kBlank && end > start + 1) --end;
      if (At(text, end) == kBlank) {
        next = end;  // the break blank ends this line and is dropped from the next
      } else {
        // No blank in the window: cut it whole, and go on behind it, so no
        // character is written twice.
        end = start + kWrapWindow;
        next = end + 1;
      }
    }
    const std::string_view piece = text.substr(static_cast<std::size_t>(start - 1),
                                               static_cast<std::size_t>(end - start + 1));
    lines.push_back(std::string(kContinuationPrefix) + std::string(WithoutLeadingBlanks(piece)));
    start = next;
  }
  return lines;
}

EntryFormatter::EntryFormatter() : entryHead_(kEntryHeadWidth, kBlank) {}

void EntryFormatter::FillHead(filebase::FileBaseRecord& record) {
  Place(entryHead_, kNameColumns, LeftAligned(filebase::CutAtNul(record.FileName()), kNameColumns.width));

  std::span<char> date = record.MutableFileDate();
  std::replace(date.begin(), date.end(), '/', '-');
  Place(entryHead_, kDateColumns, std::string_view(date.data(), kDateColumns.width));

  const std::string size = RightAligned(std::to_string(record.FileSize()), kSizeColumns.width);
  Place(entryHead_, kSizeColumns, size);
  if (size.size() > kSizeColumns.width) {
    // Every digit is kept: the size takes the columns it needs from column
    // 14 on and pushes the rest of the line to the right.
    const std::size_t sizeEnd = kSizeColumns.first - 1 + kSizeColumns.width;
    wideHead_ = entryHead_.substr(0, kSizeColumns.first - 1) + size + entryHead_.substr(sizeEnd);
  } else {
    wideHead_.clear();
  }
}

std::vector<std::string> EntryFormatter::FormatEntry(filebase::FileBaseRecord& record) {
  FillHead(record);
  const std::string& head = wideHead_.empty() ? entryHead_ : wideHead_;
  DescriptionLines lines = WrapDescription(WithoutTrailingBlanks(record.Description()));
  if (lines.empty()) return {head};
  lines.front().replace(0, kContinuationPrefix.size(), head);
  return lines;
}

}  // namespace zelvane::dirfile
