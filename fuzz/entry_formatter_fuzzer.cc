// One FileBase record of any bytes through FormatEntry.
//
// The input is the record (cut or NUL-filled to 338 bytes, as the reader
// fills a short last record). What every entry must be, whatever its bytes:
//  - the first line begins with the entry head made of the record's name,
//    size and date; every later line with the continuation prefix;
//  - the description text of a line is at most 46 characters and never
//    begins with a blank;
//  - no byte of the description is lost, moved or written twice: the
//    description text and the lines' texts hold the same bytes in the same
//    order once every blank is taken out of both;
//  - an empty description gives the head alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dirfile/entry_formatter.h"
#include "filebase/file_base_record.h"

namespace {

using zelvane::dirfile::kContinuationPrefix;
using zelvane::filebase::FileBaseRecord;

constexpr char kBlank = ' ';
constexpr std::size_t kLongestLineText = 46;
constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kSizeWidth = 8;
constexpr std::size_t kDateWidth = 8;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "entry property broken: %s\n", what);
  std::abort();
}

std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), [](char c) { return c != kBlank; });
  return kept;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == kBlank) text.remove_suffix(1);
  return text;
}

// The head as the columns describe it: name (12, left), a blank, size
// (8, right; a wider size keeps every digit), two blanks, date (8, "/" as
// "-"), two blanks.
std::string ExpectedHead(const FileBaseRecord& record) {
  std::string name(record.FileName().substr(0, record.FileName().find('\0')));
  name.resize(kNameWidth, kBlank);
  std::string size = std::to_string(record.FileSize());
  if (size.size() < kSizeWidth) size.insert(0, kSizeWidth - size.size(), kBlank);
  std::string date(record.FileDate().substr(0, kDateWidth));
  std::replace(date.begin(), date.end(), '/', '-');
  return name + " " + size + "  " + date + "  ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FileBaseRecord record;
  std::copy_n(data, std::min(size, record.bytes.size()), reinterpret_cast<std::uint8_t*>(record.bytes.data()));
  const std::string head = ExpectedHead(record);
  const std::string description(WithoutTrailingBlanks(record.Description()));

  zelvane::dirfile::EntryFormatter formatter;
  const zelvane::dirfile::EntryLines lines = formatter.FormatEntry(record);

  Require(!lines.empty(), "an entry has at least one line");
  Require(lines.front().starts_with(head), "the first line begins with the entry head");
  std::string texts;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    const std::size_t opening = index == 0 ? head.size() : kContinuationPrefix.size();
    if (index > 0) Require(line.starts_with(kContinuationPrefix), "a later line begins with the prefix");
    const std::string_view text = std::string_view(line).substr(opening);
    Require(text.size() <= kLongestLineText, "a line's text is at most 46 characters");
    Require(text.empty() || text.front() != kBlank, "a line's text does not begin with a blank");
    texts += text;
  }
  Require(WithoutBlanks(texts) == WithoutBlanks(description), "the lines hold the description's bytes, once each");
  if (description.empty()) Require(lines.size() == 1 && lines.front() == head, "an empty description: the head alone");
  return 0;
}
