/*
 * Turns a text source, one record a line with five TAB-separated fields, into records, and records
 * into the fixed-size binary form of a FileBase. ParseSource walks the lines and hands each one
 * that counts to ParseRecordLine, which splits it, decodes the escapes, reads the size and checks
 * the widths. EncodeFileBase joins what EncodeRecord makes of each record, in the order given. Bad
 * source text comes back as an error value with its line number, while a record too long to encode
 * throws. Both directions use OverlongField, so a record that parsed without error also encodes.
 */
#include "filebase_source.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <system_error>

#include "filebase/file_base_record.h"

namespace zelvane::filebase_source {
namespace {

using filebase::FieldSpan;

constexpr char kFieldSeparator = '\t';
constexpr char kCommentMark = '#';
constexpr char kEscapeMark = '\\';
constexpr std::size_t kSourceFieldCount = 5;

// The text fields of a record: where each goes and what fills its unused
// tail. Descriptions are blank-padded because the converter trims trailing
// blanks but writes NUL bytes out as they are.
struct TextField {
  const char* name;
  std::string RecordSource::*value;
  FieldSpan place;
  char padding;
};

// The size is missing here because it is stored as binary; PutSize writes it.
constexpr std::array<TextField, 4> kTextFields{{
    {"file name", &RecordSource::fileName, filebase::kFileNameField, '\0'},
    {"date", &RecordSource::date, filebase::kFileDateField, '\0'},
    {"IdCode", &RecordSource::idCode, filebase::kIdCodeField, '\0'},
    {"description", &RecordSource::description, filebase::kDescriptionField, ' '},
}};

// The source fields in line order, for messages.
constexpr std::array<const char*, kSourceFieldCount> kSourceFieldNames{
    "file name", "size", "date", "IdCode", "description"};
// These index the values in ParseRecordLine, so their order must stay that of kSourceFieldNames.
enum SourceColumn : std::size_t { kNameColumn, kSizeColumn, kDateColumn, kIdCodeColumn, kDescriptionColumn };

// The value must fit its field, or the unsigned width - value.size() wraps around; EncodeRecord
// checks this first. Both calls replace as many bytes as they put in, so the record keeps its
// length and the later offsets stay right.
void PutText(std::string& record, const TextField& field, const std::string& value) {
  record.replace(field.place.offset, value.size(), value);
  const std::size_t tail = field.place.offset + value.size();
  record.replace(tail, field.place.width - value.size(), field.place.width - value.size(), field.padding);
}

// Stores the low byte first: 258 (0x102) becomes 02 01 and then zeros.
void PutSize(std::string& record, std::int32_t size) {
  auto bits = static_cast<std::uint32_t>(size);  // two's complement
  for (std::size_t i = 0; i < filebase::kFileSizeField.width; ++i) {
    record[filebase::kFileSizeField.offset + i] = static_cast<char>(bits & 0xFFu);
    bits >>= 8;
  }
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Decodes the escape that starts at text[at] (a backslash); returns the byte
// and advances `at` past the escape, or nothing when it is not one.
std::optional<char> DecodeEscape(std::string_view text, std::size_t& at) {
  if (at + 1 >= text.size()) return std::nullopt;
  const char kind = text[at + 1];
  if (kind == kEscapeMark || kind == 't') {
    at += 2;
    return kind == 't' ? '\t' : kEscapeMark;
  }
  // Both digits must lie inside the text. On every failure `at` stays on the backslash, so that
  // Unescape can quote the escape from there.
  if (kind != 'x' || at + 3 >= text.size()) return std::nullopt;
  const std::optional<int> high = HexDigit(text[at + 2]);
  const std::optional<int> low = HexDigit(text[at + 3]);
  if (!high || !low) return std::nullopt;
  at += 4;
  // For \x41 this is 4 * 16 + 1 = 65, the byte 'A'.
  return static_cast<char>(*high * 16 + *low);
}

// The whole text must be the number: "12a" stops early and is refused, as are an empty text, a
// leading blank or plus sign, and 2147483648, which is out of range.
std::optional<std::int32_t> ParseSize(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Empty fields are kept, so n TABs always give n + 1 fields. The fields are views into the line
// and live no longer than its text.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find(kFieldSeparator); tab != std::string_view::npos;
       tab = line.find(kFieldSeparator, start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Looks at the line before escapes are decoded, so a file name that begins with the comment mark
// can be written with \x23. A line of blanks is not ignored; it fails the field count.
bool IsIgnored(std::string_view line) { return line.empty() || line.front() == kCommentMark; }

// A record from one source line, or what is wrong with the line.
struct ParsedLine {
  RecordSource record;
  std::optional<std::string> error;
};

ParsedLine ParseRecordLine(std::string_view line) {
  ParsedLine parsed;
  // Splitting comes before unescaping, so a TAB written as \t stays inside its field.
  const std::vector<std::string_view> sourceFields = SplitFields(line);
  if (sourceFields.size() != kSourceFieldCount) {
    parsed.error = "expected " + std::to_string(kSourceFieldCount) + " TAB-separated fields, found " +
                   std::to_string(sourceFields.size());
    return parsed;
  }
  std::array<std::string, kSourceFieldCount> values;
  for (std::size_t i = 0; i < kSourceFieldCount; ++i) {
    Unescaped field = Unescape(sourceFields[i]);
    if (field.error) {
      parsed.error = std::string(kSourceFieldNames[i]) + ": " + *field.error;
      return parsed;
    }
    values[i] = std::move(field.bytes);
  }
  const std::optional<std::int32_t> size = ParseSize(values[kSizeColumn]);
  if (!size) {
    parsed.error = "size: \"" + values[kSizeColumn] + "\" is not a decimal number in the signed 32-bit range";
    return parsed;
  }
  parsed.record = RecordSource{values[kNameColumn], *size, values[kDateColumn], values[kIdCodeColumn],
                             values[kDescriptionColumn]};
  // Checked on the decoded bytes: \x41 takes one byte of the width, not four.
  if (const std::optional<std::string> overlong = OverlongField(parsed.record)) {
    parsed.error = *overlong;
  }
  return parsed;
}

}  // namespace

std::optional<std::string> OverlongField(const RecordSource& record) {
  for (const TextField& field : kTextFields) {
    if ((record.*field.value).size() > field.place.width) {
      return std::string(field.name) + " is " + std::to_string((record.*field.value).size()) +
             " bytes, its field holds " + std::to_string(field.place.width);
    }
  }
  return std::nullopt;
}

std::string EncodeRecord(const RecordSource& record) {
  if (const std::optional<std::string> overlong = OverlongField(record)) {
    throw std::invalid_argument("FileBase record: " + *overlong);
  }
  // Bytes that no field covers stay NUL.
  std::string bytes(filebase::kRecordSize, '\0');
  for (const TextField& field : kTextFields) PutText(bytes, field, record.*field.value);
  PutSize(bytes, record.size);
  return bytes;
}

std::string EncodeFileBase(std::span<const RecordSource> records) {
  std::string bytes;
  bytes.reserve(records.size() * filebase::kRecordSize);
  for (const RecordSource& record : records) bytes += EncodeRecord(record);
  return bytes;
}

std::string SourceError::Describe() const { return "line " + std::to_string(line) + ": " + message; }

Unescaped Unescape(std::string_view text) {
  Unescaped result;
  // No step in the loop header: a plain byte moves `at` by one, and DecodeEscape moves it past a
  // whole escape.
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != kEscapeMark) {
      result.bytes += text[at++];
      continue;
    }
    const std::optional<char> byte = DecodeEscape(text, at);
    if (!byte) {
      // Quotes four characters for a \x escape and two for others; substr stops at the end of the
      // text, so a lone last backslash is quoted by itself.
      const std::size_t shown = at + 1 < text.size() && text[at + 1] == 'x' ? 4 : 2;
      result.error = "bad escape \"" + std::string(text.substr(at, shown)) +
                     "\" (only \\xNN with two hex digits, \\t and \\\\ are escapes)";
      return result;
    }
    result.bytes += *byte;
  }
  return result;
}

ParsedSource ParseSource(std::string_view text) {
  ParsedSource parsed;
  std::size_t lineNumber = 0;
  // The last line needs no newline, and a final newline adds no empty line: "a\nb\n" and "a\nb"
  // both give two lines.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Ignored lines are counted too, so the number in an error is the line's place in the source.
    ++lineNumber;
    if (IsIgnored(line)) continue;
    ParsedLine record = ParseRecordLine(line);
    if (record.error) {
      // The first bad line ends the parse; the records before it stay in the result beside the
      // error.
      parsed.error = SourceError{lineNumber, std::move(*record.error)};
      return parsed;
    }
    parsed.records.push_back(std::move(record.record));
  }
  return parsed;
}

}  // namespace zelvane::filebase_source
