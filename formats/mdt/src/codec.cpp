/*
 * Converts terrain models between structs and little-endian bytes. encode_model appends the header
 * and three counted sections to a byte vector, and Reader walks the same layout forward through
 * position_. The sections carry no tags, so they have to be read in the order they were written. A
 * short read moves position_ to the end of the data, which makes the reads after it short as well.
 */
#include "mdt/codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mdt {

using detail::put_i32s;
using detail::put_u32;

namespace {

// Built up in a uint32_t, where shifting a byte into the top bit is well defined, and converted to
// signed only at the end.
int32_t get_i32(const unsigned char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

// Copying with memcpy also allows `in` to be unaligned, as it is for the header words, which start
// at byte 9.
void get_i32s(const unsigned char* in, int32_t* values, int n) {
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(values, in, 4 * static_cast<std::size_t>(n));
  else
    for (int i = 0; i < n; ++i) values[i] = get_i32(in + 4 * i);
}

// Going through code_text keeps bytes behind the first zero out of the file: X, 0, Y is written as
// X and six zeros.
void put_code(unsigned char* out, const char (&field)[kCodeField]) {
  std::memset(out, 0, kCodeField);
  const std::string text = code_text(field);
  std::memcpy(out, text.data(), text.size());
}

// Stops after 6 characters, so field[6] stays zero even when the file has a character in its
// seventh byte.
void get_code(const unsigned char* in, char (&field)[kCodeField]) {
  std::memset(field, 0, kCodeField);
  for (std::size_t i = 0; i < kMaxCodeLength && in[i] != 0; ++i)
    field[i] = static_cast<char>(in[i]);
}

}  // namespace

void set_code(char (&field)[kCodeField], std::string_view text) {
  // The field is cleared before the copy, so `text` must not be a view of the field itself.
  std::memset(field, 0, kCodeField);
  const std::size_t n = std::min(text.size(), kMaxCodeLength);
  std::memcpy(field, text.data(), n);
}

std::string code_text(const char (&field)[kCodeField]) {
  std::size_t n = 0;
  while (n < kMaxCodeLength && field[n] != 0) ++n;
  return std::string(field, n);
}

void encode_header(const Header& h, unsigned char* out) {
  std::memcpy(out, kMagic, kMagicSize);
  const int32_t words[9] = {h.min_x, h.min_y, h.min_z, h.max_x,       h.max_y,
                            h.max_z, h.max_distancia, h.kind, h.new_points};
  // Nine words from byte 9 take 36 bytes, which puts the code at 45 and the end of the header at
  // 45 + 7 = 52. decode_header unpacks the words in this same order, so the two must change
  // together.
  put_i32s(out + kMagicSize, words, 9);
  put_code(out + 45, h.code);
}

void decode_header(const unsigned char* in, Header& h) {
  int32_t words[9];
  get_i32s(in + kMagicSize, words, 9);
  h.min_x = words[0];
  h.min_y = words[1];
  h.min_z = words[2];
  h.max_x = words[3];
  h.max_y = words[4];
  h.max_z = words[5];
  h.max_distancia = words[6];
  h.kind = words[7];
  h.new_points = words[8];
  get_code(in + 45, h.code);
}

bool has_magic(std::span<const unsigned char> data) {
  // The size is tested first so that memcmp does not read past data shorter than the magic.
  return data.size() >= kMagicSize && std::memcmp(data.data(), kMagic, kMagicSize) == 0;
}

void encode_count(uint32_t n, unsigned char* out) { put_u32(out, n); }

// The trip through int32_t keeps all the bits: FF FF FF FF becomes -1 and then 4294967295.
uint32_t decode_count(const unsigned char* in) { return static_cast<uint32_t>(get_i32(in)); }

void encode_vertex(const Vertex& v, unsigned char* out) {
  const int32_t xyz[3] = {v.x, v.y, v.z};
  put_i32s(out, xyz, 3);
}

void decode_vertex(const unsigned char* in, Vertex& v) {
  int32_t xyz[3];
  get_i32s(in, xyz, 3);
  v = Vertex{xyz[0], xyz[1], xyz[2]};
}

void encode_code_record(const CodeRecord& c, unsigned char* out) {
  // The code ends at byte 8; this is what leaves bytes 9 to 11 zero.
  std::memset(out, 0, kCodeRecordSize);
  out[0] = static_cast<unsigned char>(c.kind);
  out[1] = static_cast<unsigned char>(c.status);
  put_code(out + 2, c.code);
}

void decode_code_record(const unsigned char* in, CodeRecord& c) {
  c.kind = static_cast<char>(in[0]);
  c.status = static_cast<char>(in[1]);
  get_code(in + 2, c.code);
}

void decode_triangle(const unsigned char* in, Triangle& t) {
  get_i32s(in, t.vertex, 3);
  get_i32s(in + 12, t.code, 3);
}

bool vertices_in_range(const Triangle& t, uint32_t vertex_count) {
  return std::all_of(std::begin(t.vertex), std::end(t.vertex), [&](int32_t v) {
    // Negative numbers are rejected before the cast, which would turn -1 into 4294967295.
    return v >= 1 && static_cast<uint32_t>(v) <= vertex_count;
  });
}

namespace {

template <class T, void (*Encode)(const T&, unsigned char*)>
void append_section(const std::vector<T>& items, std::size_t item_size,
                    std::vector<unsigned char>& out) {
  // `at` is an offset and not a pointer because resize may move the buffer. The vector grows once
  // to its final size: three vertices add 4 + 3 * 12 = 40 bytes.
  std::size_t at = out.size();
  out.resize(at + kCountSize + item_size * items.size());
  encode_count(static_cast<uint32_t>(items.size()), out.data() + at);
  at += kCountSize;
  for (const T& item : items) {
    Encode(item, out.data() + at);
    at += item_size;
  }
}

}  // namespace

void encode_model(const Model& m, std::vector<unsigned char>& out) {
  const std::size_t at = out.size();
  out.resize(at + kHeaderSize);
  encode_header(m.header, out.data() + at);
  append_section<Vertex, encode_vertex>(m.vertices, kVertexSize, out);
  append_section<CodeRecord, encode_code_record>(m.codes, kCodeRecordSize, out);
  append_section<Triangle, encode_triangle>(m.triangles, kTriangleSize, out);
}

bool Reader::take(std::size_t size, const unsigned char*& p) {
  // position_ never passes data_.size(), so this subtraction cannot wrap, whereas position_ + size
  // could.
  if (data_.size() - position_ < size) {
    position_ = data_.size();
    return false;
  }
  p = data_.data() + position_;
  position_ += size;
  return true;
}

Reader::Result Reader::header(Header& h) {
  const unsigned char* p = nullptr;
  if (!take(kHeaderSize, p)) return Result::kShort;
  decode_header(p, h);
  return Result::kRead;
}

Reader::Result Reader::count(uint32_t& n) {
  const unsigned char* p = nullptr;
  if (!take(kCountSize, p)) return Result::kShort;
  n = decode_count(p);
  return Result::kRead;
}

// Dividing the bytes left avoids multiplying by an unchecked count: with 30 bytes left and 12-byte
// items, 30 / 12 = 2, so a count of 3 is refused. On success position_ is already past the whole
// section, before any item is decoded.
Reader::Result Reader::items(std::size_t item_size, uint32_t& n, const unsigned char*& p) {
  if (count(n) != Result::kRead) return Result::kShort;
  // The count is checked against the bytes left before anything is allocated.
  if ((data_.size() - position_) / item_size < n) {
    position_ = data_.size();
    return Result::kShort;
  }
  p = data_.data() + position_;
  position_ += item_size * n;
  return Result::kRead;
}

template <class T, void (*Decode)(const unsigned char*, T&)>
Reader::Result Reader::section(std::size_t item_size, std::vector<T>& out) {
  // Cleared before the count is read, so a short read leaves the vector empty and not with its
  // earlier contents.
  out.clear();
  uint32_t n = 0;
  const unsigned char* p = nullptr;
  if (items(item_size, n, p) != Result::kRead) return Result::kShort;
  out.resize(n);
  for (uint32_t i = 0; i < n; ++i) Decode(p + i * item_size, out[i]);
  return Result::kRead;
}

Reader::Result Reader::vertices(std::vector<Vertex>& out) {
  return section<Vertex, decode_vertex>(kVertexSize, out);
}

Reader::Result Reader::codes(std::vector<CodeRecord>& out) {
  return section<CodeRecord, decode_code_record>(kCodeRecordSize, out);
}

Reader::Result Reader::triangles(std::vector<Triangle>& out) {
  return section<Triangle, decode_triangle>(kTriangleSize, out);
}

// Stops at the first short item. What was read before it stays in m, and the vectors of later
// sections are not touched.
Reader::Result Reader::model(Model& m) {
  if (header(m.header) != Result::kRead) return Result::kShort;
  if (vertices(m.vertices) != Result::kRead) return Result::kShort;
  if (codes(m.codes) != Result::kRead) return Result::kShort;
  return triangles(m.triangles);
}

}  // namespace mdt
