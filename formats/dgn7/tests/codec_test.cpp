/*
 * Tests the dgn7 codec from the bottom up: word order, D-float conversion, quaternions and
 * radix-50 names, then whole elements with their linkages, and last ElementReader over open files.
 * The element tests build a buffer in memory, some of them patch its bytes, and then check what
 * the decoders return. The reader tests go through temporary files, and one of them needs the seed
 * file that gdal-data installs.
 */
#include "dgn7/codec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "dgn7/reader.h"
#include "test_support.h"

namespace {

using Buf = std::vector<unsigned char>;

TEST(Dgn7Words, ThirtyTwoBitValuesAreHighWordFirst) {
  unsigned char b[4];
  // Each 16-bit half keeps its low byte first and the high half leads: 0x1234 gives 34 12, then
  // 0x5678 gives 78 56.
  dgn7::put_i32(b, 0x12345678);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  EXPECT_EQ(b[2], 0x78);
  EXPECT_EQ(b[3], 0x56);
  EXPECT_EQ(dgn7::get_i32(b), 0x12345678);
  dgn7::put_i32(b, -5);
  EXPECT_EQ(dgn7::get_i32(b), -5);
}

TEST(Dgn7Vax, KnownEncodingsAndRoundTrips) {
  // 1.0 is exponent 129 with a zero fraction: first word 0x4080.
  unsigned char one[8] = {0x80, 0x40, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(dgn7::vax_to_double(one), 1.0);
  unsigned char zero[8] = {};
  EXPECT_EQ(dgn7::vax_to_double(zero), 0.0);
  // A D-float stores 55 fraction bits against the 52 of a double, so values within its range must
  // come back exactly and need no tolerance.
  for (double v : {1.0, -1.0, 0.5, 123456.789, -2.5e-20, 650000.125, 4.4e6}) {
    unsigned char b[8];
    dgn7::double_to_vax(v, b);
    EXPECT_EQ(dgn7::vax_to_double(b), v) << v;
  }
  unsigned char b[8];
  dgn7::double_to_vax(1e300, b);  // beyond a D-float: the largest one
  // The largest D-float is about 1.7e38, so a saturated result passes this bound and a wrapped
  // exponent would not.
  EXPECT_GT(dgn7::vax_to_double(b), 1e38);
  dgn7::double_to_vax(1e-300, b);  // below it: zero
  EXPECT_EQ(dgn7::vax_to_double(b), 0.0);
  // The three lowest fraction bits are dropped on reading.
  unsigned char low[8] = {0x80, 0x40, 0, 0, 0, 0, 0x07, 0};
  EXPECT_EQ(dgn7::vax_to_double(low), 1.0);
}

TEST(Dgn7Rotation, QuaternionsReadBackAsTheirAngle) {
  // 179 and 181 lie on either side of the half turn, where a cosine alone cannot tell an angle
  // from 360 minus it.
  for (double a : {0.0, 30.0, 90.0, 179.0, 181.0, 270.0, 359.5}) {
    // 31-bit components: acos near its ends resolves a few millionths of a degree.
    EXPECT_NEAR(dgn7::rotation_degrees(dgn7::quaternion_for(a)), a, 1e-5) << a;
  }
  // m10 = 2(q1 q2 - q0 q3): a positive q3 with a positive scalar reads as
  // the clockwise complement.
  const double h = 15.0 * M_PI / 180.0;
  // h is half of a 30 degree turn and 2147483647 stands for 1.0, so the expected reading is 360 -
  // 30 = 330.
  std::array<int32_t, 4> q{static_cast<int32_t>(std::cos(h) * 2147483647.0), 0, 0,
                           static_cast<int32_t>(std::sin(h) * 2147483647.0)};
  EXPECT_NEAR(dgn7::rotation_degrees(q), 330.0, 1e-6);
}

TEST(Dgn7Radix50, NamesRoundTrip) {
  unsigned char b[4];
  // Six characters fill the four bytes: three go in each 16-bit word, since 40 * 40 * 40 = 64000
  // fits in 65536.
  dgn7::put_radix50(b, "CELDA1");
  EXPECT_EQ(dgn7::get_radix50(b), "CELDA1");
  // Lower case comes back as upper case, and a short name comes back without padding.
  dgn7::put_radix50(b, "ab");
  EXPECT_EQ(dgn7::get_radix50(b), "AB");
}

// Builds a level 7 line from (1, 2, 3) to (4, 5, 6) and appends the linkages in the order given.
// Without linkages it is 60 bytes long, a size that several tests below count on.
Buf line_with(std::initializer_list<std::array<unsigned char, 16>> linkages) {
  dgn7::Symbology s;
  s.level = 7;
  Buf e = dgn7::new_element(dgn7::kLine, s, dgn7::line_data({1, 2, 3}, {4, 5, 6}),
                            {{1, 2, 3}, {4, 5, 6}});
  for (const auto& l : linkages) dgn7::add_linkage(e, l);
  return e;
}

TEST(Dgn7Elements, NewLineDecodesWithItsLinkages) {
  Buf e = line_with({dgn7::app_linkage(2, 1234), dgn7::app_linkage(7, 70196)});
  // The line takes 60 bytes, 24 of them its six int32 coordinates, and each linkage adds 16.
  EXPECT_EQ(e.size(), 60u + 32u);
  EXPECT_EQ(dgn7::element_size(e.data()), e.size());
  EXPECT_EQ(dgn7::type(e), dgn7::kLine);
  EXPECT_EQ(dgn7::level(e), 7);
  EXPECT_TRUE(dgn7::has_linkage(e));
  std::vector<dgn7::Vertex> v;
  ASSERT_TRUE(dgn7::vertices(e, v));
  EXPECT_EQ(v, (std::vector<dgn7::Vertex>{{1, 2, 3}, {4, 5, 6}}));
  std::vector<dgn7::AppLinkage> l;
  ASSERT_TRUE(dgn7::app_linkages(e, l));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].kind, 2);
  EXPECT_EQ(l[0].value, 1234);
  EXPECT_EQ(l[0].offset, 60u);
  EXPECT_EQ(l[1].kind, 7);
  EXPECT_EQ(l[1].value, 70196);
  dgn7::set_linkage_value(e, l[0].offset, 99);
  // Cleared so that l[0] below can only come from the new read.
  l.clear();
  dgn7::app_linkages(e, l);
  EXPECT_EQ(l[0].value, 99);
  EXPECT_TRUE(dgn7::well_formed(e, true));
}

