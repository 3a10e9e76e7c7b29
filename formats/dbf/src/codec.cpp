// dBASE III header, field descriptors and field texts.
#include "dbf/codec.h"

#include <algorithm>
#include <cstring>

namespace dbf {
namespace {

// Low byte first: 0x41 0x01 reads as 0x0141, 321.
uint32_t le16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
  // overflow at 24 bits.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
  // put16 keeps only the low 16 bits, so the low half needs no mask.
  put16(p, v);
  put16(p + 2, v >> 16);
}

}  // namespace

Header decode_header(std::span<const unsigned char, kHeaderSize> b) {
  Header h;
  h.version = b[0];
  h.year = b[1];
  h.month = b[2];
  h.day = b[3];
  h.records = le32(&b[4]);
  h.header_length = static_cast<uint16_t>(le16(&b[8]));
  h.record_length = static_cast<uint16_t>(le16(&b[10]));
  return h;
}

void encode_header(const Header& h, std::span<unsigned char, kHeaderSize> out) {
  // Clears bytes 12-31, which nothing below sets.
  std::fill(out.begin(), out.end(), 0);
  out[0] = h.version;
  out[1] = h.year;
  out[2] = h.month;
  out[3] = h.day;
  put32(&out[4], h.records);
  put16(&out[8], h.header_length);
  put16(&out[10], h.record_length);
}

Field decode_field(std::span<const unsigned char, kDescriptorSize> b) {
  Field f;
  const char* name = reinterpret_cast<const char*>(b.data());
  // The bound matters: a full 11-byte name has no zero, and the type follows it directly.
  f.name.assign(name, strnlen(name, kNameField));
  f.type = static_cast<char>(b[11]);
  f.length = b[16];
  f.decimals = b[17];
  return f;
}

void encode_field(const Field& f, std::span<unsigned char, kDescriptorSize> out) {
  std::fill(out.begin(), out.end(), 0);
  // A longer name would run into the type at byte 11; a shorter one keeps the zeros as padding.
  std::memcpy(out.data(), f.name.data(), std::min(f.name.size(), kNameField));
  out[11] = static_cast<unsigned char>(f.type);
  out[16] = f.length;
  out[17] = f.decimals;
}

std::vector<Field> decode_fields(std::span<const unsigned char> block) {
  std::vector<Field> fields;
  // The size test comes first, so block[p] is never read past the end.
  for (std::size_t p = 0; p + kDescriptorSize <= block.size() && block[p] != kTerminator;
       p += kDescriptorSize) {
    fields.push_back(decode_field(block.subspan(p).first<kDescriptorSize>()));
  }
  return fields;
}

uint32_t header_length(std::size_t field_count) {
  // Three fields give 32 + 96 + 1 = 129. The header stores 16 bits, and 2047 fields already give
  // 65537.
  return static_cast<uint32_t>(kHeaderSize + kDescriptorSize * field_count + 1);
}

uint32_t record_length(std::span<const Field> fields) {
  uint32_t total = 1;  // the flag
  for (const Field& f : fields) total += f.length;
  return total;
}

std::string fit_value(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  // Only short texts grow here: "abc" at length 5 gains two blanks.
  out.resize(length, ' ');
  return out;
}

}  // namespace dbf
