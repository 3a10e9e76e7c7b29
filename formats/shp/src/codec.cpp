// Shapefile headers, index entries and record contents.
#include "shp/codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace shp {
namespace {

// The shifts work on the unsigned value, so the bytes are the same on any machine and a negative
// number keeps its two's complement pattern. 9994 is 0x270A and goes out as 00 00 27 0A.
void put_be32(unsigned char* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<unsigned char>(u >> 24);
  p[1] = static_cast<unsigned char>(u >> 16);
  p[2] = static_cast<unsigned char>(u >> 8);
  p[3] = static_cast<unsigned char>(u);
}
int32_t be32(const unsigned char* p) {
  // Each byte is widened to uint32_t before its shift; as a plain int, a first byte of 0x80 or
  // more would be shifted into the sign bit.
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}
// Little-endian stores: a copy where the machine's own order is that one
// (a record writes hundreds of numbers, byte by byte they cost the most).
void put_le32(unsigned char* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &u, sizeof u);
  } else {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
  }
}
// Put together from single bytes, so `p` needs no alignment and the machine's own order does not
// matter.
int32_t le32(const unsigned char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}
void put_le64(unsigned char* p, double d) {
  // The bit pattern is stored, not a converted value: le64 gives back the same number, -0.0
  // included.
  const auto u = std::bit_cast<uint64_t>(d);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &u, sizeof u);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
  }
}
double le64(const unsigned char* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  return std::bit_cast<double>(u);
}

// Writes little-endian values one after another into a content whose size
// is known beforehand (sized once, not grown a value at a time).
struct Writer {
  // The size must be the exact sum of the writes that follow. i32 and f64 do not check for room: a
  // larger sum would write past the vector, a smaller one would leave zero bytes at the end.
  explicit Writer(std::size_t size) : bytes(size) {}
  std::vector<unsigned char> bytes;
  std::size_t at = 0;
  void i32(int32_t v) {
    put_le32(bytes.data() + at, v);
    at += 4;
  }
  void f64(double v) {
    put_le64(bytes.data() + at, v);
    at += 8;
  }
};

// Reads little-endian values from a record content; `ok` turns false at the
// first read past its end.
struct Reader {
  // A view of the caller's bytes, which must outlive the reader.
  std::span<const unsigned char> bytes;
  std::size_t at = 0;
  bool ok = true;
  bool has(std::size_t n) {
    // `at` never passes the size, so the subtraction cannot wrap. A failure sticks: with 6 bytes
    // left an f64 fails, and an i32 after it fails too although 4 bytes would fit. Callers can
    // therefore read a run of values and test `ok` once.
    ok = ok && bytes.size() - at >= n;
    return ok;
  }
  int32_t i32() {
    if (!has(4)) return 0;
    at += 4;
    return le32(bytes.data() + at - 4);
  }
  double f64() {
    if (!has(8)) return 0.0;
    at += 8;
    return le64(bytes.data() + at - 8);
  }
};

bool parts_valid(const Shape& s) {
  if (s.parts.empty() || s.parts.front() != 0) return false;
  for (std::size_t i = 1; i < s.parts.size(); ++i) {
    if (s.parts[i] <= s.parts[i - 1]) return false;  // an empty part
  }
  // The starts rise from 0, so none is negative and the last is the largest: checking it covers
  // the rest. With 20 points {0, 10, 15} passes; {0, 20} does not, as its last part would hold no
  // point.
  return static_cast<std::size_t>(s.parts.back()) < s.points.size();
}

}  // namespace

void encode_header(const Header& h, std::span<unsigned char, kHeaderSize> out) {
  // Bytes 4 to 23 are not written below and stay 0.
  std::fill(out.begin(), out.end(), 0);
  put_be32(&out[0], kFileCode);
  put_be32(&out[24], h.file_length);
  put_le32(&out[28], kVersion);
  put_le32(&out[32], h.shape_type);
  const double box[8] = {h.box.xmin, h.box.ymin, h.box.xmax, h.box.ymax,
                         h.box.zmin, h.box.zmax, h.box.mmin, h.box.mmax};
  // The last of the eight starts at 36 + 56 = 92 and ends the header at byte 100.
  for (int i = 0; i < 8; ++i) put_le64(&out[36 + 8 * i], box[i]);
}

std::optional<Header> decode_header(std::span<const unsigned char, kHeaderSize> b) {
  // Only these two fields are checked; the length and the shape type are handed over as read.
  if (be32(&b[0]) != kFileCode || le32(&b[28]) != kVersion) return std::nullopt;
  Header h;
  h.file_length = be32(&b[24]);
  h.shape_type = le32(&b[32]);
  // Same order as the array in encode_header; a change in one needs the same change in the other.
  double* box[8] = {&h.box.xmin, &h.box.ymin, &h.box.xmax, &h.box.ymax,
                    &h.box.zmin, &h.box.zmax, &h.box.mmin, &h.box.mmax};
  for (int i = 0; i < 8; ++i) *box[i] = le64(&b[36 + 8 * i]);
  return h;
}

