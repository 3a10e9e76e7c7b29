/*
 * Checks the conversions between Windows-1252, ISO-8859-1 and UTF-8, and the form a text takes
 * inside an ISO-8859-1 XML document. Expected values are either bytes written out in tables or the
 * output of iconv and xmllint, so those two programs must be installed. The helpers save the input
 * in a temporary folder, run the program on it and return its output for comparison with the
 * converter's result. Literals are split where a letter after a hex escape is itself a hex digit,
 * since the escape would otherwise absorb it.
 */
#include "vfs/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

using testsupport::run_command;
using testsupport::TempDir;
using testsupport::write_file;

// Bytes the code page leaves unassigned (they map to the C1 controls).
bool cp1252_unassigned(int b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// The byte at index b has value b, so the string begins with NUL and substr(1) is enough to drop
// it.
std::string all_bytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

std::string iconv(const std::string& from, const std::string& bytes) {
  TempDir dir;
  write_file(dir.file("in"), bytes);
  auto r = run_command({"iconv", "-f", from, "-t", "UTF-8", dir.file("in")});
  // A failed run is recorded but does not stop the helper, so the caller still compares whatever
  // output came back.
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// The text of the only element of an ISO-8859-1 XML document, as xmllint
// reads it (in UTF-8).
std::string xml_text(const std::string& latin1_body) {
  TempDir dir;
  // The body goes in unescaped, so callers must pass text already fit for XML.
  write_file(dir.file("t.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<t>" + latin1_body + "</t>\n");
  auto r = run_command({"xmllint", "--xpath", "string(/t)", dir.file("t.xml")});
  EXPECT_EQ(r.status, 0) << r.output;
  if (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();  // xmllint ends the value with one
  return r.output;
}

TEST(Cp1252, MatchesIconvForEveryAssignedByte) {
  std::string assigned;
  for (int b = 1; b < 256; ++b) {
    // The unassigned bytes are left out of the iconv comparison and checked below against fixed
    // values: 0x81 becomes U+0081, which is C2 81 in UTF-8.
    if (!cp1252_unassigned(b)) assigned += static_cast<char>(b);
  }
  EXPECT_EQ(vfs::cp1252_to_utf8(assigned), iconv("CP1252", assigned));
  EXPECT_EQ(vfs::cp1252_to_utf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
}

// This holds only if no two bytes share a code point and the unassigned ones map back too; NUL
// must also survive as data.
TEST(Cp1252, RoundTripsEveryByte) {
  const std::string bytes = all_bytes();
  const std::string utf8 = vfs::cp1252_to_utf8(bytes);
  EXPECT_TRUE(vfs::is_valid_utf8(utf8));
  EXPECT_EQ(vfs::utf8_to_cp1252(utf8), bytes);
}

// A character the code page lacks gives one '?' however many bytes it had: the four bytes F0 9F 98
// 80 become a single '?'. Bytes that form no valid sequence pass through unchanged.
TEST(Cp1252, FromUtf8) {
  const struct {
    const char* name;
    std::string utf8;
    std::string cp1252;
  } cases[] = {
      {"ascii", "Hoja 0001", "Hoja 0001"},
      {"latin letters", "Ca\xC3\xB1" "ada \xC3\x81vila", "Ca\xF1" "ada \xC1vila"},
      {"euro and quotes", "\xE2\x82\xAC \xE2\x80\x9C" "a\xE2\x80\x9D", "\x80 \x93" "a\x94"},
      {"no byte in the code page", "a\xE2\x9C\x93" "b\xF0\x9F\x98\x80" "c", "a?b?c"},
      {"invalid byte kept as cp1252", "a\xF1" "b\x80", "a\xF1" "b\x80"},
      {"cut sequence", "a\xC3", "a\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vfs::utf8_to_cp1252(c.utf8), c.cp1252);
  }
}

TEST(Utf8, Validity) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC3\xB1", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xED\x9F\xBF", true},       // U+D7FF
      {"\xEE\x80\x80", true},       // U+E000
      {"\xF1", false},              // cp1252 "ñ"
      {"\x80", false},              // lone continuation
      {"\xC3", false},              // cut
      {"\xE2\x82", false},          // cut
      {"\xC0\xAF", false},          // overlong '/'
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x9F\xBF", false},      // overlong
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xED\xBF\xBF", false},      // surrogate U+DFFF
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\xC3\x28", false},          // bad continuation
      {"ok\xE2\x82\xAC\xC3", false},
  };
  for (const auto& c : cases) {
    // These rows have no name, so the trace prints the text itself, with unprintable bytes
    // escaped.
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(vfs::is_valid_utf8(c.text), c.valid);
  }
}

// In the last check C3 B1 alone would be a valid "ñ", but the trailing F1 makes each byte convert
// separately: C3 to C3 83, B1 to C2 B1, F1 to C3 B1.
TEST(Utf8, TextFromAFileIsTakenAsUtf8OrElseCp1252) {
  EXPECT_EQ(vfs::text_to_utf8("Ca\xC3\xB1" "ada \xE2\x82\xAC"), "Ca\xC3\xB1" "ada \xE2\x82\xAC");
  EXPECT_EQ(vfs::text_to_utf8("Ca\xF1" "ada \x80"), "Ca\xC3\xB1" "ada \xE2\x82\xAC");
  // One invalid byte makes the whole text cp1252.
  EXPECT_EQ(vfs::text_to_utf8("\xC3\xB1\xF1"), "\xC3\x83\xC2\xB1\xC3\xB1");
}

TEST(Latin1, ToUtf8MatchesIconv) {
  // Unlike cp1252, ISO-8859-1 assigns 0x80 to 0x9F to controls, so no byte above NUL needs
  // excluding.
  const std::string bytes = all_bytes().substr(1);
  EXPECT_EQ(vfs::latin1_to_utf8(bytes), iconv("ISO-8859-1", bytes));
}

// Code points up to U+00FF become one byte and higher ones a decimal reference: E2 82 AC is
// U+20AC, hence &#8364;.
TEST(Latin1Xml, Utf8OutsideLatin1BecomesReferences) {
  const struct {
    const char* name;
    std::string utf8;
    std::string latin1;
  } cases[] = {
      {"ascii", "Rio Tajo", "Rio Tajo"},
      {"latin1", "Ca\xC3\xB1" "ada \xC2\xB0", "Ca\xF1" "ada \xB0"},
      {"euro", "5 \xE2\x82\xAC", "5 &#8364;"},
      {"outside the bmp", "\xF0\x9F\x98\x80!", "&#128512;!"},
      {"invalid byte read as cp1252", "\x80\xF1", "&#8364;\xF1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string latin1 = vfs::utf8_to_latin1_xml(c.utf8);
    EXPECT_EQ(latin1, c.latin1);
  }
  // xmllint reads the ISO-8859-1 document back to the same text.
  const std::string text = "Ca\xC3\xB1" "ada \xE2\x82\xAC \xE2\x80\x9C\xC5\x93\xE2\x80\x9D \xF0\x9F\x98\x80 \xC3\xBF";
  EXPECT_EQ(xml_text(vfs::utf8_to_latin1_xml(text)), text);
}

TEST(Latin1Xml, Cp1252ReadsBackThroughXmllint) {
  // 0x99 is U+2122, hence &#8482;, while 0x81 stays a raw byte because U+0081 fits in ISO-8859-1.
  EXPECT_EQ(vfs::cp1252_to_latin1_xml("\x80 \x99 \xF1 \x81"), "&#8364; &#8482; \xF1 \x81");
  // Every byte a text can hold in a document, upper half included.
  std::string bytes = "abc ";
  for (int b = 0x80; b < 256; ++b) bytes += static_cast<char>(b);
  EXPECT_EQ(xml_text(vfs::cp1252_to_latin1_xml(bytes)), vfs::cp1252_to_utf8(bytes));
}

}  // namespace
