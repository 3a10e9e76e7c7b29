// Topology files (.top): little-endian, no file header, no trailer, no record
// count. Every record is a 64-byte face record followed by its signed 32-bit
// line references (plus or minus the byte offset + 1 of a line record of the
// drawing file; negative: the line is traversed from its last point).
//
// Face record layout:
//   0 int32 id            4 int16 type         6 2 bytes reserved (0)
//   8 int32 interior x   12 int32 interior y
//  16 int32 xmin         20 int32 ymin         24 int32 xmax   28 int32 ymax
//  32 int32 test x       36 int32 test y
//  40 float64 area (square metres; positive polygon, negative hole)
//  48 uint16 vertex count   50 2 bytes reserved (0)
//  52 int32 centroid (offset + 1 of the centroid text, -1 none)
//  56 uint16 reference count   58 uint16 hole count   60 4 bytes reserved (0)
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace topo {

inline constexpr std::size_t kFaceSize = 64;
inline constexpr std::size_t kReferenceSize = 4;

inline constexpr int16_t kTypePolygon = 1;
inline constexpr int16_t kTypeHole = 2;
inline constexpr int16_t kTypeFirstPassHole = 0;  // holes of the builder's first pass
inline constexpr int32_t kNoCentroid = -1;

// The largest reference count and vertex count the 16-bit fields hold.
inline constexpr uint32_t kMaxCount16 = 65535;

struct CabeceraPoligono {
  int32_t id = 0;
  int16_t type = 0;
  int32_t interior_x = 0;
  int32_t interior_y = 0;
  int32_t xmin = 0;
  int32_t ymin = 0;
  int32_t xmax = 0;
  int32_t ymax = 0;
  int32_t test_x = 0;
  int32_t test_y = 0;
  double area = 0;
  uint16_t vertex_count = 0;
  int32_t centroid = kNoCentroid;
  uint16_t reference_count = 0;
  uint16_t hole_count = 0;
  friend bool operator==(const CabeceraPoligono&, const CabeceraPoligono&) = default;
};

// `in` holds kFaceSize bytes, `out` has room for them. The reserved bytes are
// written as zeros and ignored when read.
void decode_face(const unsigned char* in, CabeceraPoligono& c);
void encode_face(const CabeceraPoligono& c, unsigned char* out);

// Appends the face record and its references. The face's reference count is
// written as given; callers keep it equal to references.size().
void encode_record(const CabeceraPoligono& c, std::span<const int32_t> references,
                   std::vector<unsigned char>& out);

// Sequential reading of a topology file held in memory.
class Reader {
 public:
  enum class Result {
    kRead,     // the item was read whole
    kEnd,      // nothing left: a clean end of the data
    kShort,    // the data ends inside the item
  };

  explicit Reader(std::span<const unsigned char> data) : data_(data) {}

  Result face(CabeceraPoligono& c);
  // `count` references into `references` (replaced).
  Result references(std::size_t count, std::vector<int32_t>& references);
  // A face record followed by its reference-count references.
  Result record(CabeceraPoligono& c, std::vector<int32_t>& references);

  std::size_t position() const { return position_; }
  bool at_end() const { return position_ >= data_.size(); }

 private:
  std::span<const unsigned char> data_;
  std::size_t position_ = 0;
};

}  // namespace topo
