// dBASE III tables (.dbf): little-endian, field-by-field encode and decode of
// the 32-byte header and the 32-byte field descriptors, and the fixed-width
// text of a record field. Bytes only: names and values stay as stored
// (Windows-1252).
//
// A table is its header, one descriptor per field, the terminator 0x0D, the
// records (a flag byte, then every field's bytes in descriptor order) and the
// end-of-file mark 0x1A.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kNameField = 11;  // zero-padded, not terminated when full
inline constexpr unsigned char kTerminator = 0x0D;
inline constexpr unsigned char kEndOfFile = 0x1A;
inline constexpr unsigned char kVersionNoMemo = 3;
inline constexpr char kFlagLive = ' ';
inline constexpr char kFlagDeleted = '*';

struct Header {
  uint8_t version = kVersionNoMemo;
  uint8_t year = 0;  // year - 1900
  uint8_t month = 0;
  uint8_t day = 0;
  uint32_t records = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  friend bool operator==(const Header&, const Header&) = default;
};

struct Field {
  std::string name;  // up to kNameField bytes, as stored
  char type = 'C';
  uint8_t length = 0;
  uint8_t decimals = 0;
  friend bool operator==(const Field&, const Field&) = default;
};

Header decode_header(std::span<const unsigned char, kHeaderSize> bytes);
// Bytes 12-31 are written as zero.
void encode_header(const Header& header, std::span<unsigned char, kHeaderSize> out);

// The name ends at its first zero byte or after kNameField bytes.
Field decode_field(std::span<const unsigned char, kDescriptorSize> bytes);
// The name is cut to kNameField bytes; the reserved bytes are written as zero.
void encode_field(const Field& field, std::span<unsigned char, kDescriptorSize> out);

// The descriptors of the block that follows the header (header_length - 32
// bytes): whole descriptors up to the terminator or the end of the block.
std::vector<Field> decode_fields(std::span<const unsigned char> block);

// The header length of a table of n fields: header, descriptors, terminator.
uint32_t header_length(std::size_t field_count);
// The record length: the flag byte and every field's length.
uint32_t record_length(std::span<const Field> fields);

// The field text as stored: cut to length bytes or padded on the right with
// blanks to it.
std::string fit_value(std::string_view text, std::size_t length);

}  // namespace dbf
