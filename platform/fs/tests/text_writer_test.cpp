#include "vfs/text_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

TEST(CrlfWriter, WritesLfAsCrLfExactlyOnce) {
  const struct {
    const char* name;
    std::vector<std::string> writes;
    std::string bytes;
  } cases[] = {
      {"lf", {"uno\ndos\n"}, "uno\r\ndos\r\n"},
      {"crlf kept", {"uno\r\ndos\r\n"}, "uno\r\ndos\r\n"},
      {"no line end", {"uno"}, "uno"},
      {"empty lines", {"\n\n"}, "\r\n\r\n"},
      {"cr split from lf", {"uno\r", "\ndos\n"}, "uno\r\ndos\r\n"},
      {"lone cr then text", {"a\r", "b\n"}, "a\rb\r\n"},
      {"empty write between", {"a\r", "", "\n"}, "a\r\n"},
      {"lf at start", {"a", "\nb"}, "a\r\nb"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vfs::CrlfWriter w;
    ASSERT_TRUE(w.open(dir.file("t.txt")));
    for (const auto& text : c.writes) w.write(text);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(read_file(dir.file("t.txt")), c.bytes);
  }
}

TEST(CrlfWriter, WriteLinePrintfAndAppend) {
  TempDir dir;
  write_file(dir.file("Informe.TXT"), "previo\r\n");
  vfs::CrlfWriter w;
  ASSERT_TRUE(w.open(dir.file("informe.txt"), vfs::CrlfWriter::Mode::Append));
  w.write_line("linea");
  w.printf("%s %1.3f %d\n", "x", 2.5, -7);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(read_file(dir.file("Informe.TXT")), "previo\r\nlinea\r\nx 2.500 -7\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("informe.txt")));

  ASSERT_TRUE(w.open(dir.file("INFORME.txt")));  // truncates
  w.write_line("");
  EXPECT_TRUE(w.close());
  EXPECT_EQ(read_file(dir.file("Informe.TXT")), "\r\n");
}

TEST(CrlfWriter, CloseReportsFailures) {
  {
    vfs::CrlfWriter w;  // the data only fails when it is flushed
    ASSERT_TRUE(w.open("/dev/full"));
    w.write_line("no room");
    EXPECT_FALSE(w.close());
  }
  {
    vfs::CrlfWriter w;
    w.write("never opened");
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.open("/nonexistent-folder/x.txt"));
    EXPECT_FALSE(w.close());
  }
  {
    TempDir dir;
    vfs::CrlfWriter w;
    w.write("before open");
    ASSERT_TRUE(w.open(dir.file("ok.txt")));  // a new open starts clean
    w.write("x");
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.close());
  }
}

}  // namespace
