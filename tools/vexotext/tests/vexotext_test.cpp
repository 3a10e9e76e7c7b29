/*
 * Exercises the conversion between binary record files and their text form in both directions. The
 * helpers encode records to bytes, and expect_round_trip sends bytes through dump and build and
 * demands the same bytes back, first for hand-made odd files and then for seeded random ones.
 * Other tests pin down what build derives when the text omits it, the line numbers and messages of
 * its errors, and how dump reports the point where loading stopped. The last test runs the
 * command-line program on files in a temporary directory, each step using the file the previous
 * one wrote.
 */
#include "vexotext/vexotext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "vexo/codec.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes record_bytes(const vexo::Record& r) {
  Bytes out;
  vexo::encode_record(r, out);
  return out;
}

// Builds a record whose counts and extents agree with its contents; tests that want an
// inconsistent header alter it afterwards.
vexo::Record line(std::string_view code, std::vector<vexo::Point> points,
                  std::vector<vexo::Link> links = {}) {
  vexo::Record r;
  vexo::set_code(r.header, code);
  r.points = std::move(points);
  r.links = std::move(links);
  // The counts and extents are taken from r.points and r.links because the parameters have already
  // been moved from.
  r.header.point_count = static_cast<uint16_t>(r.points.size());
  r.header.link_count = static_cast<uint8_t>(r.links.size());
  r.header.extents = vexo::point_extents(r.points);
  return r;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// dump -> build gives the bytes back, and the dump of those is the same text.
void expect_round_trip(const Bytes& data, const char* name) {
  const std::string text = vexotext::dump(data);
  Bytes rebuilt;
  // rebuilt is declared outside the macro so that it outlives the macro's own scope. A throw ends
  // only this helper, so the caller goes on unless it checks for failure itself.
  ASSERT_NO_THROW(rebuilt = vexotext::build(text)) << name << "\n" << text;
  EXPECT_EQ(rebuilt, data) << name << "\n" << text;
  EXPECT_EQ(vexotext::dump(rebuilt), text) << name;
}

TEST(Vexotext, RoundTripIsExactForOddFiles) {
  vexo::Link secondary;
  secondary.table = 1;
  vexo::set_code(secondary, "123456");
  vexo::Link attribute;
  // Negative values check that the table and mslink numbers keep their sign through the text.
  attribute.table = -7;
  attribute.mslink = -99;
  attribute.code[3] = 'x';  // a byte after the empty text
  const Bytes plain = record_bytes(line("100", {{1, 2, 3}, {-4, -5, -6}}, {secondary, attribute}));

  vexo::Record deleted = line("2", {{0, 0, 0}});
  deleted.header.status = ' ';
  // -1 and the largest 32-bit value check that header words survive at full width.
  deleted.header.words[0] = -1;
  deleted.header.words[2] = 0x7fffffff;

  vexo::Record seven = line("1234567", {{0, 0, 0}});  // the seventh code byte is stored
  // Copies exactly seven characters, filling the code field with no terminating zero, so a reader
  // must stop at the field's length.
  std::memcpy(seven.header.code, "1234567", 7);

  vexo::Record a;
  a.header.kind = 'A';
  a.header.status = '\x01';
  // An 'A' record is its header alone, yet these counts are not zero. They must be kept as stored
  // without taking the record that follows for points or links.
  a.header.point_count = 3;
  a.header.link_count = 2;

  vexo::Record text;
  text.header.kind = 'T';
  text.points = {{10, 20, 30}};
  // The explicit length 10 is needed: built from the literal alone, the string would end at the
  // embedded zero and lose "junk". The quote, the backslash and the byte 0xED also test the
  // escaping.
  vexo::put_text_block(text.points, std::string("\"R\xEDo\\\0junk", 10), 2);
  text.header.point_count = 3;
  text.header.words[0] = 100;
  text.header.words[2] = 9000;

  vexo::Record full = text;  // no terminator at all
  // Twelve characters fill the 12 bytes of one point slot exactly.
  vexo::put_text_block(full.points, std::string(12, 'Z'), 1);
  full.header.point_count = 2;

  vexo::Record one_slot = text;
  // Leaves only the origin point, so this is a text record with no room for any text: 48 header
  // bytes plus 12 make 60.
  one_slot.points.resize(1);
  one_slot.header.point_count = 1;

  const Bytes all = join({plain, record_bytes(deleted), record_bytes(seven), record_bytes(a),
                          record_bytes(text), record_bytes(full), record_bytes(one_slot)});

  Bytes bad_kind = record_bytes(line("1", {{0, 0, 0}}));
  // Byte 0 is the kind.
  bad_kind[0] = 'Q';
  Bytes no_points = record_bytes(line("1", {{0, 0, 0}}));
  // Bytes 10 and 11 hold the point count, low byte first. The count was 1, so clearing the low
  // byte makes it 0.
  no_points[10] = 0;
  Bytes too_many = record_bytes(line("1", {{0, 0, 0}}));
  // The count becomes 0x3a99 while the record still carries a single point.
  too_many[10] = 0x99;
  too_many[11] = 0x3a;  // 15001

  // The cut positions follow from the layout: a 48-byte header, 12 bytes per point, then the
  // links. A cut at 5 falls before the count at byte 10, 30 is inside the header, and 53 is five
  // bytes into the first point. Several cases put a whole record first, so that the damage starts
  // at an offset other than zero.
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"odd records", all},
      {"cut inside a header", join({plain, Bytes(plain.begin(), plain.begin() + 30)})},
      {"cut before the point count", join({plain, Bytes(plain.begin(), plain.begin() + 5)})},
      {"header without points", join({plain, Bytes(plain.begin(), plain.begin() + 48)})},
      {"cut inside the points", Bytes(plain.begin(), plain.begin() + 53)},
      {"cut inside the links", Bytes(plain.begin(), plain.end() - 3)},
      {"cut inside a text", Bytes(all.end() - 60 - 12, all.end() - 60 - 5)},
      {"bad kind, then more records", join({plain, bad_kind, plain})},
      {"no points", join({plain, no_points})},
      {"15001 points", join({too_many, plain})},
  };
  for (const Case& c : cases) expect_round_trip(c.data, c.name);
}