TEST(Dgn7Elements, OtherLinkagesAreSkippedByTheirLength) {
  Buf e = line_with({});
  // A 3-word foreign linkage, a zero word (skips 4 words), then ours.
  const unsigned char foreign[] = {0x02, 0x10, 0x41, 0x00, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
  // The 14 bytes are 6 of foreign linkage, whose low byte 2 counts the words after the first, and
  // 8 covered by the zero word. A wrong step over either would miss the start of the linkage that
  // follows.
  dgn7::add_linkage(e, foreign);
  dgn7::add_linkage(e, dgn7::app_linkage(2, 5));
  std::vector<dgn7::AppLinkage> l;
  ASSERT_TRUE(dgn7::app_linkages(e, l));
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].value, 5);
}

TEST(Dgn7Elements, MalformedElementsAreRecognised) {
  struct Caso {
    const char* what;
    Buf e;
  };
  Buf long_count = dgn7::new_element(dgn7::kLineString, {},
                                     dgn7::line_string_data({{0, 0, 0}, {1, 1, 1}}), {});
  // The count at byte 36 now claims three vertices where two are stored.
  dgn7::put_u16(&long_count[36], 3);
  dgn7::Text t;
  t.chars = "ABCD";
  Buf long_text = dgn7::new_element(dgn7::kText, {}, dgn7::text_data(t), {});
  // Byte 74 holds the character count: nine are claimed and four are stored.
  long_text[74] = 9;
  Buf bad_index = line_with({dgn7::app_linkage(2, 1)});
  // The index at byte 30 counts 2-byte words, so 200 reaches far past the 76 bytes of this
  // element.
  dgn7::put_u16(&bad_index[30], 200);
  Buf cut_linkage = line_with({dgn7::app_linkage(2, 1)});
  cut_linkage.resize(cut_linkage.size() - 2);
  // The length word is made to agree with the cut buffer, (74 - 4) / 2 = 35, so that only the
  // linkage is wrong and not the element size.
  dgn7::put_u16(&cut_linkage[2], static_cast<uint16_t>((cut_linkage.size() - 4) / 2));
  Buf short_line = line_with({});
  short_line.resize(56);
  // Again (56 - 4) / 2 = 26 matches the new size; what is missing is the last coordinate of the
  // second vertex.
  dgn7::put_u16(&short_line[2], 26);
  Buf short_group = dgn7::new_element(dgn7::kComplexChain, {}, dgn7::complex_data(0, 0), {});
  Buf other_kind = dgn7::new_element(dgn7::kLevelSymbology, {}, Buf(8, 0), {});
  // The linkage flag goes into the properties word at byte 32 by hand, and the index is then set
  // 100 words on, beyond an element with 8 bytes of data.
  dgn7::put_u16(&other_kind[32], dgn7::kPropLinkage);
  dgn7::put_u16(&other_kind[30], 100);
  const Caso casos[] = {
      {"linkage index beyond a non-graphic element", other_kind},
      {"vertex count beyond the element", long_count},
      {"character count beyond the element", long_text},
      {"attribute index beyond the element", bad_index},
      {"linkage running past the end", cut_linkage},
      {"line shorter than its vertices", short_line},
      {"complex group shorter than its header", short_group},
  };
  for (const Caso& c : casos) EXPECT_FALSE(dgn7::well_formed(c.e, true)) << c.what;
  // The decoders are called directly too, so their own refusal is checked apart from well_formed.
  dgn7::Text back;
  EXPECT_FALSE(dgn7::decode_text(long_text, back));
  std::vector<dgn7::Vertex> v;
  EXPECT_FALSE(dgn7::vertices(long_count, v));
}