void encode_record_header(const RecordHeader& h, std::span<unsigned char, kRecordHeaderSize> out) {
  put_be32(&out[0], h.number);
  put_be32(&out[4], h.content_length);
}

RecordHeader decode_record_header(std::span<const unsigned char, kRecordHeaderSize> b) {
  return RecordHeader{be32(&b[0]), be32(&b[4])};
}

void encode_index_entry(const IndexEntry& e, std::span<unsigned char, kIndexEntrySize> out) {
  put_be32(&out[0], e.offset);
  put_be32(&out[4], e.content_length);
}

IndexEntry decode_index_entry(std::span<const unsigned char, kIndexEntrySize> b) {
  return IndexEntry{be32(&b[0]), be32(&b[4])};
}

std::vector<unsigned char> encode_content(const Shape& s) {
  // Ahead of the type branches because the PointZ one takes the front point.
  if (s.points.empty()) return {};
  if (s.type == kPointZ) {
    const Point& p = s.points.front();
    Writer w(4 + 4 * 8);
    w.i32(kPointZ);
    for (double v : {p.x, p.y, p.z, 0.0}) w.f64(v);
    return w.bytes;
  }
  if ((s.type != kPolyLineZ && s.type != kPolygonZ) || !parts_valid(s)) return {};
  // For 3 parts and 20 points the size below comes to 44 + 12 + 320 + 16 + 160 + 16 + 160 = 728
  // bytes.
  const std::size_t n = s.points.size();
  // Type, box, part and point counts, part starts, x and y, z range and z,
  // m range and m.
  Writer w(4 + 32 + 8 + 4 * s.parts.size() + 16 * n + 16 + 8 * n + 16 + 8 * n);
  w.i32(s.type);
  for (double v : {s.xmin, s.ymin, s.xmax, s.ymax}) w.f64(v);
  w.i32(static_cast<int32_t>(s.parts.size()));
  w.i32(static_cast<int32_t>(n));
  for (int32_t p : s.parts) w.i32(p);
  for (const Point& p : s.points) {
    w.f64(p.x);
    w.f64(p.y);
  }
  w.f64(s.zmin);
  w.f64(s.zmax);
  // A pass of its own: the heights form a block after the x and y pairs, behind their range.
  for (const Point& p : s.points) w.f64(p.z);
  w.f64(0.0);
  w.f64(0.0);
  for (std::size_t i = 0; i < n; ++i) w.f64(0.0);
  return w.bytes;
}

std::optional<Shape> decode_content(std::span<const unsigned char> bytes) {
  Reader r{bytes};
  Shape s;
  s.type = r.i32();
  if (!r.ok) return std::nullopt;
  if (s.type == kPointZ) {
    Point p;
    p.x = r.f64();
    p.y = r.f64();
    p.z = r.f64();
    // A content of 28 bytes ends here and one of 36 has the measure, which is read and dropped. A
    // size in between fails in the read, a larger one in the length test.
    if (bytes.size() > r.at) r.f64();  // the measure, optional
    if (!r.ok || r.at != bytes.size()) return std::nullopt;
    s.points.push_back(p);
    // The content carries no box, so the point's own coordinates fill it, whatever box the encoded
    // shape had.
    s.xmin = s.xmax = p.x;
    s.ymin = s.ymax = p.y;
    s.zmin = s.zmax = p.z;
    return s;
  }
  if (s.type != kPolyLineZ && s.type != kPolygonZ) return std::nullopt;
  s.xmin = r.f64();
  s.ymin = r.f64();
  s.xmax = r.f64();
  s.ymax = r.f64();
  const int32_t partes = r.i32();
  const int32_t puntos = r.i32();
  // Negative counts must go before the casts below, which would turn them into huge sizes.
  if (!r.ok || partes < 1 || puntos < 1) return std::nullopt;
  // Partes and points must fit in what is left before anything is allocated.
  const std::size_t np = static_cast<std::size_t>(partes), n = static_cast<std::size_t>(puntos);
  // A point takes at least 24 bytes, 16 for x and y and 8 for z. Dividing what is left avoids a
  // product that could overflow, and the first test keeps the subtraction from wrapping. The
  // height range is not counted here; if it is missing, the reads fail later.
  if (bytes.size() - r.at < 4 * np || (bytes.size() - r.at - 4 * np) / 24 < n) return std::nullopt;
  s.parts.resize(np);
  for (int32_t& p : s.parts) p = r.i32();
  s.points.resize(n);
  for (Point& p : s.points) {
    p.x = r.f64();
    p.y = r.f64();
  }
  s.zmin = r.f64();
  s.zmax = r.f64();
  for (Point& p : s.points) p.z = r.f64();
  // All or nothing: a block shorter than 16 + 8 * n bytes fails in the reads, a longer one in the
  // length test below.
  if (r.ok && r.at != bytes.size()) {  // the measures, optional
    r.f64();
    r.f64();
    for (std::size_t i = 0; i < n; ++i) r.f64();
  }
  // The part starts are judged only now, since parts_valid compares them with the number of
  // points.
  if (!r.ok || r.at != bytes.size() || !parts_valid(s)) return std::nullopt;
  return s;
}

}  // namespace shp
