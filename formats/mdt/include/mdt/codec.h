// Terrain-model files (.mdt): a packed little-endian byte sequence.
//
//   header (52 bytes, fixed offsets)
//     0 magic "RELVO003" and a zero byte
//     9 int32 min x   13 min y   17 min z   21 max x   25 max y   29 max z
//    33 int32 largest x extent of any triangle
//    37 int32 kind of model (0 terrain, 1 three-dimensional, 2 volume)
//    41 int32 new points (appended after the build, not sorted in)
//    45 7 bytes model code: at most 6 characters, then zeros
//   uint32 N, then N vertices of int32 x, y, z (vertex k, from 1, is number k)
//   uint32 M, then M 12-byte code records:
//     0 kind  1 live mark  2 7 bytes code (at most 6 characters, then zeros)
//     9 one zero byte  10 uint16 0
//   uint32 T (written after the records and patched in place), then T 24-byte
//     triangle records: int32 vertex numbers 1..N of the three vertices, then
//     int32 break codes of the sides 1-2, 2-3, 3-1 (code record index, -1 none)
//   the boundary lines as drawing-file records up to the end of the file.
//
// The file does not record the decimals of its coordinates.
//
// Break lines that overlap along one line, level or vertical ones included,
// are held as one chain of break-coded sides through the vertices of both in
// order along it. Models of such lines written by earlier builds, which held
// each line apart, differ from those written now; the new ones are right.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mdt {

namespace detail {

inline void put_u32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put_i32(unsigned char* p, int32_t v) { put_u32(p, static_cast<uint32_t>(v)); }

// Writes `n` int32 values from `values` at `out`, 4 bytes each.
inline void put_i32s(unsigned char* out, const int32_t* values, int n) {
  // The file is little-endian: on such a host the words are copied as they stand.
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(out, values, 4 * static_cast<std::size_t>(n));
  else
    for (int i = 0; i < n; ++i) put_i32(out + 4 * i, values[i]);
}

}  // namespace detail

inline constexpr std::size_t kMagicSize = 9;
inline constexpr char kMagic[kMagicSize] = {'R', 'E', 'L', 'V', 'O', '0', '0', '3', '\0'};
inline constexpr std::size_t kHeaderSize = 52;
inline constexpr std::size_t kCountSize = 4;
inline constexpr std::size_t kVertexSize = 12;
inline constexpr std::size_t kCodeRecordSize = 12;
inline constexpr std::size_t kTriangleSize = 24;
inline constexpr std::size_t kCodeField = 7;  // up to 6 characters and zeros
inline constexpr std::size_t kMaxCodeLength = 6;

inline constexpr int32_t kKindTerrain = 0;
inline constexpr int32_t kKindThreeD = 1;
inline constexpr int32_t kKindVolume = 2;
inline constexpr int32_t kNoBreak = -1;
inline constexpr char kCodeKindLine = 'C';
inline constexpr char kCodeLive = '=';

struct Header {
  int32_t min_x = 0;
  int32_t min_y = 0;
  int32_t min_z = 0;
  int32_t max_x = 0;
  int32_t max_y = 0;
  int32_t max_z = 0;
  int32_t max_distancia = 0;  // largest max x - min x of a triangle
  int32_t kind = kKindTerrain;
  int32_t new_points = 0;
  char code[kCodeField] = {};
  friend bool operator==(const Header&, const Header&) = default;
};

struct Vertex {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  friend bool operator==(const Vertex&, const Vertex&) = default;
};

struct CodeRecord {
  char kind = kCodeKindLine;
  char status = kCodeLive;
  char code[kCodeField] = {};
  friend bool operator==(const CodeRecord&, const CodeRecord&) = default;
};

struct Triangle {
  int32_t vertex[3] = {0, 0, 0};               // 1-based vertex numbers
  int32_t code[3] = {kNoBreak, kNoBreak, kNoBreak};  // sides 1-2, 2-3, 3-1
  friend bool operator==(const Triangle&, const Triangle&) = default;
};

