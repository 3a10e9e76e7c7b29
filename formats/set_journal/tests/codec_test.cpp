// Set journal codec: names of any bytes read back as written, and every
// rule that makes a text no journal of a set.
#include "set_journal/codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using set_journal::Entry;

std::string temp_of(const std::string& target) { return "." + target + ".a1b2c3d4e5f6"; }

TEST(SetJournalCodec, OddNamesReadBackAsWritten) {
  const std::vector<std::string> targets = {"hoja 01.bin", "linea\nnueva", std::string("\xff\xfe\x80 c\xe1mara", 10),
                                            " ", "end", "file set 2", "...", ".set"};
  std::vector<Entry> entries;
  bool old = false;
  for (const std::string& t : targets) entries.push_back({t, temp_of(t), old = !old});
  const std::string name = set_journal::journal_name(targets.front());
  EXPECT_EQ(name, ".hoja 01.bin.set");
  EXPECT_TRUE(set_journal::is_journal_name(name));
  const std::string text = set_journal::encode(entries);
  EXPECT_EQ(text.substr(0, 11), "file set 2\n");
  EXPECT_EQ(text.substr(text.size() - 4), "end\n");
  std::vector<Entry> back;
  ASSERT_TRUE(set_journal::decode(text, name, back));
  EXPECT_EQ(back, entries);
}

TEST(SetJournalCodec, RefusesAnythingButAWholeJournalOfItsSet) {
  const std::string good = set_journal::encode({{"a.bin", temp_of("a.bin"), true}, {"b.dbf", temp_of("b.dbf"), false}});
  const std::string name = ".a.bin.set";
  ASSERT_TRUE([&] {
    std::vector<Entry> e;
    return set_journal::decode(good, name, e);
  }());
  // One line of the form: target, temporary and old flag.
  const auto line = [](const std::string& target_hex, const std::string& temp, const char* old) {
    std::string hex_temp;
    for (unsigned char c : temp) {
      hex_temp += "0123456789abcdef"[c >> 4];
      hex_temp += "0123456789abcdef"[c & 15];
    }
    return target_hex + ' ' + hex_temp + ' ' + old + '\n';
  };
  const std::string head = "file set 2\n", a = line("612e62696e", temp_of("a.bin"), "1");  // a.bin
  struct Caso {
    const char* que;
    std::string text, name;
  } casos[] = {
      {"wrong journal name", good, ".b.dbf.set"},
      {"name not of the first target", good, ".a.bin"},
      {"cut before end", good.substr(0, good.size() - 4), name},
      {"cut in end", good.substr(0, good.size() - 1), name},
      {"other magic", "file set 1\n" + good.substr(11), name},
      {"no entries", head + "end\n", name},
      {"empty", "", name},
      {"uppercase hex", head + line("612E62696E", temp_of("a.bin"), "1") + "end\n", name},
      {"odd hex digits", head + line("612e62696", temp_of("a.bin"), "1") + "end\n", name},
      {"old flag 2", head + line("612e62696e", temp_of("a.bin"), "2") + "end\n", name},
      {"two spaces", head + "612e62696e  " + a.substr(11) + "end\n", name},
      {"target twice", head + a + a + "end\n", name},
      {"target with folder", head + line("782f612e62696e", temp_of("x/a.bin"), "0") + "end\n", ".x/a.bin.set"},
      {"target ..", head + line("2e2e", temp_of(".."), "0") + "end\n", "....set"},
      {"target .", head + line("2e", temp_of("."), "0") + "end\n", "...set"},
      {"target empty", head + line("", temp_of(""), "0") + "end\n", ".set"},
      {"target with NUL", head + line("6100", temp_of(std::string("a\0", 2)), "0") + "end\n",
       std::string(".a\0.set", 7)},
      {"temporary of another target", head + line("612e62696e", temp_of("b.bin"), "1") + "end\n", name},
      {"temporary too short", head + line("612e62696e", ".a.bin.a1b2c3d4e5f", "1") + "end\n", name},
      {"temporary uppercase letters", head + line("612e62696e", ".a.bin.A1B2C3D4E5F6", "1") + "end\n", name},
      {"temporary without dot", head + line("612e62696e", "_a.bin.a1b2c3d4e5f6", "1") + "end\n", name},
  };
  for (const Caso& c : casos) {
    std::vector<Entry> e;
    EXPECT_FALSE(set_journal::decode(c.text, c.name, e)) << c.que;
  }
}

TEST(SetJournalCodec, NameForms) {
  EXPECT_TRUE(set_journal::is_temp_name(".a.bin.0123456789az", "a.bin"));
  EXPECT_FALSE(set_journal::is_temp_name(".a.bin.0123456789a-", "a.bin"));
  EXPECT_FALSE(set_journal::is_temp_name(".a.bin.0123456789azz", "a.bin"));
  EXPECT_TRUE(set_journal::is_journal_name(".a.set"));
  EXPECT_FALSE(set_journal::is_journal_name("..set"));
  EXPECT_FALSE(set_journal::is_journal_name("a.set"));
  EXPECT_FALSE(set_journal::is_journal_name(".a.se"));
}

}  // namespace