TEST(Dgn7Elements, TextFieldsRoundTrip) {
  dgn7::Text t;
  t.font = 3;
  t.justification = 7;
  t.length_mult = 1000;
  t.height_mult = 2000;
  t.quaternion = dgn7::quaternion_for(45);
  t.origin = {10, -20, 30};
  t.chars = "Hola";
  Buf e = dgn7::new_element(dgn7::kText, {}, dgn7::text_data(t), {t.origin});
  dgn7::Text back;
  ASSERT_TRUE(dgn7::decode_text(e, back));
  EXPECT_EQ(back.justification, 7);
  EXPECT_EQ(back.height_mult, 2000);
  EXPECT_EQ(back.origin, t.origin);
  EXPECT_EQ(back.chars, "Hola");
  EXPECT_EQ(back.quaternion, t.quaternion);
}

TEST(Dgn7Reader, ReadsTheSeedFileAndStopsAtTheEnd) {
  testsupport::TempDir dir;
  std::string seed = testsupport::read_file("/usr/share/gdal/seed_3d.dgn");
  ASSERT_EQ(seed.size(), 2048u) << "package gdal-data is needed";
  EXPECT_EQ(static_cast<unsigned char>(seed[0]), dgn7::kControl3D);
  Buf line = line_with({dgn7::app_linkage(2, 1)});
  // The junk after the end word would be taken for another element if next() did not stop at 0xFF
  // 0xFF.
  std::string file = seed + std::string(line.begin(), line.end()) + "\xFF\xFF" + "junk";
  testsupport::write_file(dir.file("a.dgn"), file);
  int fd = ::open(dir.file("a.dgn").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  dgn7::ElementReader r(fd);
  std::vector<int> types;
  std::vector<uint64_t> offsets;
  while (r.next() == dgn7::ElementReader::Result::kElement) {
    types.push_back(dgn7::type(r.element()));
    offsets.push_back(r.offset());
  }
  ::close(fd);
  // Types 9, 8 and 10 come from the seed; 3 is the appended line, which starts where the 2048 seed
  // bytes end.
  EXPECT_EQ(types, (std::vector<int>{9, 8, 10, 3}));
  EXPECT_EQ(offsets.front(), 0u);
  EXPECT_EQ(offsets.back(), 2048u);
  // The seed's global origin is a valid D-float.
  double gox = dgn7::vax_to_double(reinterpret_cast<const unsigned char*>(&seed[1240]));
  EXPECT_TRUE(std::isfinite(gox));

  // Cut inside the last element.
  testsupport::write_file(dir.file("b.dgn"), file.substr(0, 2048 + 10));
  fd = ::open(dir.file("b.dgn").c_str(), O_RDONLY);
  dgn7::ElementReader c(fd);
  dgn7::ElementReader::Result res;
  while ((res = c.next()) == dgn7::ElementReader::Result::kElement) {
  }
  ::close(fd);
  EXPECT_EQ(res, dgn7::ElementReader::Result::kCut);
  // After kCut the element keeps the bytes that could be read, here the 10 left of the line.
  EXPECT_EQ(c.element().size(), 10u);
}

TEST(Dgn7Reader, ElementsLongerThanAnyFixedBufferAreReadWhole) {
  testsupport::TempDir dir;
  // 5000 vertices of 12 bytes make about 60000 bytes, which the 16-bit length can still express
  // because it counts 2-byte words.
  std::vector<dgn7::Vertex> v(5000);
  for (int i = 0; i < 5000; ++i) v[i] = {i, 2 * i, 3};
  Buf e = dgn7::new_element(dgn7::kLineString, {}, dgn7::line_string_data(v), v);
  testsupport::write_file(dir.file("l.dgn"), std::string(e.begin(), e.end()));
  int fd = ::open(dir.file("l.dgn").c_str(), O_RDONLY);
  dgn7::ElementReader r(fd);
  ASSERT_EQ(r.next(), dgn7::ElementReader::Result::kElement);
  std::vector<dgn7::Vertex> back;
  ASSERT_TRUE(dgn7::vertices(r.element(), back));
  EXPECT_EQ(back, v);
  // The file has no 0xFF 0xFF word: running out of bytes exactly between elements is also kEnd.
  EXPECT_EQ(r.next(), dgn7::ElementReader::Result::kEnd);
  ::close(fd);
}

}  // namespace