TEST(Vexotext, RoundTripOfRandomFiles) {
  // The fixed seed makes a failing round repeatable with the same standard library; the
  // distribution's algorithm may differ between libraries.
  std::mt19937 rng(2024);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 100; ++round) {
    Bytes data;
    const int records = pick(0, 6);
    for (int r = 0; r < records; ++r) {
      vexo::Record rec;
      const char kinds[] = {'C', 'T', 'A'};
      rec.header.kind = kinds[pick(0, 2)];
      rec.header.status = pick(0, 3) == 0 ? ' ' : '=';
      // At least a quarter of the code bytes are zero, so codes with bytes after their terminator
      // turn up often.
      for (char& c : rec.header.code) c = static_cast<char>(pick(0, 3) == 0 ? 0 : pick(0, 255));
      rec.header.point_count = static_cast<uint16_t>(pick(1, 5));
      rec.header.link_count = static_cast<uint8_t>(pick(0, 3));
      // The extents are unrelated to the points and a minimum may exceed its maximum, so dump has
      // to write them out rather than rely on build computing them. A braced list is evaluated
      // left to right, which keeps the random sequence well defined.
      rec.header.extents = {pick(-9, 9), pick(-9, 9), pick(-9, 9), pick(-9, 9), pick(-9, 9), pick(-9, 9)};
      for (int32_t& w : rec.header.words) w = static_cast<int32_t>(rng());
      for (int i = 0; i < rec.header.point_count; ++i) {
        rec.points.push_back({static_cast<int32_t>(rng()), static_cast<int32_t>(rng()),
                              static_cast<int32_t>(rng())});
      }
      for (int i = 0; i < rec.header.link_count; ++i) {
        vexo::Link l;
        l.table = static_cast<int16_t>(rng());
        l.mslink = static_cast<int32_t>(rng());
        for (char& c : l.code) c = static_cast<char>(pick(0, 1) ? 0 : pick(0, 255));
        rec.links.push_back(l);
      }
      // The same buffer is passed for every record of the round, so the records follow one another
      // as in a real file.
      vexo::encode_record(rec, data);
    }
    // The new size may be anything from 0 to the full size, so a cut can fall inside any field or
    // remove nothing.
    if (pick(0, 1) && !data.empty()) data.resize(static_cast<std::size_t>(pick(0, static_cast<int>(data.size()))));
    // Runs after the cut, so in some rounds the random bytes stand where the missing part of a
    // record would be.
    if (pick(0, 3) == 0) {
      for (int i = pick(1, 60); i > 0; --i) data.push_back(static_cast<unsigned char>(rng()));
    }
    expect_round_trip(data, "random");
    // Stops at the first bad round, since a fatal assertion in the helper does not end this loop.
    if (HasFailure()) break;
  }
}

