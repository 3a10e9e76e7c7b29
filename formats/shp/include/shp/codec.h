// ESRI shapefiles: the 100-byte header shared by the main file (.shp) and its
// index (.shx), the 8-byte record header, the 8-byte index entry and the
// contents of the three shape types with heights (PointZ, PolyLineZ,
// PolygonZ; every measure is 0). Bytes only: ring order and direction are
// the caller's.
//
// Integers of the file code, the file length and the record and index
// headers are big-endian; everything else is little-endian. Lengths and
// offsets are counted in 16-bit words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace shp {

inline constexpr std::size_t kHeaderSize = 100;
inline constexpr std::size_t kRecordHeaderSize = 8;
inline constexpr std::size_t kIndexEntrySize = 8;
inline constexpr int32_t kFileCode = 9994;
inline constexpr int32_t kVersion = 1000;

inline constexpr int32_t kNullShape = 0;
inline constexpr int32_t kPointZ = 11;
inline constexpr int32_t kPolyLineZ = 13;
inline constexpr int32_t kPolygonZ = 15;

// An empty box widens to the first thing it takes.
struct Box {
  double xmin = std::numeric_limits<double>::max();
  double ymin = std::numeric_limits<double>::max();
  double xmax = -std::numeric_limits<double>::max();
  double ymax = -std::numeric_limits<double>::max();
  double zmin = std::numeric_limits<double>::max();
  double zmax = -std::numeric_limits<double>::max();
  double mmin = 0.0;
  double mmax = 0.0;
  friend bool operator==(const Box&, const Box&) = default;
};

struct Header {
  int32_t file_length = 0;  // words, header included
  int32_t shape_type = kNullShape;
  Box box;
  friend bool operator==(const Header&, const Header&) = default;
};

struct RecordHeader {
  int32_t number = 0;          // from 1
  int32_t content_length = 0;  // words, the record header left out
  friend bool operator==(const RecordHeader&, const RecordHeader&) = default;
};

struct IndexEntry {
  int32_t offset = 0;  // words from the start of the main file
  int32_t content_length = 0;
  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

struct Point {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One record's shape. `parts` holds the index of each part's first point
// (PolyLineZ, PolygonZ); the box and height range are stored as given.
struct Shape {
  int32_t type = kNullShape;
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  double zmin = 0.0, zmax = 0.0;
  std::vector<int32_t> parts;
  std::vector<Point> points;
  friend bool operator==(const Shape&, const Shape&) = default;
};

void encode_header(const Header& header, std::span<unsigned char, kHeaderSize> out);
// Nothing when the file code or the version is not a shapefile's.
std::optional<Header> decode_header(std::span<const unsigned char, kHeaderSize> bytes);

void encode_record_header(const RecordHeader& header, std::span<unsigned char, kRecordHeaderSize> out);
RecordHeader decode_record_header(std::span<const unsigned char, kRecordHeaderSize> bytes);

void encode_index_entry(const IndexEntry& entry, std::span<unsigned char, kIndexEntrySize> out);
IndexEntry decode_index_entry(std::span<const unsigned char, kIndexEntrySize> bytes);

// The record content of a PointZ (first point only), PolyLineZ or PolygonZ
// shape. Empty for any other type, a shape without points, or parts that
// do not start at 0 and rise inside the points (no part is empty).
std::vector<unsigned char> encode_content(const Shape& shape);
// The shape of a record content; nothing when the bytes are not a whole
// PointZ, PolyLineZ or PolygonZ content (counts, part indexes and length
// checked against the bytes).
std::optional<Shape> decode_content(std::span<const unsigned char> bytes);

}  // namespace shp
