/*
 * Checks the topology codec in three ways: the byte offset of the fields, two records written and
 * read back, and data cut at several lengths. The tests share ejemplo(), whose negative numbers
 * and 16-bit and 32-bit maxima make a lost sign or a narrowed field show.
 */
#include "topo/codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

topo::CabeceraPoligono ejemplo() {
  topo::CabeceraPoligono c;
  c.id = 7;
  c.type = topo::kTypeHole;
  c.interior_x = -5;
  c.interior_y = 450000000;
  c.xmin = -10;
  c.ymin = 20;
  c.xmax = 30;
  c.ymax = 2147483647;
  c.test_x = 11;
  c.test_y = -12;
  // An exact binary fraction (1234 + 9/16), so the tests can compare it with plain equality.
  c.area = -1234.5625;
  c.vertex_count = 65535;
  c.centroid = -1;
  // Must match the two references the tests pass, since encode_record does not derive it and
  // Reader::record relies on it.
  c.reference_count = 2;
  c.hole_count = 3;
  return c;
}

int32_t i32_en(const std::vector<unsigned char>& b, std::size_t o) {
  int32_t v;
  std::memcpy(&v, b.data() + o, 4);  // the test machine is little-endian, as the file
  return v;
}

uint16_t u16_en(const std::vector<unsigned char>& b, std::size_t o) {
  uint16_t v;
  std::memcpy(&v, b.data() + o, 2);
  return v;
}

TEST(CodecTopo, CamposEnSusPosiciones) {
  std::vector<unsigned char> b;
  const std::vector<int32_t> refs = {1, -97};
  topo::encode_record(ejemplo(), refs, b);
  ASSERT_EQ(b.size(), 64u + 8);
  EXPECT_EQ(i32_en(b, 0), 7);
  EXPECT_EQ(u16_en(b, 4), 2);
  EXPECT_EQ(u16_en(b, 6), 0);
  EXPECT_EQ(i32_en(b, 8), -5);
  EXPECT_EQ(i32_en(b, 12), 450000000);
  EXPECT_EQ(i32_en(b, 16), -10);
  EXPECT_EQ(i32_en(b, 20), 20);
  EXPECT_EQ(i32_en(b, 24), 30);
  EXPECT_EQ(i32_en(b, 28), 2147483647);
  EXPECT_EQ(i32_en(b, 32), 11);
  EXPECT_EQ(i32_en(b, 36), -12);
  double area;
  std::memcpy(&area, b.data() + 40, 8);
  EXPECT_EQ(area, -1234.5625);
  EXPECT_EQ(u16_en(b, 48), 65535);
  EXPECT_EQ(u16_en(b, 50), 0);
  EXPECT_EQ(i32_en(b, 52), -1);
  EXPECT_EQ(u16_en(b, 56), 2);
  EXPECT_EQ(u16_en(b, 58), 3);
  EXPECT_EQ(i32_en(b, 60), 0);
  EXPECT_EQ(i32_en(b, 64), 1);
  EXPECT_EQ(i32_en(b, 68), -97);
}

TEST(CodecTopo, LeeLoQueEscribe) {
  std::vector<unsigned char> b;
  auto c = ejemplo();
  topo::encode_record(c, std::vector<int32_t>{5, -6}, b);
  // Follows the empty list below; left at 2, the reader would look for 8 more bytes and return
  // kShort.
  c.reference_count = 0;
  topo::encode_record(c, {}, b);
  topo::Reader lector(b);
  topo::CabeceraPoligono leida;
  std::vector<int32_t> refs;
  ASSERT_EQ(lector.record(leida, refs), topo::Reader::Result::kRead);
  EXPECT_EQ(leida, ejemplo());
  EXPECT_EQ(refs, (std::vector<int32_t>{5, -6}));
  ASSERT_EQ(lector.record(leida, refs), topo::Reader::Result::kRead);
  // The two references of the first record must not linger in the reused vector.
  EXPECT_TRUE(refs.empty());
  EXPECT_EQ(lector.record(leida, refs), topo::Reader::Result::kEnd);
}

TEST(CodecTopo, DatosCortados) {
  std::vector<unsigned char> b;
  topo::encode_record(ejemplo(), std::vector<int32_t>{5, -6}, b);
  // Lengths 1 and 63 end inside the face, 64 right after it with no reference, and 70 inside the
  // second reference (64 + 4 + 2).
  for (const std::size_t corte : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{70}}) {
    std::vector<unsigned char> cortado(b.begin(), b.begin() + corte);
    topo::Reader lector(cortado);
    topo::CabeceraPoligono c;
    std::vector<int32_t> refs;
    EXPECT_EQ(lector.record(c, refs), topo::Reader::Result::kShort) << corte;
    EXPECT_TRUE(lector.at_end());
  }
}

}  // namespace
