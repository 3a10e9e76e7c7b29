/*
 * Checks the shapefile codec byte by byte and then by decoding what was encoded. The helpers read
 * numbers at fixed offsets of an encoded buffer, so a layout mistake made alike in encoder and
 * decoder still shows. A polygon of 20 points in three parts serves both the layout test and the
 * refusals, which cut or alter its bytes or its part list.
 */
#include "shp/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

double le_double_at(const std::vector<unsigned char>& b, std::size_t at) {
  double d;
  // Copied because an offset such as 4 or 12 need not be aligned for a double. The bytes are taken
  // in the machine's own order, so the expected values suppose a little-endian one.
  std::memcpy(&d, b.data() + at, 8);
  return d;
}
int32_t le_int_at(const std::vector<unsigned char>& b, std::size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

shp::Shape polygon_10_5_5() {
  shp::Shape s;
  s.type = shp::kPolygonZ;
  s.parts = {0, 10, 15};
  for (int i = 0; i < 20; ++i) s.points.push_back({double(i), double(2 * i), double(3 * i)});
  // The limits of the last point, i = 19: 2 * 19 = 38 and 3 * 19 = 57. The codec stores them as
  // given and does not work them out.
  s.xmin = 0, s.ymin = 0, s.xmax = 19, s.ymax = 38, s.zmin = 0, s.zmax = 57;
  return s;
}

TEST(ShpCodec, HeaderBytesMixBigAndLittleEndian) {
  shp::Header h;
  h.file_length = 72;
  h.shape_type = shp::kPointZ;
  // Six different values, so that two swapped fields would show; zmax is the sixth and lands at 36
  // + 8 * 5 = 76.
  h.box = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 0, 0};
  std::array<unsigned char, shp::kHeaderSize> b;
  shp::encode_header(h, b);
  const std::vector<unsigned char> v(b.begin(), b.end());
  EXPECT_EQ((std::array<unsigned char, 4>{b[0], b[1], b[2], b[3]}), (std::array<unsigned char, 4>{0, 0, 0x27, 0x0A}));
  for (int i = 4; i < 24; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ((std::array<unsigned char, 4>{b[24], b[25], b[26], b[27]}), (std::array<unsigned char, 4>{0, 0, 0, 72}));
  EXPECT_EQ(le_int_at(v, 28), 1000);
  EXPECT_EQ(le_int_at(v, 32), 11);
  EXPECT_EQ(le_double_at(v, 36), 1.5);
  EXPECT_EQ(le_double_at(v, 76), 6.5);
  ASSERT_TRUE(shp::decode_header(b).has_value());
  EXPECT_EQ(*shp::decode_header(b), h);
  b[0] = 1;  // not a shapefile
  EXPECT_FALSE(shp::decode_header(b).has_value());
}

TEST(ShpCodec, RecordHeaderAndIndexEntryAreBigEndian) {
  std::array<unsigned char, 8> b;
  shp::encode_record_header({1, 18}, b);
  EXPECT_EQ(b, (std::array<unsigned char, 8>{0, 0, 0, 1, 0, 0, 0, 18}));
  EXPECT_EQ(shp::decode_record_header(b), (shp::RecordHeader{1, 18}));
  // Four different bytes in the length give away any wrong order.
  shp::encode_index_entry({50, 0x01020304}, b);
  EXPECT_EQ(b, (std::array<unsigned char, 8>{0, 0, 0, 50, 1, 2, 3, 4}));
  EXPECT_EQ(shp::decode_index_entry(b), (shp::IndexEntry{50, 0x01020304}));
}

TEST(ShpCodec, PointZIsTypeXYZAndZeroMeasure) {
  shp::Shape s;
  s.type = shp::kPointZ;
  s.points = {{12.34, 4056.78, 9.0}, {1, 1, 1}};  // only the first point counts
  const auto b = shp::encode_content(s);
  ASSERT_EQ(b.size(), 36u);
  EXPECT_EQ(le_int_at(b, 0), 11);
  EXPECT_EQ(le_double_at(b, 4), 12.34);
  EXPECT_EQ(le_double_at(b, 12), 4056.78);
  EXPECT_EQ(le_double_at(b, 20), 9.0);
  EXPECT_EQ(le_double_at(b, 28), 0.0);
  const auto d = shp::decode_content(b);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->points, (std::vector<shp::Point>{{12.34, 4056.78, 9.0}}));
}