TEST(Vexotext, BuildFillsInWhatTheTextLeavesOut) {
  const Bytes built = vexotext::build(R"(# a hand-written fixture
record code="100"   # a line
  point 0 0 0
  point 10 -5 2
  link 1 0 "200"
end

record kind=T code="7"
  words 100 0 9000
  point 0 0 0
  text "ab"
end
record kind=A
end
)");
  vexo::Link l;
  l.table = 1;
  vexo::set_code(l, "200");
  vexo::Record t;
  t.header.kind = 'T';
  vexo::set_code(t.header, "7");
  // One origin point plus one 12-byte slot, which is enough for "ab".
  t.header.point_count = 2;
  t.header.words[0] = 100;
  t.header.words[2] = 9000;
  // The source text gives no extents for this record. Literal numbers check the builder's own
  // computation, whereas line() takes its expected extents from the library.
  t.header.extents = {-100, 0, 0, 0, 199, 0};
  t.points = {{0, 0, 0}};
  vexo::put_text(t.points, "ab");
  vexo::Record a;
  a.header.kind = 'A';
  // The text has no point line for this record, and build is still expected to store a count of 1.
  a.header.point_count = 1;
  EXPECT_EQ(built, join({record_bytes(line("100", {{0, 0, 0}, {10, -5, 2}}, {l})), record_bytes(t),
                         record_bytes(a)}));
}

TEST(Vexotext, BuildRefusesTextsThatDescribeNoFile) {
  // An error within one line names that line; one that shows only once the record is complete,
  // such as a wrong count, names the line that opened it. With points=2 the text has one 12-byte
  // slot, so its 13 characters do not fit. A record with one point is 48 + 12 = 60 bytes, so cut
  // 61 is refused.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"record\n point 1 2 3\n", "line 1: record without end"},
      {"end\n", "line 1: end without record"},
      {"record\nrecord\n", "line 2: record inside a record"},
      {"record\n point 1 2\nend\n", "line 2: point takes 3 values"},
      {"record\n point 1 2 x\nend\n", "line 2: not a number: x"},
      {"record\n point 1 2 9999999999\nend\n", "line 2: number out of range"},
      {"record links=2\n point 1 2 3\n link 1 0 \"5\"\nend\n", "line 1: links=2 but 1 link lines"},
      {"record points=2\n point 1 2 3\nend\n", "line 1: points=2 but 1 point lines"},
      {"record kind=A\n point 1 2 3\nend\n", "line 1: an 'A' record is its header alone"},
      {"record kind=X\nend\n", "line 1: kind must be C, T or A"},
      {"record kind=T points=2\n text \"0123456789abc\"\nend\n", "line 1: the text does not fit"},
      {"record\n point 1 2 3\n cut 61\nend\n", "line 1: cut 61 is beyond the record's 60 bytes"},
      {"record code=\"12345678\"\nend\n", "line 1: code longer than its 7 bytes"},
      {"record\n link 1 0 \"1234567\"\nend\n", "line 2: link code longer than 6 bytes"},
      {"record code=\"1\\q\"\nend\n", "line 1: unknown escape"},
      {"record code=\"1\nend\n", "line 1: unclosed quote"},
      {"record\n colour 5\nend\n", "line 2: unknown record item 'colour'"},
      {"raw 0a0\n", "line 1: raw takes hexadecimal bytes"},
      {"raw zz\n", "line 1: raw takes hexadecimal bytes"},
      {"hello\n", "line 1: unknown line 'hello'"},
  };
  for (const Case& c : cases) {
    try {
      vexotext::build(c.text);
      // Not fatal, so the remaining cases still run. An exception of another type is not caught
      // here and fails the test.
      ADD_FAILURE() << "built: " << c.text;
    } catch (const vexotext::BuildError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.text << " gave: " << e.what();
    }
  }
}