// ---- codes ----------------------------------------------------------------
// Stores the first 6 characters of `text` and zero-fills the rest of the field.
void set_code(char (&field)[kCodeField], std::string_view text);
// The field's characters up to the first zero byte, at most 6.
std::string code_text(const char (&field)[kCodeField]);

// ---- field-by-field encode / decode ---------------------------------------
// `in` holds at least the size of the item, `out` has room for it. Decoding
// the header does not look at the magic (see has_magic).
void encode_header(const Header& h, unsigned char* out);
void decode_header(const unsigned char* in, Header& h);
bool has_magic(std::span<const unsigned char> data);
void encode_count(uint32_t n, unsigned char* out);
uint32_t decode_count(const unsigned char* in);
void encode_vertex(const Vertex& v, unsigned char* out);
void decode_vertex(const unsigned char* in, Vertex& v);
// Byte 8 (the end of the longest code) and bytes 9-11 are written as zeros
// and ignored when read.
void encode_code_record(const CodeRecord& c, unsigned char* out);
void decode_code_record(const unsigned char* in, CodeRecord& c);
// Inline: a model's triangles are encoded by the million.
inline void encode_triangle(const Triangle& t, unsigned char* out) {
  detail::put_i32s(out, t.vertex, 3);
  detail::put_i32s(out + 12, t.code, 3);
}
void decode_triangle(const unsigned char* in, Triangle& t);

// Every vertex number of the triangle lies in 1..vertex_count.
bool vertices_in_range(const Triangle& t, uint32_t vertex_count);

// ---- whole model in memory -------------------------------------------------
struct Model {
  Header header;
  std::vector<Vertex> vertices;
  std::vector<CodeRecord> codes;
  std::vector<Triangle> triangles;
};

// Appends the header and the vertex, code and triangle sections (no boundary
// lines).
void encode_model(const Model& m, std::vector<unsigned char>& out);

// Sequential reading of a terrain-model file held in memory. A section is
// read whole or not at all: a count larger than the bytes left is a short
// read, found before anything is allocated.
class Reader {
 public:
  enum class Result {
    kRead,   // the item was read whole
    kShort,  // the data ends inside the item
  };

  explicit Reader(std::span<const unsigned char> data) : data_(data) {}

  Result header(Header& h);
  Result count(uint32_t& n);
  // A count and that many items (replacing the vector's contents).
  Result vertices(std::vector<Vertex>& out);
  Result codes(std::vector<CodeRecord>& out);
  Result triangles(std::vector<Triangle>& out);
  // The triangle section one at a time, for a reader that keeps triangles in
  // a form of its own: the count to start(n), then each triangle as decoded
  // to take(t) until take returns false. Nothing is passed on a short read.
  template <class Start, class Take>
  Result triangles(Start&& start, Take&& take);
  // Header and the three sections; position() is then where the boundary
  // lines start.
  Result model(Model& m);

  std::size_t position() const { return position_; }

 private:
  bool take(std::size_t size, const unsigned char*& p);
  // A count and that many items of the size: where they start.
  Result items(std::size_t item_size, uint32_t& n, const unsigned char*& p);
  template <class T, void (*Decode)(const unsigned char*, T&)>
  Result section(std::size_t item_size, std::vector<T>& out);

  std::span<const unsigned char> data_;
  std::size_t position_ = 0;
};

template <class Start, class Take>
Reader::Result Reader::triangles(Start&& start, Take&& take) {
  uint32_t n = 0;
  const unsigned char* p = nullptr;
  if (items(kTriangleSize, n, p) != Result::kRead) return Result::kShort;
  start(n);
  Triangle t;
  for (uint32_t i = 0; i < n; ++i) {
    decode_triangle(p + std::size_t{i} * kTriangleSize, t);
    if (!take(t)) break;
  }
  return Result::kRead;
}

}  // namespace mdt
