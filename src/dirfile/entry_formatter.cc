#include "dirfile/entry_formatter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "filebase/file_base_record.h"

namespace zelvane::dirfile {
namespace {

constexpr char kBlank = ' ';

struct Columns {
  std::size_t first;  // counted from 1
  std::size_t width;
  constexpr std::size_t Start() const { return first - 1; }
  constexpr std::size_t End() const { return first - 1 + width; }
};
constexpr Columns kNameColumns{1, 12};
constexpr Columns kSizeColumns{14, 8};
constexpr Columns kDateColumns{24, 8};

// A description line covers at most this many positions after its start.
constexpr long kWrapWindow = 45;

// Room for every digit and the sign of a 32-bit size.
constexpr std::size_t kSizeDigitsRoom = std::numeric_limits<std::int32_t>::digits10 + 2;
static_assert(EntryFormatter::kLongestLine ==
              kEntryHeadWidth + (kSizeDigitsRoom - kSizeColumns.width) + kWrapWindow + 1);

// Write `text`, cut to the columns and padded with blanks on the side
// named, into its columns of the head.
void PlaceLeftAligned(char* head, Columns columns, std::string_view text) {
  const std::size_t length = std::min(text.size(), columns.width);
  std::memcpy(head + columns.Start(), text.data(), length);
  std::memset(head + columns.Start() + length, kBlank, columns.width - length);
}

void PlaceRightAligned(char* head, Columns columns, std::string_view text) {
  const std::size_t blanks = columns.width - text.size();
  std::memset(head + columns.Start(), kBlank, blanks);
  std::memcpy(head + columns.Start() + blanks, text.data(), text.size());
}

// The date's first eight bytes with every "/" as "-", all eight at once:
// each byte that is a slash is found exactly (no borrow runs from one
// byte into the next), and those bytes alone change.
void PlaceDate(char* head, Columns columns, std::string_view date) {
  static_assert(kDateColumns.width == sizeof(std::uint64_t));
  static_assert(kDateColumns.End() + 2 == kEntryHeadWidth);
  constexpr std::uint64_t kEverySlash = 0x2F'2F'2F'2F'2F'2F'2F'2F;
  constexpr std::uint64_t kEveryLow7 = 0x7F'7F'7F'7F'7F'7F'7F'7F;
  constexpr std::uint64_t kEveryLowBit = 0x01'01'01'01'01'01'01'01;
  static_assert(('/' ^ '-') == 0x02 && (kEverySlash & 0xFF) == '/');
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, date.data(), sizeof bytes);
  const std::uint64_t slashesZero = bytes ^ kEverySlash;
  // The high bit of each byte that is zero, and of no other.
  const std::uint64_t zeroBytes = ~(((slashesZero & kEveryLow7) + kEveryLow7) | slashesZero | kEveryLow7);
  bytes ^= ((zeroBytes >> 7) & kEveryLowBit) * ('/' ^ '-');
  std::memcpy(head + columns.Start(), &bytes, sizeof bytes);
}

// Most descriptions are far shorter than their field, so the blanks behind
// them are passed over 32 at a time, then eight at a time.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  constexpr std::uint64_t kEightBlanks = 0x20'20'20'20'20'20'20'20;
  static_assert(kBlank == 0x20);
  std::size_t length = text.size();
  constexpr std::size_t kFourWords = 4 * sizeof kEightBlanks;
  while (length >= kFourWords) {
    std::array<std::uint64_t, 4> words{};
    std::memcpy(words.data(), text.data() + length - kFourWords, kFourWords);
    if (((words[0] ^ kEightBlanks) | (words[1] ^ kEightBlanks) | (words[2] ^ kEightBlanks) |
         (words[3] ^ kEightBlanks)) != 0) {
      break;
    }
    length -= kFourWords;
  }
  while (length >= sizeof kEightBlanks) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, text.data() + length - sizeof eight, sizeof eight);
    if (eight != kEightBlanks) break;
    length -= sizeof eight;
  }
  while (length > 0 && text[length - 1] == kBlank) --length;
  return text.substr(0, length);
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && text[first] == kBlank) ++first;
  return text.substr(first);
}

// The 1-based position `p` of the text.
char At(std::string_view text, long p) { return text[static_cast<std::size_t>(p - 1)]; }

// Hands each piece of the wrapped text, its leading blanks dropped, to
// `onPiece`, in order.
template <typename OnPiece>
void ForEachWrappedPiece(std::string_view text, OnPiece onPiece) {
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
    onPiece(WithoutLeadingBlanks(
        text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1))));
    start = next;
  }
}

}  // namespace

EntryFormatter::EntryFormatter() {
  for (std::size_t line = 1; line < kMostLines; ++line) {
    std::memcpy(Slot(line), kContinuationPrefix.data(), kContinuationPrefix.size());
  }
}

std::size_t EntryFormatter::FillHead(const filebase::FileBaseRecord& record) {
  char* head = Slot(0);
  PlaceLeftAligned(head, kNameColumns, filebase::CutAtNul(record.FileName()));
  head[kNameColumns.End()] = kBlank;

  std::array<char, kSizeDigitsRoom> digits{};
  const std::to_chars_result written = std::to_chars(digits.begin(), digits.end(), record.FileSize());
  const std::string_view size(digits.data(), static_cast<std::size_t>(written.ptr - digits.data()));
  // Every digit is kept: a size wider than its columns takes the columns
  // it needs from column 14 on and pushes the rest of the line to the
  // right, by `shift`.
  const std::size_t shift = size.size() > kSizeColumns.width ? size.size() - kSizeColumns.width : 0;
  PlaceRightAligned(head, {kSizeColumns.first, kSizeColumns.width + shift}, size);
  // Columns 22-23, the date, columns 32-33: all of them every time, so
  // nothing of a wider head before stays in them.
  char* rest = head + shift;
  std::memset(rest + kSizeColumns.End(), kBlank, kDateColumns.Start() - kSizeColumns.End());
  PlaceDate(rest, kDateColumns, record.FileDate());
  std::memset(rest + kDateColumns.End(), kBlank, kEntryHeadWidth - kDateColumns.End());
  return kEntryHeadWidth + shift;
}

EntryLines EntryFormatter::FormatEntry(const filebase::FileBaseRecord& record) {
  const std::size_t headWidth = FillHead(record);
  std::size_t lines = 0;
  std::size_t startWidth = headWidth;  // of the line's start: the head, then the prefix
  ForEachWrappedPiece(WithoutTrailingBlanks(record.Description()), [&](std::string_view piece) {
    char* slot = Slot(lines);
    std::memcpy(slot + startWidth, piece.data(), piece.size());
    lines_[lines++] = std::string_view(slot, startWidth + piece.size());
    startWidth = kEntryHeadWidth;
  });
  // A blank description: the head alone.
  if (lines == 0) lines_[lines++] = std::string_view(Slot(0), headWidth);
  return {lines_.data(), lines};
}

}  // namespace zelvane::dirfile