TEST(ShpCodec, PolygonWithTwoHolesLaysOutPartsXYThenZThenM) {
  const shp::Shape s = polygon_10_5_5();
  const auto b = shp::encode_content(s);
  // type, box, counts, 3 part indexes, 20 xy, z range, 20 z, m range, 20 m
  ASSERT_EQ(b.size(), 4u + 32 + 8 + 12 + 320 + 16 + 160 + 16 + 160);
  // The counts follow the type and the box, 4 + 32 = 36, and the part starts follow the counts at
  // 44.
  EXPECT_EQ(le_int_at(b, 36), 3);
  EXPECT_EQ(le_int_at(b, 40), 20);
  EXPECT_EQ(le_int_at(b, 44), 0);
  EXPECT_EQ(le_int_at(b, 48), 10);
  EXPECT_EQ(le_int_at(b, 52), 15);
  // The points begin at 44 + 3 * 4 = 56, with 16 bytes each and y in the second half.
  EXPECT_EQ(le_double_at(b, 56 + 16 * 19 + 8), 38.0);  // last y
  const std::size_t z = 56 + 320;
  EXPECT_EQ(le_double_at(b, z + 8), 57.0);   // zmax
  EXPECT_EQ(le_double_at(b, z + 16 + 8 * 19), 57.0);  // last z
  // From byte 552 to the end at 728: the measure range and 20 measures.
  for (std::size_t at = z + 16 + 160; at < b.size(); at += 8) EXPECT_EQ(le_double_at(b, at), 0.0);
  const auto d = shp::decode_content(b);
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, s);
}

TEST(ShpCodec, RefusesWhatIsNotAWholeShape) {
  shp::Shape s = polygon_10_5_5();
  auto b = shp::encode_content(s);
  // Leaves 558 bytes, 6 more than the 552 of a content without measures, so the first read of the
  // measure range fails.
  const std::vector<unsigned char> cut(b.begin(), b.end() - 170);  // measures gone, and 10 bytes more
  EXPECT_FALSE(shp::decode_content(cut));
  // The measure block is 16 + 8 * 20 = 176 bytes.
  const std::vector<unsigned char> no_m(b.begin(), b.end() - 176);  // measures are optional
  EXPECT_TRUE(shp::decode_content(no_m));
  auto vacia = b;
  vacia[52] = 10;  // the third part starts where the second does: an empty part
  EXPECT_FALSE(shp::decode_content(vacia));
  // The count goes from 20 to 255, while the 672 bytes after the part starts hold at most 28
  // points.
  b[40] = 0xFF;  // a point count far beyond the bytes
  EXPECT_FALSE(shp::decode_content(b));

  shp::Shape bad = polygon_10_5_5();
  bad.parts = {0, 15, 10};
  EXPECT_TRUE(shp::encode_content(bad).empty());
  bad.parts = {1};
  EXPECT_TRUE(shp::encode_content(bad).empty());
  // Point 20 does not exist; the indexes end at 19.
  bad.parts = {0, 20};
  EXPECT_TRUE(shp::encode_content(bad).empty());
  bad.parts = {0, 10, 10};
  EXPECT_TRUE(shp::encode_content(bad).empty());
  bad.parts = {0, 10, 20};
  EXPECT_TRUE(shp::encode_content(bad).empty());
  shp::Shape empty;
  empty.type = shp::kPointZ;
  EXPECT_TRUE(shp::encode_content(empty).empty());
}

}  // namespace
