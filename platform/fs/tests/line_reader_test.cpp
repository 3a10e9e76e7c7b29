/*
 * Checks that the line reader splits a file at LF or CRLF, returns a last line that has no end,
 * and finds files whatever the case of their names. One test compares whole files with their
 * expected lines; the other follows a single reader through failed, repeated and replaced opens.
 */
#include "vfs/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testsupport::TempDir;
using testsupport::write_file;

std::vector<std::string> read_lines(const std::string& path) {
  vfs::LineReader reader(path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

struct LinesCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Only the one CR directly before an LF belongs to the line end, so "a\r\r\n" gives "a\r". A final
// LF starts no further line.
TEST(LineReader, LineEndsAndLastLine) {
  // Long enough that a reader with a small fixed line buffer would cut it.
  const std::string long_line(200000, 'z');
  const LinesCase cases[] = {
      {"lf", "uno\ndos\n", {"uno", "dos"}},
      {"crlf", "uno\r\ndos\r\n", {"uno", "dos"}},
      {"mixed", "uno\r\ndos\ntres\r\n", {"uno", "dos", "tres"}},
      {"last line without end", "uno\r\ndos", {"uno", "dos"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"empty file", "", {}},
      {"lone cr is data", "a\rb\n\r", {"a\rb", "\r"}},
      {"cr cr lf drops one", "a\r\r\n", {"a\r"}},
      {"nul byte", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"long line", long_line + "\r\nfin", {long_line, "fin"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir.file("t.txt"), c.bytes);
    EXPECT_EQ(read_lines(dir.file("t.txt")), c.lines);
  }
}

TEST(LineReader, OpensThroughTheResolverAndReopens) {
  TempDir dir;
  write_file(dir.file("Codigos.TXT"), "a\nb\n");
  write_file(dir.file("otra.txt"), "c");
  vfs::LineReader reader;
  std::string line = "stale";
  // Before any open, next() fails and also clears the stale text.
  EXPECT_FALSE(reader.next(line));
  EXPECT_TRUE(line.empty());
  EXPECT_FALSE(reader.open(dir.file("missing.txt")));
  EXPECT_FALSE(reader.is_open());

  ASSERT_TRUE(reader.open(dir.file("codigos.txt")));
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "a");
  ASSERT_TRUE(reader.open(dir.file("OTRA.txt")));  // closes the first file
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "c");
  EXPECT_FALSE(reader.next(line));
  // Asked again after the end, the reader must keep returning false.
  EXPECT_FALSE(reader.next(line));
  reader.close();
  EXPECT_FALSE(reader.is_open());
}

}  // namespace
