/*
 * Checks the codec mostly against byte sequences assembled by hand, so that the encoder and
 * decoder are not just compared with each other. The raw_ helpers build headers of 48 bytes and
 * points and links of 12, and cat joins them into records or whole files, points before links.
 * Tests of single headers, links, codes and records come first. The loading tests then take
 * read_records on a buffer as the reference for the ways of reading from a descriptor, using files
 * written in a TempDir. Texts, extents and error markers close the set.
 */
#include "vexo/codec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the lowest byte first whatever the byte order of the machine. The shifts work on the
// unsigned bit pattern, so negative values need no special case: -5 gives FB FF FF FF and 300000
// gives E0 93 04 00.
void put32(Bytes& b, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

// A header written byte by byte, independently of the codec.
Bytes raw_header(char kind, char status, std::string_view code, int links, int points,
                 std::array<int32_t, 6> ext = {}, std::array<int32_t, 3> words = {}) {
  // The layout is kind at byte 0, status at 1, code at 2 to 8, link count at 9, point count at 10
  // and 11, extents at 12 to 35 and words at 36 to 47. The tests that cut a header at 11, 20, 30
  // or 47 bytes depend on these places.
  Bytes b{static_cast<unsigned char>(kind), static_cast<unsigned char>(status)};
  // A short code is zero-filled and a longer one loses its excess without notice. All seven bytes
  // can be filled here, which set_code refuses to do; the test of the cleared seventh byte needs
  // that.
  for (std::size_t i = 0; i < 7; ++i)
    b.push_back(i < code.size() ? static_cast<unsigned char>(code[i]) : 0);
  b.push_back(static_cast<unsigned char>(links));
  // The count takes two bytes, low one first: 15000 is 0x3A98 and is written 98 3A. It must be
  // from 0 to 65535 to survive, and the link count above it from 0 to 255.
  b.push_back(static_cast<unsigned char>(points & 0xff));
  b.push_back(static_cast<unsigned char>(points >> 8));
  for (int32_t v : ext) put32(b, v);
  for (int32_t v : words) put32(b, v);
  return b;
}

Bytes raw_point(int32_t x, int32_t y, int32_t z) {
  Bytes b;
  put32(b, x);
  put32(b, y);
  put32(b, z);
  return b;
}

Bytes raw_link(int16_t table, int32_t mslink, std::string_view code) {
  // The table number goes through uint16_t before the shift so that a negative one gives its two's
  // complement bytes: -2 becomes FE FF. The six code bytes at the end may be filled completely,
  // leaving no terminator.
  Bytes b{static_cast<unsigned char>(table & 0xff),
          static_cast<unsigned char>((static_cast<uint16_t>(table) >> 8) & 0xff)};
  put32(b, mslink);
  for (std::size_t i = 0; i < 6; ++i)
    b.push_back(i < code.size() ? static_cast<unsigned char>(code[i]) : 0);
  return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The points are (0, 0, 7), (1, -1, 7), (2, -2, 7) and so on. No two are alike, so a point lost,
// repeated or moved shows up in a comparison.
Bytes line_points(int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) {
    Bytes p = raw_point(i, -i, 7);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

// ---- encoding ---------------------------------------------------------------

TEST(VexoCodec, EncodesRecordsFieldByFieldLittleEndian) {
  vexo::Record line;
  line.header.kind = 'C';
  line.header.status = '=';
  ASSERT_TRUE(vexo::set_code(line.header, "100"));
  line.header.point_count = 2;
  line.header.link_count = 2;
  line.header.extents = {-5, 0, 7, 300000, 2, 9};
  line.header.words[0] = 1100315;
  line.header.words[1] = 140509;
  line.points = {{-5, 0, 7}, {300000, 2, 9}};
  line.links.resize(2);
  // The values are chosen so that a wrong byte order cannot pass: -2 must come out as FE FF and
  // 0x01020304 as 04 03 02 01. The second link gets no code and must be written with six zero
  // bytes.
  line.links[0].table = -2;
  line.links[0].mslink = 0x01020304;
  ASSERT_TRUE(vexo::set_code(line.links[0], "123456"));
  line.links[1].table = 5;
  line.links[1].mslink = 77;

  Bytes expected = cat({raw_header('C', '=', "100", 2, 2, {-5, 0, 7, 300000, 2, 9}, {1100315, 140509, 0}),
                        raw_point(-5, 0, 7), raw_point(300000, 2, 9),
                        raw_link(-2, 0x01020304, "123456"), raw_link(5, 77, "")});
  Bytes got;
  vexo::encode_record(line, got);
  EXPECT_EQ(got, expected);

  // An 'A' record is its header alone whatever its counts say.
  vexo::Record a = line;
  a.header.kind = 'A';
  got.clear();
  vexo::encode_record(a, got);
  EXPECT_EQ(got.size(), vexo::kHeaderSize);
  EXPECT_EQ(vexo::record_size(a.header), vexo::kHeaderSize);
  // The size is worked out from the header's kind and counts without looking at the vectors: 48
  // for the header, 2 points of 12 and 2 links of 12 make 96.
  EXPECT_EQ(vexo::record_size(line.header), 48u + 24u + 24u);
}

TEST(VexoCodec, DecodeThenEncodeGivesBackAnyBytes) {
  // The fixed seed makes a failure repeatable. Random bytes bring in kinds, statuses and seventh
  // code bytes that read_record would refuse or clear, so these four functions must carry every
  // byte through without checking or tidying it.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    unsigned char in[48];
    for (auto& c : in) c = static_cast<unsigned char>(rng());
    vexo::Header h;
    vexo::decode_header(in, h);
    unsigned char out[48];
    vexo::encode_header(h, out);
    ASSERT_EQ(0, std::memcmp(in, out, 48));

    unsigned char lin[12], lout[12];
    for (auto& c : lin) c = static_cast<unsigned char>(rng());
    vexo::Link l;
    vexo::decode_link(lin, l);
    vexo::encode_link(l, lout);
    ASSERT_EQ(0, std::memcmp(lin, lout, 12));
  }
}

TEST(VexoCodec, CodesAreShortTextsReadAsNumbers) {
  // The header's code field has seven bytes but takes six characters at most, which leaves its
  // last byte zero. A link's field has six bytes and takes six characters too, so its readers must
  // stop at the end of the field and not count on a zero.
  vexo::Header h;
  EXPECT_TRUE(vexo::set_code(h, "123456"));
  EXPECT_EQ(vexo::code_text(h), "123456");
  EXPECT_FALSE(vexo::set_code(h, "1234567"));  // refused, not cut
  EXPECT_EQ(vexo::code_text(h), "123456");
  // The shorter code goes over "123456", so digits left behind from the old one would be caught by
  // the byte comparison.
  EXPECT_TRUE(vexo::set_code(h, "7"));
  EXPECT_EQ(0, std::memcmp(h.code, "7\0\0\0\0\0\0", 7));  // the rest zero-filled

  vexo::Link l;
  EXPECT_TRUE(vexo::set_code(l, "123456"));  // fills the field, no terminator
  EXPECT_EQ(vexo::code_number(l), 123456);
  EXPECT_FALSE(vexo::set_code(l, "1234567"));
  EXPECT_FALSE(vexo::link_code_empty(l));
  EXPECT_TRUE(vexo::link_code_empty(vexo::Link{}));

  // Leading blanks and one sign are accepted, then digits up to the first other character, so
  // "12A" is 12. Text without digits is 0, and a number too large for 32 bits stops at the nearest
  // limit instead of wrapping round.
  struct Case {
    const char* text;
    int32_t number;
  } cases[] = {
      {"0123", 123}, {"123", 123}, {"", 0}, {"12A", 12}, {"  -5", -5}, {"+8", 8},
      {"abc", 0},    {"-", 0},     {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(vexo::code_number(c.text), c.number) << c.text;
}

TEST(VexoCodec, NewCodesTakeTheJobsForm) {
  using vexo::CodeForm;
  // The replaced text counts in kMixed alone; the other forms ignore it, as 30101 in kPlain shows
  // by not copying "030101". An empty result means the code does not fit in six characters:
  // -100000 needs seven with its sign.
  const struct {
    int32_t code;
    CodeForm form;
    const char* replaced;
    const char* text;
  } cases[] = {
      {30101, CodeForm::kSixFigures, "", "030101"},
      {42, CodeForm::kSixFigures, "42", "000042"},
      {123456, CodeForm::kSixFigures, "", "123456"},
      // A negative code is padded after its sign, to six characters.
      {-5, CodeForm::kSixFigures, "", "-00005"},
      {-42, CodeForm::kSixFigures, "", "-00042"},
      {-99999, CodeForm::kSixFigures, "", "-99999"},
      {-100000, CodeForm::kSixFigures, "", ""},
      {1234567, CodeForm::kSixFigures, "", ""},
      {30101, CodeForm::kPlain, "030101", "30101"},
      {42, CodeForm::kPlain, "", "42"},
      {123456, CodeForm::kPlain, "", "123456"},
      {-12345, CodeForm::kPlain, "", "-12345"},
      {-123456, CodeForm::kPlain, "", ""},
      // A mixed drawing: the form of the code replaced.
      {42, CodeForm::kMixed, "030101", "000042"},
      {42, CodeForm::kMixed, "120101", "000042"},
      {-42, CodeForm::kMixed, "000000", "-00042"},
      {42, CodeForm::kMixed, "0", "42"},
      {42, CodeForm::kMixed, "5101", "42"},
      // "-00042" is in six figures: a code replacing it keeps that form.
      {42, CodeForm::kMixed, "-00042", "000042"},
      {7, CodeForm::kMixed, "-00042", "000007"},
      {-7, CodeForm::kMixed, "-00042", "-00007"},
      {-7, CodeForm::kMixed, "-42", "-7"},
      {7, CodeForm::kMixed, "-12345", "000007"},  // both forms write it, as "120101"
      {42, CodeForm::kMixed, "", "42"},
      {42, CodeForm::kMixed, "ERROR1", "42"},
  };
  // The kMixed rows turn on whether "%06d" would write the replaced text just as it stands. It
  // would write "030101", "120101" and "-12345", so the new code is padded; it would not write
  // "0", "5101", "ERROR1" or an empty text, so the new code is plain.
  for (const auto& c : cases) {
    EXPECT_EQ(vexo::code_in_form(c.code, c.form, c.replaced), c.text)
        << c.code << " form " << static_cast<int>(c.form) << " replacing " << c.replaced;
  }
}

// Codes drawn at random, each written by the C library in either form
// ("%d", "%06d"): a drawing of one form's texts is judged that form as soon
// as one text differs between the forms, a drawing of both is mixed, and in
// a mixed drawing a new code takes the form of the text it replaces.
TEST(VexoCodec, TheFormReadIsTheFormWritten) {
  using vexo::CodeForm;
  std::mt19937 rng(20261215);
  // These limits are the smallest and largest codes that fit in six characters. Beyond them "%06d"
  // would give seven characters, while code_in_form gives an empty text, and the two could not be
  // compared.
  std::uniform_int_distribution<int32_t> codigo(-99999, 999999);
  std::uniform_int_distribution<int32_t> corto(-999, 999);
  auto texto = [](int32_t c, bool seis) {
    char t[16];
    std::snprintf(t, sizeof t, seis ? "%06d" : "%d", c);
    return std::string(t);
  };
  for (int vuelta = 0; vuelta < 2000; ++vuelta) {
    // Even rounds draw a from the narrow range, where a code has at most four characters and its
    // two forms are sure to differ. The wide range gives mostly six-character codes, whose forms
    // are the same, so both situations come up often.
    const int32_t a = vuelta % 2 ? codigo(rng) : corto(rng);
    const int32_t b = codigo(rng);
    for (const bool seis : {false, true}) {
      vexo::CodeFormClues pistas;
      vexo::note_code_form(pistas, texto(a, seis));
      vexo::note_code_form(pistas, texto(b, seis));
      // True when at least one of the two codes is written differently in the two forms. With
      // 120101 and 999999 nothing shows, and the form expected is then kPlain even though the
      // texts were written with "%06d".
      const bool se_ve = texto(a, true) != texto(a, false) || texto(b, true) != texto(b, false);
      const CodeForm esperada = se_ve && seis ? CodeForm::kSixFigures : CodeForm::kPlain;
      EXPECT_EQ(vexo::code_form(pistas), esperada) << a << " " << b << " six " << seis;
      // b replacing a's text in a mixed drawing.
      const bool queda_seis = texto(a, true) == texto(a, seis);
      // The flag is also true for a plain text that happens to fill six characters. If a is 120101
      // and seis is false, the text still counts as six figures, so 42 replacing it is written
      // "000042".
      EXPECT_EQ(vexo::code_in_form(b, CodeForm::kMixed, texto(a, seis)), texto(b, queda_seis))
          << b << " replacing " << texto(a, seis);
    }
    vexo::CodeFormClues ambas;
    vexo::note_code_form(ambas, texto(a, false));
    vexo::note_code_form(ambas, texto(b, true));
    // Only codes whose two forms differ leave a clue. With a = 42 and b = 120101 the texts are
    // "42" and "120101", the second tells nothing and the drawing reads as plain, so such pairs
    // are left out.
    if (texto(a, true) != texto(a, false) && texto(b, true) != texto(b, false)) {
      EXPECT_EQ(vexo::code_form(ambas), CodeForm::kMixed) << a << " " << b;
    }
  }
}

// The six-figure form of a negative code is the "%06d" of the C library.
TEST(VexoCodec, TheSixFigureFormIsPrintfsZeroPadding) {
  // The list reaches both ends of the range that fits six characters. Zero is in it because it has
  // to become "000000", and -1 because the padding has to go between the sign and the digit.
  for (const int32_t code : {-99999, -12345, -1000, -42, -1, 0, 7, 42, 30101, 999999}) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%06d", code);
    EXPECT_EQ(vexo::code_in_form(code, vexo::CodeForm::kSixFigures), expected) << code;
  }
}

// The job's form read from a drawing's codes: six figures or plain when
// only that form shows, mixed when both do, plain when nothing shows.
TEST(VexoCodec, TheJobsCodeFormIsReadFromAllItsCodes) {
  using vexo::CodeForm;
  // A text is a clue only when one form would write it and the other would not: "030101" points to
  // six figures, "30101" to plain, and "120101" to neither. "+5", "-0" and "12A" are written by
  // neither form and must not turn a six-figure drawing into a mixed one.
  const struct {
    std::vector<const char*> codes;
    CodeForm form;
  } cases[] = {
      {{}, CodeForm::kPlain},
      {{"120101", "999999"}, CodeForm::kPlain},  // six figures in both forms: not known
      {{"120101", "30101"}, CodeForm::kPlain},
      {{"120101", "030101"}, CodeForm::kSixFigures},
      {{"030101", "ERROR1", "12A", "-00005", "-12345", "+5", "-0", ""}, CodeForm::kSixFigures},  // no clue in the others
      // A sign is read as it is written: "-00042" is six figures, "-7" plain.
      {{"-00042", "-00007"}, CodeForm::kSixFigures},
      {{"-7"}, CodeForm::kPlain},
      {{"-00042", "-7"}, CodeForm::kMixed},
      {{"030101", "-7"}, CodeForm::kMixed},
      {{"-12345", "120101"}, CodeForm::kPlain},
      {{"030101", "000000"}, CodeForm::kSixFigures},
      {{"030101", "0"}, CodeForm::kMixed},  // code 0 in a six-figure job is "000000"
      {{"0300", "42"}, CodeForm::kPlain},
      {{"0300"}, CodeForm::kPlain},  // a leading zero without six figures shows nothing
      {{"030101", "5101"}, CodeForm::kMixed},
  };
  // The clues gather over all the codes of a case and the form is asked for at the end, so one
  // plain code is enough to make a six-figure drawing mixed.
  for (const auto& c : cases) {
    vexo::CodeFormClues clues;
    std::string all;
    for (const char* code : c.codes) {
      vexo::note_code_form(clues, code);
      all += std::string(code) + " ";
    }
    EXPECT_EQ(vexo::code_form(clues), c.form) << all;
  }
}

// ---- reading one record -------------------------------------------------------

struct ReadCase {
  const char* name;
  Bytes data;
  // The result and the cut are separate answers. A record can be kRead and still be cut, when the
  // data ends inside its points or links, and a refused record can be whole.
  int result;
  // The bytes the record takes up in the data: 48 for one refused with its header complete, even
  // if points follow, and whatever is left when the data ends early.
  std::size_t size;
  vexo::CutIn cut;
};

TEST(VexoCodec, ReadsOrRefusesRecordsAsTheRecordReader) {
  const Bytes line = cat({raw_header('C', '=', "12", 1, 2), raw_point(1, 2, 3), raw_point(4, 5, 6),
                          raw_link(1, 0, "7")});
  // Leaves the first point and 5 bytes of the second, 65 bytes in all. Data that ends partway
  // through the points is still read, unlike data that ends right after the header.
  Bytes cut_points(line.begin(), line.begin() + 48 + 17);
  Bytes cut_links(line.begin(), line.begin() + 48 + 24 + 5);
  // 15000 is the largest point count accepted, giving a record of 48 + 180000 = 180048 bytes. One
  // point more is refused on the header alone.
  const Bytes full15000 = cat({raw_header('C', '=', "1", 0, 15000), line_points(15000)});

  // Data of 11 bytes holds just the low half of the point count, and the record is refused as
  // having no points although that byte is 2. With 30 bytes the count is complete, so the missing
  // rest of the header decides and the result is kNothingRead. An 'A' record needs a point count
  // above zero even though no points follow it.
  std::vector<ReadCase> cases = {
      {"empty", {}, vexo::kNothingRead, 0, vexo::CutIn::kNone},
      {"whole line", line, vexo::kRead, line.size(), vexo::CutIn::kNone},
      {"no points", raw_header('C', '=', "1", 0, 0), vexo::kNoPoints, 48, vexo::CutIn::kNone},
      {"15000 points", full15000, vexo::kRead, full15000.size(), vexo::CutIn::kNone},
      {"15001 points", cat({raw_header('C', '=', "1", 0, 15001), line_points(15001)}),
       vexo::kTooManyPoints, 48, vexo::CutIn::kNone},
      {"bad kind", cat({raw_header('X', '=', "1", 0, 1), raw_point(0, 0, 0)}), vexo::kBadKind, 48,
       vexo::CutIn::kNone},
      {"bad status", cat({raw_header('C', '*', "1", 0, 1), raw_point(0, 0, 0)}), vexo::kBadStatus,
       48, vexo::CutIn::kNone},
      {"A, status not looked at", raw_header('A', '*', "1", 3, 9), vexo::kRead, 48,
       vexo::CutIn::kNone},
      {"A without points", raw_header('A', '=', "1", 0, 0), vexo::kNoPoints, 48,
       vexo::CutIn::kNone},
      {"header then end", raw_header('T', ' ', "1", 0, 2), vexo::kNothingRead, 48,
       vexo::CutIn::kPoints},
      {"cut in point block", cut_points, vexo::kRead, cut_points.size(), vexo::CutIn::kPoints},
      {"cut in link block", cut_links, vexo::kRead, cut_links.size(), vexo::CutIn::kLinks},
      {"cut before point count", Bytes(line.begin(), line.begin() + 11), vexo::kNoPoints, 11,
       vexo::CutIn::kHeader},
      {"cut after point count", Bytes(line.begin(), line.begin() + 30), vexo::kNothingRead, 30,
       vexo::CutIn::kHeader},
      {"cut A header", [] {
         // One byte short of a header. Kind and count are both present, but even a record that is
         // a header alone is not read until its 48 bytes are complete.
         Bytes a = raw_header('A', '=', "1", 0, 1);
         a.pop_back();
         return a;
       }(),
       vexo::kNothingRead, 47, vexo::CutIn::kHeader},
      {"cut header, bad kind", [] {
         // With 20 bytes the kind and the count are there and the rest is missing. The kind is
         // judged before the missing part, so the result is kBadKind, where the 30-byte case with
         // a good kind gives kNothingRead.
         Bytes a = raw_header('Q', '=', "1", 0, 1);
         a.resize(20);
         return a;
       }(),
       vexo::kBadKind, 20, vexo::CutIn::kHeader},
  };
  for (const ReadCase& c : cases) {
    vexo::Record r;
    vexo::ReadInfo info = vexo::read_record(c.data, 0, r);
    EXPECT_EQ(info.result, c.result) << c.name;
    EXPECT_EQ(info.size, c.size) << c.name;
    EXPECT_EQ(info.cut, c.cut) << c.name;
  }
}

TEST(VexoCodec, ReadRecordFillsTheRecordAndZerosWhatIsMissing) {
  Bytes line = cat({raw_header('C', '=', "1234567", 2, 2, {1, 2, 3, 4, 5, 6}, {9, 8, 7}),
                    raw_point(1, 2, 3), raw_point(4, 5, 6), raw_link(1, 0, "7"),
                    raw_link(3, 99, "")});
  // Ten filler bytes put the record at an offset other than zero. A reader that ignored the offset
  // would take 0xEE for the kind and refuse it.
  Bytes data = cat({Bytes(10, 0xEE), line});
  vexo::Record r;
  ASSERT_EQ(vexo::read_record(data, 10, r).result, vexo::kRead);
  EXPECT_EQ(r.offset, 10u);
  EXPECT_EQ(vexo::code_text(r.header), "123456");  // the seventh code byte is cleared
  EXPECT_EQ(r.header.extents, (vexo::Extents{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(r.header.words[2], 7);
  EXPECT_EQ(r.points, (std::vector<vexo::Point>{{1, 2, 3}, {4, 5, 6}}));
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_EQ(r.links[1].table, 3);
  EXPECT_EQ(r.links[1].mslink, 99);

  // The second point cut after its x: x is kept, y and z and the links read 0.
  Bytes cut(line.begin(), line.begin() + 48 + 12 + 4);
  // The same record object is read into again and still holds the links of the first read, {3, 99}
  // among them. The comparisons with an empty Link therefore show that the reader clears old links
  // as well as sizing the vector.
  ASSERT_EQ(vexo::read_record(cut, 0, r).result, vexo::kRead);
  EXPECT_EQ(r.points, (std::vector<vexo::Point>{{1, 2, 3}, {4, 0, 0}}));
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_EQ(r.links[0], vexo::Link{});
  EXPECT_EQ(r.links[1], vexo::Link{});

  // Read into a record that held more points: those the data lacks read 0
  // all the same, not as they were.
  Bytes largo = cat({raw_header('C', '=', "1", 0, 4, {}, {}), raw_point(1, 1, 1), raw_point(2, 2, 2),
                     raw_point(3, 3, 3), raw_point(4, 4, 4)});
  ASSERT_EQ(vexo::read_record(largo, 0, r).result, vexo::kRead);
  // The header promises 3 points and 1 link but the data stops after 60 bytes. The vectors must
  // still have the sizes promised, with two zero points and one zero link, so that they agree with
  // the header's counts.
  Bytes corto = cat({raw_header('C', '=', "1", 1, 3, {}, {}), raw_point(7, 8, 9)});
  ASSERT_EQ(vexo::read_record(corto, 0, r).result, vexo::kRead);
  EXPECT_EQ(r.points, (std::vector<vexo::Point>{{7, 8, 9}, {}, {}}));
  EXPECT_EQ(r.links, std::vector<vexo::Link>(1));
}

// ---- reading a whole file ---------------------------------------------------

TEST(VexoCodec, LoadingStopsAtTheFirstRefusalAndTellsWhy) {
  const Bytes a = cat({raw_header('C', '=', "1", 0, 1), raw_point(1, 1, 1)});
  const Bytes b = cat({raw_header('C', ' ', "2", 0, 2), line_points(2)});
  const Bytes hdr_only = raw_header('A', '=', "3", 4, 4);

  struct Case {
    const char* name;
    Bytes data;
    std::size_t records;
    // Where the next record would have started. In the case cut in points the 50 bytes of the
    // second record count as read, so the end is 60 + 50 = 110; in the case cut in the header
    // nothing more is read and the end stays at 60.
    std::size_t end_offset;
    int result;
    vexo::CutIn cut;
    // A good end and a cut one can both finish with kNothingRead, so the result alone does not
    // tell them apart. Damage means that something was cut or refused; an empty file has neither.
    bool damaged;
  } cases[] = {
      {"empty", {}, 0, 0, vexo::kNothingRead, vexo::CutIn::kNone, false},
      {"whole", cat({a, hdr_only, b}), 3, 60 + 48 + 72, vexo::kNothingRead, vexo::CutIn::kNone,
       false},
      {"only a record without points", raw_header('C', '=', "1", 0, 0), 0, 0, vexo::kNoPoints,
       vexo::CutIn::kNone, true},
      {"bad record in the middle", cat({a, raw_header('Z', '=', "1", 0, 1), raw_point(0, 0, 0), b}),
       1, 60, vexo::kBadKind, vexo::CutIn::kNone, true},
      {"cut in header", cat({a, Bytes(b.begin(), b.begin() + 20)}), 1, 60, vexo::kNothingRead,
       vexo::CutIn::kHeader, true},
      {"cut in points", cat({a, Bytes(b.begin(), b.begin() + 50)}), 2, 110, vexo::kNothingRead,
       vexo::CutIn::kPoints, true},
  };
  for (const Case& c : cases) {
    vexo::LoadEnd end;
    auto records = vexo::read_records(c.data, &end);
    EXPECT_EQ(records.size(), c.records) << c.name;
    EXPECT_EQ(end.offset, c.end_offset) << c.name;
    EXPECT_EQ(end.result, c.result) << c.name;
    EXPECT_EQ(end.cut, c.cut) << c.name;
    EXPECT_EQ(end.damaged(), c.damaged) << c.name;
  }
  vexo::LoadEnd end;
  auto records = vexo::read_records(cat({a, hdr_only, b}), &end);
  EXPECT_EQ(records[1].offset, 60u);
  EXPECT_EQ(records[1].header.kind, 'A');
  EXPECT_EQ(records[2].offset, 108u);  // right after the 'A' header
  EXPECT_EQ(records[2].header.status, ' ');
}

TEST(VexoCodec, ReadsAWholeFileInBlocks) {
  testsupport::TempDir dir;
  std::string bytes(9 * 1024 * 1024 + 123, '\0');
  // The term i / 4096 changes the pattern from one stretch of 4096 bytes to the next, so
  // neighbouring stretches are not interchangeable as they would be with i * 7 alone, which
  // repeats every 256 bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  // One buffer for all: a smaller file after a larger one keeps nothing of it.
  vexo::FileBytes got;
  // The order matters: 5 bytes and then none after more than 9 MiB show that the buffer shrinks,
  // and the full size again at the end shows that it grows back.
  for (std::size_t size : {bytes.size(), std::size_t{5}, std::size_t{0}, bytes.size()}) {
    testsupport::write_file(dir.file("f.bin"), std::string_view(bytes).substr(0, size));
    int fd = ::open(dir.file("f.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 3, SEEK_SET);  // the position does not matter
    EXPECT_TRUE(vexo::read_whole_file(fd, got));
    ::close(fd);
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes.substr(0, size));
  }
}

TEST(VexoCodec, ScanningAFileInBlocksMatchesReadingItWhole) {
  // Records of many sizes, some of them 15000 points long, some a header
  // alone, so that records straddle the reading blocks; then the same file
  // cut or damaged.
  Bytes whole;
  std::mt19937 rng(7);
  // Runs until there are at least 3 MiB of records. The largest takes 48 + 180000 + 36 = 180084
  // bytes and the smallest 48, so the record boundaries fall at irregular places.
  for (int r = 0; whole.size() < 3u * 1024 * 1024; ++r) {
    const int points = r % 7 == 0 ? 15000 : 1 + static_cast<int>(rng() % 300);
    const int links = static_cast<int>(rng() % 4);
    // The header still states its points and links, but none are written. A reader that moved on
    // by the counts instead of the kind would land in the middle of a later record.
    if (r % 11 == 0) {
      const Bytes solo = raw_header('A', '=', "1", links, points);
      whole.insert(whole.end(), solo.begin(), solo.end());
      continue;
    }
    Bytes rec = raw_header(r % 5 == 0 ? 'T' : 'C', r % 3 ? '=' : ' ', "1", links, points);
    Bytes pts = line_points(points);
    rec.insert(rec.end(), pts.begin(), pts.end());
    for (int l = 0; l < links; ++l) {
      Bytes lk = raw_link(1, r, "5");
      rec.insert(rec.end(), lk.begin(), lk.end());
    }
    whole.insert(whole.end(), rec.begin(), rec.end());
  }
  Bytes bad = whole;
  const auto all = vexo::read_records(whole);
  // The kind is a record's first byte, so writing at its offset spoils that byte alone. Loading
  // must keep the records before it and stop there, with no search for a good record further on.
  bad[all[all.size() / 2].offset] = 'Q';  // a record of bad kind in the middle
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"whole", whole},
      {"cut", Bytes(whole.begin(), whole.end() - 1000)},
      {"cut in a header", Bytes(whole.begin(), whole.begin() + 1024 * 1024 + 30)},
      {"damaged", bad},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    testsupport::write_file(dir.file("f.bin"), std::string(c.data.begin(), c.data.end()));
    vexo::LoadEnd expected_end;
    // The expected records and end come from the same bytes held in memory, so the cases need no
    // counts or offsets of their own.
    std::vector<vexo::Record> expected = vexo::read_records(c.data, &expected_end);

    int fd = ::open(dir.file("f.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<vexo::Record> got;
    // The window begins at the current record and offset is its place in the file. The ReadInfo
    // handed back tells the scan how far to move on and whether to stop, so it is returned for
    // refused records too.
    vexo::LoadEnd end = vexo::scan_file(fd, [&](std::span<const unsigned char> window, std::size_t offset) {
      vexo::Record r;
      vexo::ReadInfo info = vexo::read_record(window, 0, r);
      // read_record sets the offset it was given, which is 0 within the window, so the place in
      // the file has to be put in afterwards.
      r.offset = offset;
      if (info.result == vexo::kRead) got.push_back(std::move(r));
      return info;
    });
    // The same records read straight from the descriptor, counted first.
    EXPECT_EQ(vexo::count_records(fd), expected.size()) << c.name;
    // The descriptor has already been scanned and counted without being rewound, so none of these
    // calls may rely on the position the one before left behind.
    vexo::LoadEnd direct_end;
    std::vector<vexo::Record> direct = vexo::read_records(fd, &direct_end);
    ::close(fd);
    for (const std::vector<vexo::Record>* loaded : {&got, &direct}) {
      ASSERT_EQ(loaded->size(), expected.size()) << c.name;
      for (std::size_t i = 0; i < loaded->size(); ++i) {
        ASSERT_EQ((*loaded)[i].offset, expected[i].offset) << c.name;
        ASSERT_EQ((*loaded)[i].header, expected[i].header) << c.name;
        ASSERT_EQ((*loaded)[i].points, expected[i].points) << c.name;
        ASSERT_EQ((*loaded)[i].links, expected[i].links) << c.name;
      }
    }
    for (const vexo::LoadEnd& e : {end, direct_end}) {
      EXPECT_EQ(e.offset, expected_end.offset) << c.name;
      EXPECT_EQ(e.result, expected_end.result) << c.name;
      EXPECT_EQ(e.cut, expected_end.cut) << c.name;
      EXPECT_EQ(e.cut_offset, expected_end.cut_offset) << c.name;
      EXPECT_EQ(e.size, c.data.size()) << c.name;
      EXPECT_EQ(e.damaged(), std::string(c.name) != "whole") << c.name;
    }
  }

  // A descriptor that cannot be read ends the scan as a read error.
  int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  // Opening a directory for reading succeeds but reading from it fails, which gives a valid
  // descriptor with no data. The end must report that error and not look like the end of an empty
  // file, which is not damaged.
  vexo::LoadEnd end = vexo::scan_file(fd, [](std::span<const unsigned char> w, std::size_t) {
    vexo::Record r;
    return vexo::read_record(w, 0, r);
  });
  ::close(fd);
  EXPECT_TRUE(end.read_error);
  EXPECT_TRUE(end.damaged());
}

// A scan that takes with each record whole and without links the records
// after it that repeat its status bytes reads what read_records reads, and
// ends where it ends: runs of spot heights (more of them than a block holds),
// a run cut in a point or a header, a bad status byte inside a run, runs
// broken by a deleted record or another code, header-only records alike.
TEST(VexoCodec, RecordsThatRepeatTheirStatusBytesReadAsTheFirst) {
  // A record of 48 + 12 = 60 bytes. The coordinates change with i while the header stays the same,
  // so a run may not depend on equal points.
  auto spot = [](char status, std::string_view code, int32_t i) {
    return cat({raw_header('C', status, code, 0, 1), raw_point(i, 2 * i, 3 * i)});
  };
  auto spots = [&](int n, std::string_view code) {
    Bytes out;
    for (int i = 0; i < n; ++i) {
      const Bytes r = spot('=', code, i);
      out.insert(out.end(), r.begin(), r.end());
    }
    return out;
  };
  // 20000 records of 60 bytes, 1200000 bytes in all. A run can only be counted within one window,
  // so this one has to be taken up again in later calls.
  const Bytes many = spots(20000, "100");
  Bytes bad_status = spots(50, "100");
  // Byte 1 of a record is its status, so this spoils the record at index 30. The 30 before it must
  // be read and the scan must end at offset 1800, even though the damage lies inside what would be
  // a single run.
  bad_status[30 * 60 + 1] = '#';
  const Bytes line = cat({raw_header('C', '=', "100", 0, 3), line_points(3)});
  const Bytes header_only = raw_header('A', '=', "1", 0, 9);
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"a long run", many},
      {"cut in a point", Bytes(many.begin(), many.end() - 5)},
      {"cut in a header", Bytes(many.begin(), many.end() - 20)},
      {"bad status inside", bad_status},
      {"broken runs", cat({spots(5, "100"), spot(' ', "100", 9), spots(4, "100"), spot('=', "7", 1), line, line,
                           spots(3, "100"), header_only, header_only, header_only})},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    vexo::LoadEnd expected_end;
    const std::vector<vexo::Record> expected = vexo::read_records(c.data, &expected_end);
    testsupport::write_file(dir.file("f.bin"), std::string(c.data.begin(), c.data.end()));
    const int fd = ::open(dir.file("f.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<vexo::Record> got;
    std::size_t runs = 0;
    const vexo::LoadEnd end = vexo::scan_file(fd, [&](std::span<const unsigned char> window, std::size_t offset) {
      vexo::Record r;
      vexo::ReadInfo info = vexo::read_record(window, 0, r);
      r.offset = offset;
      if (info.result != vexo::kRead) return info;
      got.push_back(r);
      // The shortcut holds for a whole record without links. A cut one has nothing complete after
      // it, and info.size would not be the length of a full record to step by.
      if (info.cut != vexo::CutIn::kNone || !r.links.empty()) return info;
      const std::size_t more = vexo::repeated_records(window, info.size, SIZE_MAX);
      // Counts the runs found. Without it the test would still pass if repeated_records returned 0
      // each time and every record were read singly.
      runs += more > 0;
      // Records of a run have equal sizes, so the k-th after the first starts at k * info.size in
      // the window. Reading each one in full checks that the run took in no refused or cut record.
      for (std::size_t k = 1; k <= more; ++k) {
        vexo::Record again;
        const vexo::ReadInfo next = vexo::read_record(window, k * info.size, again);
        EXPECT_EQ(next.result, vexo::kRead) << c.name;
        EXPECT_EQ(next.size, info.size) << c.name;
        EXPECT_EQ(next.cut, vexo::CutIn::kNone) << c.name;
        again.offset = offset + k * info.size;
        got.push_back(again);
      }
      // Makes the scan step over the whole run at once: with 5 repeats of 60 bytes the size
      // becomes 360. It has to come after the loop, which needs the size of a single record.
      info.size *= 1 + more;
      return info;
    });
    ::close(fd);
    EXPECT_GT(runs, 0u) << c.name;
    ASSERT_EQ(got.size(), expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].offset, expected[i].offset) << c.name;
      ASSERT_EQ(got[i].header, expected[i].header) << c.name;
      ASSERT_EQ(got[i].points, expected[i].points) << c.name;
    }
    EXPECT_EQ(end.offset, expected_end.offset) << c.name;
    EXPECT_EQ(end.result, expected_end.result) << c.name;
    EXPECT_EQ(end.cut, expected_end.cut) << c.name;
    EXPECT_EQ(end.cut_offset, expected_end.cut_offset) << c.name;
    EXPECT_EQ(end.damaged(), expected_end.damaged()) << c.name;
  }
  // A limit ends a run early; a record that differs ends it.
  const Bytes run = spots(6, "100");
  // The first record is not counted: six alike give 5 repeats. The limit applies to the same
  // count, so 2 allows two more records after the first and 0 allows none.
  EXPECT_EQ(vexo::repeated_records(run, 60, SIZE_MAX), 5u);
  EXPECT_EQ(vexo::repeated_records(run, 60, 2), 2u);
  EXPECT_EQ(vexo::repeated_records(run, 60, 0), 0u);
  // The last record differs in its code alone and has the same length and coordinates as the
  // first, so the run ends after one repeat.
  EXPECT_EQ(vexo::repeated_records(cat({spots(2, "100"), spot('=', "101", 0)}), 60, SIZE_MAX), 1u);
}

// ---- texts and extents --------------------------------------------------------

TEST(VexoCodec, TextsLiveInThePointBlock) {
  // Slot 0 keeps the position and the text starts in slot 1, 12 bytes to a point, with room for at
  // least one zero byte after it. Eleven characters and the zero fill one point; twelve need a
  // second one, 3 slots in all.
  struct Case {
    std::string text;
    std::size_t points;
  } cases[] = {{"", 2}, {"abc", 2}, {std::string(11, 'x'), 2}, {std::string(12, 'x'), 3},
               {std::string(vexo::kMaxTextLength, 'x'), 15000}};
  for (const Case& c : cases) {
    std::vector<vexo::Point> pts = {{5, 6, 7}};
    ASSERT_TRUE(vexo::put_text(pts, c.text));
    EXPECT_EQ(pts.size(), c.points) << c.text.size();
    EXPECT_EQ(pts[0], (vexo::Point{5, 6, 7}));
    EXPECT_EQ(vexo::text_of(pts), c.text);
    std::string block = vexo::text_block(pts);
    EXPECT_EQ(block.size(), (c.points - 1) * 12);
    EXPECT_EQ(block.find_first_not_of('\0', c.text.size()), std::string::npos);  // zero after it
  }
  std::vector<vexo::Point> pts;
  EXPECT_FALSE(vexo::put_text(pts, std::string(vexo::kMaxTextLength + 1, 'x')));
  // A text that is too long is refused before anything is changed, so not even the slot for the
  // position is added.
  EXPECT_TRUE(pts.empty());

  // "abcd" as it lies in the bytes of slot 1.
  std::vector<vexo::Point> raw = {{0, 0, 0}, {0x64636261, 0, 0}};
  // The low byte of 0x64636261 comes first, giving 61 62 63 64. The next coordinate is zero and
  // ends the text.
  EXPECT_EQ(vexo::text_of(raw), "abcd");
  // No zero byte in the block: the text ends with the block.
  raw[1] = {0x41414141, 0x42424242, 0x43434343};
  EXPECT_EQ(vexo::text_of(raw), "AAAABBBBCCCC");
  // One slot only: no text.
  EXPECT_EQ(vexo::text_of(std::vector<vexo::Point>{{1, 2, 3}}), "");
  EXPECT_EQ(vexo::text_of(std::vector<vexo::Point>{}), "");

  // Bytes after the terminator are kept by put_text_block.
  ASSERT_TRUE(vexo::put_text_block(raw, std::string("ab\0zz", 5), 1));
  // The length 5 is given because the literal has a zero inside it, which would otherwise end the
  // string at "ab". The rest of the 12 bytes is zero-filled, replacing the letters that were in
  // the slot before.
  EXPECT_EQ(vexo::text_block(raw), std::string("ab\0zz\0\0\0\0\0\0\0", 12));
  // One slot holds 12 bytes, so 13 are refused and not cut.
  EXPECT_FALSE(vexo::put_text_block(raw, std::string(13, 'x'), 1));
}

TEST(VexoCodec, TextExtentsFollowTheTextBox) {
  // The plain box is length times size wide and size high, starting at the given point: 2 letters
  // of size 100 give 200 by 100. The angle is in hundredths of a degree, 9000 being a quarter
  // turn. With at_sign the box is a square centred on the point, so 1000 gives 950 to 1050.
  struct Case {
    const char* name;
    vexo::Point at;
    int32_t size, angle;
    std::size_t length;
    bool at_sign;
    vexo::Extents ext;
  } cases[] = {
      {"two letters", {0, 0, 5}, 100, 0, 2, false, {0, 0, 5, 200, 100, 5}},
      {"quarter turn", {0, 0, 5}, 100, 9000, 2, false, {-100, 0, 5, 0, 199, 5}},
      {"@ square", {1000, 1000, 0}, 100, 0, 1, true, {950, 950, 0, 1050, 1050, 0}},
      {"half turn", {0, 0, 0}, 10, 18000, 3, false, {-29, -10, 0, 0, 0, 0}},
      {"negative start", {-1000, -1000, -3}, 10, 0, 1, false, {-1000, -1000, -3, -990, -990, -3}},
  };
  // The turned boxes expect 199 and -29, one short of 200 and -30. Extents are compared exactly,
  // so a change in how the turned corners become integers fails here.
  for (const Case& c : cases) {
    EXPECT_EQ(vexo::text_extents(c.at, c.size, c.angle, c.length, c.at_sign), c.ext) << c.name;
  }
}

TEST(VexoCodec, PointExtents) {
  std::vector<vexo::Point> pts = {{5, -1, 3}, {-2, 8, 3}, {0, 0, -9}};
  // The three minimums come first and then the three maximums, each axis taken by itself: x runs
  // from -2 to 5 although the two values belong to different points.
  EXPECT_EQ(vexo::point_extents(pts), (vexo::Extents{-2, -1, -9, 5, 8, 3}));
  EXPECT_EQ(vexo::point_extents({}), vexo::Extents{});
}

// ---- error markers -------------------------------------------------------------

TEST(VexoCodec, ErrorMarkersOfTheThreeKinds) {
  using P = vexo::Point;
  // Each marker goes from the centre round the four corners and back to the centre. The kinds
  // start one corner further on each time, so the side of the square left undrawn is the left one
  // for kind 0, the top for kind 1 and the right for kind 2.
  struct Case {
    int kind;
    const char* code;
    std::vector<P> points;
  } cases[] = {
      {0, "ERROR1", {{100, 100, 7}, {90, 110, 7}, {110, 110, 7}, {110, 90, 7}, {90, 90, 7}, {100, 100, 7}}},
      {1, "ERROR2", {{100, 100, 7}, {110, 110, 7}, {110, 90, 7}, {90, 90, 7}, {90, 110, 7}, {100, 100, 7}}},
      {2, "ERROR3", {{100, 100, 7}, {110, 90, 7}, {90, 90, 7}, {90, 110, 7}, {110, 110, 7}, {100, 100, 7}}},
  };
  for (const Case& c : cases) {
    vexo::Record r;
    ASSERT_TRUE(vexo::make_error_marker({100, 100, 7}, 10, c.kind, r));
    EXPECT_EQ(r.points, c.points) << c.kind;
    // The extents are those of the corners, 100 less and plus 10, with z kept at 7 in both halves.
    // The marker has no links, and its words are zero.
    Bytes expected = raw_header('C', '=', c.code, 0, 6, {90, 90, 7, 110, 110, 7}, {0, 0, 0});
    for (const P& p : c.points) {
      Bytes b = raw_point(p.x, p.y, p.z);
      expected.insert(expected.end(), b.begin(), b.end());
    }
    Bytes got;
    vexo::encode_record(r, got);
    EXPECT_EQ(got, expected) << c.kind;
  }
  vexo::Record r;
  // The kinds accepted are 0 to 2; the values just outside are refused by the return value.
  EXPECT_FALSE(vexo::make_error_marker({0, 0, 0}, 1, 3, r));
  EXPECT_FALSE(vexo::make_error_marker({0, 0, 0}, 1, -1, r));
}

}  // namespace