TEST(Vexotext, DumpSaysWhereAndWhyLoadingStopped) {
  // 48 + 2 * 12 = 72 bytes, the end offset expected in the first case. Cut at 70, the record is
  // still loaded with zeros for the lost bytes; cut at 12, within the header, it is kept only as
  // raw bytes.
  const Bytes plain = record_bytes(line("1", {{1, 1, 1}, {2, 2, 2}}));
  struct Case {
    const char* name;
    Bytes data;
    const char* last_lines;
  } cases[] = {
      {"clean", plain, "end\n# end of file at offset 72: every record loaded\n"},
      {"cut points", Bytes(plain.begin(), plain.begin() + 70),
       "  # the file ends inside the point block; what is missing reads as zeros\n  cut 70\nend\n"
       "stop offset=70 result=1 reason=\"the file ends inside the point block of the record at "
       "offset 0, loaded with the missing bytes as zeros\"\n"},
      {"cut header", Bytes(plain.begin(), plain.begin() + 12),
       "stop offset=0 result=1 reason=\"the file ends inside the record header (12 of 48 bytes)\"\n"
       "raw 433d31000000000000000200\n"},
      {"header alone", Bytes(plain.begin(), plain.begin() + 48),
       "stop offset=0 result=1 reason=\"the file ends right after the record header\"\n"},
      {"bad status", [&] {
         Bytes b = plain;
         // Byte 1 is the status, right after the kind.
         b[1] = '!';
         return b;
       }(),
       "stop offset=0 result=7 reason=\"status neither '=' nor ' '\"\n"},
  };
  for (const Case& c : cases) {
    const std::string text = vexotext::dump(c.data);
    // The expected lines are searched for anywhere in the dump, so text around them does not
    // matter.
    EXPECT_NE(text.find(c.last_lines), std::string::npos) << c.name << "\n" << text;
  }
}

TEST(Vexotext, ProgramDumpsAndBuilds) {
  testsupport::TempDir dir;
  const std::string text =
      "record kind=T code=\"7\"\n  words 10 0 0\n  point 1 2 3\n  text \"hola\"\nend\n";
  testsupport::write_file(dir.file("in.txt"), text);
  auto built = testsupport::run_command({VEXOTEXT_PROGRAM, "build", dir.file("in.txt"), dir.file("Out.BIN")});
  // Fatal, because the later steps read the file this command writes.
  ASSERT_EQ(built.status, 0) << built.output;
  // The dump finds the file whatever the case of its name.
  auto dumped = testsupport::run_command({VEXOTEXT_PROGRAM, "dump", dir.file("out.bin")});
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  EXPECT_EQ(dumped.output, vexotext::dump_file(dir.file("Out.BIN")));
  // Shows that the slot after the origin is dumped as readable text and not as a point.
  EXPECT_NE(dumped.output.find("text \"hola\""), std::string::npos);

  // The dump, built again, gives the same file.
  testsupport::write_file(dir.file("dump.txt"), dumped.output);
  ASSERT_EQ(testsupport::run_command({VEXOTEXT_PROGRAM, "build", dir.file("dump.txt"), dir.file("again.bin")})
                .status,
            0);
  EXPECT_EQ(testsupport::read_file(dir.file("again.bin")), testsupport::read_file(dir.file("Out.BIN")));

  // Exit status 2 means missing arguments; 1 means the arguments were complete but the work
  // failed.
  struct Failure {
    std::vector<std::string> args;
    int status;
  } failures[] = {
      {{VEXOTEXT_PROGRAM}, 2},
      {{VEXOTEXT_PROGRAM, "dump"}, 2},
      {{VEXOTEXT_PROGRAM, "dump", dir.file("missing.bin")}, 1},
      {{VEXOTEXT_PROGRAM, "build", dir.file("missing.txt"), dir.file("x.bin")}, 1},
  };
  for (const Failure& f : failures) EXPECT_EQ(testsupport::run_command(f.args).status, f.status);
  testsupport::write_file(dir.file("bad.txt"), "record\n");
  auto bad = testsupport::run_command({VEXOTEXT_PROGRAM, "build", dir.file("bad.txt"), dir.file("x.bin")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("line 1: record without end"), std::string::npos) << bad.output;
  // Both failed builds named x.bin as their output, and neither may leave any bytes in it.
  EXPECT_EQ(testsupport::read_file(dir.file("x.bin")), "");
}

}  // namespace
