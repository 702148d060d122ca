// Building FileBase files from a readable text source.
//
// The source holds one record per line, five fields separated by TABs:
//
//   file name <TAB> size <TAB> date <TAB> IdCode <TAB> description
//
// - The size is a decimal number in the signed 32-bit range; it may be
//   negative ("-" in front of the digits, nothing else around them).
// - Lines that start with "#" and empty lines are ignored. A record whose
//   file name starts with "#" writes it as \x23.
// - Escapes give raw bytes in any field: \xNN (two hex digits, any byte,
//   e.g. \x00 or \x81), \t (a TAB byte inside a field) and \\ (a backslash).
//   Nothing else is special; any other backslash is an error.
//
// Each text field goes into its fixed-width place in the 338-byte record and
// is padded with NUL bytes to its width, except the description, which is
// padded with blanks: the converter drops trailing blanks but writes NUL
// bytes out, so only blank padding ends a description where its text ends.
// The bytes no field covers are NUL. A value longer than its field is an
// error. The date field is 9 bytes wide, so "03/15/92" gets its NUL ninth
// byte from the padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::filebase_source {

// One record as raw field values, before padding.
struct RecordSource {
  std::string fileName;
  std::int32_t size = 0;
  std::string date;
  std::string idCode;
  std::string description;
};

// Names the first field of `record` that is longer than its place in the
// record, with both lengths ("description is 230 bytes, its field holds
// 225"); nothing when every field fits.
std::optional<std::string> OverlongField(const RecordSource& record);

// The 338 bytes of one record. Throws std::invalid_argument when a field is
// longer than its place (see OverlongField).
std::string EncodeRecord(const RecordSource& record);

// The records one after the other, no header: a FileBase file's contents.
std::string EncodeFileBase(std::span<const RecordSource> records);

// What is wrong with a source, and on which line (counted from 1).
struct SourceError {
  std::size_t line = 0;
  std::string message;

  // "line N: message"
  std::string Describe() const;
};

struct ParsedSource {
  std::vector<RecordSource> records;
  std::optional<SourceError> error;  // set: `records` is incomplete
};

// Reads a whole source text; stops at the first bad line.
ParsedSource ParseSource(std::string_view text);

// The bytes a field's source text stands for, or a description of its bad
// escape.
struct Unescaped {
  std::string bytes;
  std::optional<std::string> error;
};
Unescaped Unescape(std::string_view text);

}  // namespace zelvane::filebase_source
