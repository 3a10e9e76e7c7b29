/*
 * Converts topology records between structs and little-endian bytes through shifts, so neither the
 * machine's byte order nor struct padding reaches the data. encode_record appends a face and its
 * references to a buffer, and Reader walks the same layout back. Its methods share position_,
 * which moves past each item read whole and jumps to the end of the data when one is cut, so a
 * face() after kShort gives kEnd. A call to references() belongs right after the face whose count
 * it takes, as record() does.
 */
#include "topo/codec.h"

#include <cstring>

namespace topo {

namespace {

uint16_t get_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int32_t get_i32(const unsigned char* p) {
  // Each byte is widened before its shift: as a plain int, a top byte of 128 or more would be
  // shifted into the sign bit.
  const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

double get_f64(const unsigned char* p) {
  uint64_t v = 0;
  // Goes from p[7] down, so that p[0] ends as the lowest byte.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

void put_u16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void put_i32(unsigned char* p, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put_f64(unsigned char* p, double d) {
  uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

void decode_face(const unsigned char* in, CabeceraPoligono& c) {
  c.id = get_i32(in);
  c.type = static_cast<int16_t>(get_u16(in + 4));
  c.interior_x = get_i32(in + 8);
  c.interior_y = get_i32(in + 12);
  c.xmin = get_i32(in + 16);
  c.ymin = get_i32(in + 20);
  c.xmax = get_i32(in + 24);
  c.ymax = get_i32(in + 28);
  c.test_x = get_i32(in + 32);
  c.test_y = get_i32(in + 36);
  c.area = get_f64(in + 40);
  c.vertex_count = get_u16(in + 48);
  c.centroid = get_i32(in + 52);
  c.reference_count = get_u16(in + 56);
  c.hole_count = get_u16(in + 58);
}

void encode_face(const CabeceraPoligono& c, unsigned char* out) {
  // Bytes 6-7, 50-51 and 60-63 have no put below; without this they would keep whatever the buffer
  // held.
  std::memset(out, 0, kFaceSize);
  put_i32(out, c.id);
  put_u16(out + 4, static_cast<uint16_t>(c.type));
  put_i32(out + 8, c.interior_x);
  put_i32(out + 12, c.interior_y);
  put_i32(out + 16, c.xmin);
  put_i32(out + 20, c.ymin);
  put_i32(out + 24, c.xmax);
  put_i32(out + 28, c.ymax);
  put_i32(out + 32, c.test_x);
  put_i32(out + 36, c.test_y);
  put_f64(out + 40, c.area);
  put_u16(out + 48, c.vertex_count);
  put_i32(out + 52, c.centroid);
  put_u16(out + 56, c.reference_count);
  put_u16(out + 58, c.hole_count);
}

void encode_record(const CabeceraPoligono& c, std::span<const int32_t> references,
                   std::vector<unsigned char>& out) {
  // Kept as an offset because resize may move the buffer; pointers are taken only after it.
  const std::size_t start = out.size();
  out.resize(start + kFaceSize + kReferenceSize * references.size());
  encode_face(c, out.data() + start);
  unsigned char* p = out.data() + start + kFaceSize;
  for (const int32_t r : references) {
    put_i32(p, r);
    p += kReferenceSize;
  }
}

Reader::Result Reader::face(CabeceraPoligono& c) {
  if (position_ >= data_.size()) return Result::kEnd;
  if (data_.size() - position_ < kFaceSize) {
    position_ = data_.size();
    return Result::kShort;
  }
  decode_face(data_.data() + position_, c);
  position_ += kFaceSize;
  return Result::kRead;
}

Reader::Result Reader::references(std::size_t count, std::vector<int32_t>& references) {
  references.clear();
  // A last face without references is thus whole even at the end of the data.
  if (count == 0) return Result::kRead;
  const std::size_t avail = data_.size() - position_;
  // Dividing keeps a huge count from overflowing a product. With 6 bytes left one reference fits,
  // so a count of 2 is kShort.
  if (avail / kReferenceSize < count) {
    position_ = data_.size();
    return Result::kShort;
  }
  references.resize(count);
  const unsigned char* p = data_.data() + position_;
  for (std::size_t i = 0; i < count; ++i) references[i] = get_i32(p + i * kReferenceSize);
  position_ += count * kReferenceSize;
  return Result::kRead;
}

Reader::Result Reader::record(CabeceraPoligono& c, std::vector<int32_t>& references) {
  const Result r = face(c);
  if (r != Result::kRead) return r;
  // kEnd comes only from face(): a face whose references are all absent is kShort, with c already
  // filled.
  return this->references(c.reference_count, references);
}

}  // namespace topo
