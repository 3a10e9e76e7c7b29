// Set journal codec: names of any bytes read back as written, and every
// rule that makes a text no journal of a set.
#include "set_journal/codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using set_journal::Entry;
using set_journal::Journal;

// Twelve fixed letters, the count is_temp_name asks for, so that the temporary is valid for
// whatever target is given.
std::string temp_of(const std::string& target) { return "." + target + ".a1b2c3d4e5f6"; }

// Spelled out apart from the codec's own hex, so that a slip there cannot hide by appearing in the
// expected text as well.
std::string hex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 15];
  }
  return out;
}

// A journal as this version writes it: identities, sizes and times of any
// value, some files without a birth time.
Journal journal_of(std::vector<Entry> entries) {
  // The values come from a counter, so each run gives the same ones. The first entry starts from n
  // = 7: size 343, birth -7.999999999. The next n is 7 * 977 + 1 = 6840, which is even, so that
  // entry has no birth time; odd and even go on alternating. For long lists the unsigned products
  // wrap, which is well defined.
  Journal j;
  std::uint64_t n = 7;
  for (Entry& e : entries) {
    e.known = e.sized = e.timed = true;
    e.file = {n, n * 1000003};
    e.size = n * n * n;
    e.born = n % 2 == 1;
    if (e.born) e.birth = {-static_cast<std::int64_t>(n), 999999999};
    e.modified = {static_cast<std::int64_t>(n * 31), static_cast<std::uint32_t>(n % 1000)};
    n = n * 977 + 1;
  }
  // The first entry carries the limits: the largest and smallest 64-bit numbers as identity and
  // the latest second a time can hold. Its size and birth time stay those of n = 7. The list must
  // not be empty.
  entries.front().file = {18446744073709551615ull, 0};
  entries.front().modified = {INT64_MAX, 0};
  j.entries = std::move(entries);
  return j;
}

// For tests that ask only whether a text is accepted; what was read is dropped.
bool decodes(const std::string& text, const std::string& name) {
  Journal j;
  return set_journal::decode(text, name, j);
}

TEST(SetJournalCodec, OddNamesReadBackAsWritten) {
  // Names that would upset the text if written raw: a newline, a space alone, bytes that are not
  // UTF-8, and words of the format itself such as "end" and "file set 2". The length 10 is given
  // for the third, which counts its bytes explicitly.
  const std::vector<std::string> targets = {"hoja 01.bin", "linea\nnueva", std::string("\xff\xfe\x80 c\xe1mara", 10),
                                            " ", "end", "file set 2", "...", ".set"};
  std::vector<Entry> entries;
  bool old = false;
  // The flag is flipped before it is stored, so the first entry keeps its old file, the second
  // does not, and so on.
  for (const std::string& t : targets) entries.push_back({t, temp_of(t), old = !old});
  const Journal journal = journal_of(entries);
  const std::string name = set_journal::journal_name(targets.front());
  EXPECT_EQ(name, ".hoja 01.bin.set");
  EXPECT_TRUE(set_journal::is_journal_name(name));
  const std::string text = set_journal::encode(journal);
  EXPECT_EQ(text.substr(0, 11), "file set 4\n");
  // The whole first line is compared as text, because a round trip alone would not notice a change
  // that encode and decode share. The 1 is the old flag, 343 is 7 * 7 * 7, and the final ".0"
  // shows that zero nanoseconds are still written.
  const std::string first = hex(targets.front()) + " " + hex(temp_of(targets.front())) +
                            " 1 18446744073709551615 0 343 -7.999999999 9223372036854775807.0\n";
  EXPECT_EQ(text.substr(11, first.size()), first);
  EXPECT_EQ(text.substr(text.size() - 4), "end\n");
  EXPECT_FALSE(set_journal::unfinished(text));
  Journal back;
  ASSERT_TRUE(set_journal::decode(text, name, back));
  EXPECT_EQ(back, journal);
  // Every text cut short is unfinished and no journal.
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_TRUE(set_journal::unfinished(text.substr(0, cut))) << cut;
    EXPECT_FALSE(decodes(text.substr(0, cut), name)) << cut;
  }
}

// What the versions before wrote is read: the names, the old flags,
// (version 3) the folder's and new files' identities and sizes, (version
// 1) the new files' identities and the folder's path.
TEST(SetJournalCodec, ReadsTheVersionsBefore) {
  Journal three;
  // The folder line gives device 2049 and inode 5; the entry gives the old flag, device 2049,
  // inode 77 and size 120. Times are not part of this version, so `timed` and `born` must stay
  // false.
  ASSERT_TRUE(set_journal::decode("file set 3\nfolder 2049 5\n" + hex("a.bin") + " " + hex(temp_of("a.bin")) +
                                      " 1 2049 77 120\nend\n",
                                  ".a.bin.set", three));
  EXPECT_EQ(three.version, 3);
  EXPECT_TRUE(three.folder_known);
  EXPECT_EQ(three.folder, (set_journal::Identity{2049, 5}));
  ASSERT_EQ(three.entries.size(), 1u);
  EXPECT_TRUE(three.entries[0].known && three.entries[0].sized && !three.entries[0].timed && !three.entries[0].born);
  EXPECT_EQ(three.entries[0].file, (set_journal::Identity{2049, 77}));
  EXPECT_EQ(three.entries[0].size, 120u);
  Journal two;
  ASSERT_TRUE(set_journal::decode("file set 2\n" + hex("a.bin") + " " + hex(temp_of("a.bin")) + " 1\n" + hex("b b") +
                                      " " + hex(temp_of("b b")) + " 0\nend\n",
                                  ".a.bin.set", two));
  EXPECT_EQ(two.version, 2);
  EXPECT_FALSE(two.folder_known);
  // Entries built from three values leave the rest at their defaults, so the comparison also shows
  // that no identity, size or time is made up for version 2.
  EXPECT_EQ(two.entries, (std::vector<Entry>{{"a.bin", temp_of("a.bin"), true}, {"b b", temp_of("b b"), false}}));
  const std::string dir = "/trabajo/hoja 7/";
  // The first file has an aside, the temporary's path with ".old", and the second has "-" for
  // none. All paths share one folder with a space in its name, which hex keeps from splitting the
  // field.
  const std::string one = "file set 1\n" + hex(dir + "C.shp") + " " + hex(dir + temp_of("C.shp")) + " " +
                          hex(dir + temp_of("C.shp") + ".old") + " 2049 131\n" + hex(dir + "C.dbf") + " " +
                          hex(dir + temp_of("C.dbf")) + " - 2049 132\nend\n";
  Journal j;
  ASSERT_TRUE(set_journal::decode(one, ".C.shp.set", j));
  EXPECT_EQ(j.version, 1);
  EXPECT_TRUE(j.moves_aside);
  EXPECT_EQ(j.folder_path, dir);
  ASSERT_EQ(j.entries.size(), 2u);
  EXPECT_EQ(j.entries[0].target, "C.shp");
  EXPECT_EQ(j.entries[0].temp, temp_of("C.shp"));
  EXPECT_TRUE(j.entries[0].old && j.entries[0].known && !j.entries[0].sized);
  EXPECT_EQ(j.entries[0].file, (set_journal::Identity{2049, 131}));
  EXPECT_FALSE(j.entries[1].old);
  EXPECT_EQ(j.entries[1].file, (set_journal::Identity{2049, 132}));
  // Target and temporary are given as plain paths and turned into hex here; the aside goes in as
  // it stands, so that "-" can be passed, and callers with a path turn it into hex themselves.
  const auto line = [&](const std::string& target, const std::string& temp, const std::string& aside) {
    return "file set 1\n" + hex(target) + " " + hex(temp) + " " + aside + " 1 2\nend\n";
  };
  const struct {
    const char* que;
    std::string text;
  } refused[] = {
      {"relative paths", line("C.shp", temp_of("C.shp"), "-")},
      {"temporary in another folder", line(dir + "C.shp", "/tmp/" + temp_of("C.shp"), "-")},
      {"aside in another folder", line(dir + "C.shp", dir + temp_of("C.shp"), hex("/tmp/" + temp_of("C.shp") + ".old"))},
      {"aside of another name", line(dir + "C.shp", dir + temp_of("C.shp"), hex(dir + "informe.txt"))},
      {"target ..", line(dir + "..", dir + temp_of(".."), "-")},
      {"no identity", "file set 1\n" + hex(dir + "C.shp") + " " + hex(dir + temp_of("C.shp")) + " -\nend\n"},
      {"identity with a sign", "file set 1\n" + hex(dir + "C.shp") + " " + hex(dir + temp_of("C.shp")) + " - +1 2\nend\n"},
  };
  for (const auto& r : refused) EXPECT_FALSE(decodes(r.text, ".C.shp.set")) << r.que;
  // The same builder with nothing wrong in it is accepted, so the lines it makes are not refused
  // for their general form.
  EXPECT_TRUE(decodes(line(dir + "C.shp", dir + temp_of("C.shp"), "-"), ".C.shp.set"));
}

// What a writer stopped while filling a journal leaves, and what it never
// leaves.
// The owner line, when written, reads back as written (a host name of any
// bytes), and is read from a text cut short anywhere after it, so that a
// journal whose writer was stopped while filling it still names its owner;
// alone, the line is a lock file's owner record.
TEST(SetJournalCodec, TheOwnerReadsBackWholeOrCutShort) {
  Journal journal = journal_of({{"a.bin", temp_of("a.bin"), true}, {"b.dbf", temp_of("b.dbf"), false}});
  journal.owned = true;
  // The host holds a byte that is not UTF-8, a space and a newline, each of which must come back
  // through hex; the start time is the largest 64-bit number.
  journal.owner = {"m\xe1quina 1\n", "27845055-20d0-4499-a727-397b0eb0442d", 4194304, 18446744073709551615ull};
  const std::string text = set_journal::encode(journal);
  // Both positions count from the start of the text: owner_start is the 'o' after the first line's
  // newline, and owner_end is one past the newline of the owner line.
  const std::size_t owner_start = text.find("\nowner ") + 1, owner_end = text.find('\n', owner_start) + 1;
  EXPECT_EQ(text.substr(owner_start, owner_end - owner_start),
            "owner 6de17175696e6120310a 32373834353035352d323064302d343439392d613732372d333937623065623034343264 "
            "4194304 18446744073709551615\n");
  Journal back;
  ASSERT_TRUE(set_journal::decode(text, ".a.bin.set", back));
  EXPECT_EQ(back, journal);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    set_journal::Owner owner;
    // The owner reads from exactly the cut that includes its newline. One byte less leaves every
    // field complete, yet it must fail, since a reader cannot tell a whole last number from a
    // shortened one.
    EXPECT_EQ(set_journal::owner_of(text.substr(0, cut), owner), cut >= owner_end) << cut;
    if (cut >= owner_end) EXPECT_EQ(owner, journal.owner);
  }
  // A journal without one reads as before; a line of its form that does not
  // read makes the text no journal.
  journal.owned = false;
  set_journal::Owner none;
  // The owner's fields are still filled in here, so this shows that `owned` alone decides whether
  // the line is written. `back` held an owner from the decode above, and decode has to clear it.
  EXPECT_TRUE(set_journal::decode(set_journal::encode(journal), ".a.bin.set", back));
  EXPECT_FALSE(back.owned);
  EXPECT_FALSE(set_journal::owner_of(set_journal::encode(journal), none));
  // In turn: one field, three fields, uppercase hex, a process id with a leading zero, and five
  // fields. Each is tried inside an otherwise good journal and alone as a lock file's record.
  for (const char* bad : {"owner 6d\n", "owner 6d 62 1\n", "owner 6D 62 1 2\n", "owner 6d 62 01 2\n",
                          "owner 6d 62 1 2 3\n"}) {
    std::string broken = text;
    broken.replace(owner_start, owner_end - owner_start, bad);
    EXPECT_FALSE(decodes(broken, ".a.bin.set")) << bad;
    EXPECT_FALSE(set_journal::owner_of(broken, none)) << bad;
    EXPECT_FALSE(set_journal::owner_of(bad, none)) << bad;
  }
  // A lock file's owner record is the owner line alone.
  set_journal::Owner recorded;
  ASSERT_TRUE(set_journal::owner_of(set_journal::owner_record(journal.owner), recorded));
  EXPECT_EQ(recorded, journal.owner);
}

TEST(SetJournalCodec, UnfinishedIsWhatAWriterLeavesBeforeItsEnd) {
  // From nothing at all, through parts of a first line, to known first lines followed by half an
  // entry or only a folder line.
  for (const char* text : {"", "f", "file set", "file set 2\n", "file set 1\n2f61", "file set 3\nfolder 1 2\n", "file set 4\n"}) {
    EXPECT_TRUE(set_journal::unfinished(text)) << text;
  }
  // An unknown version is not taken for a journal being written. "file set 2" with its end but no
  // entries is finished too, although decode refuses it.
  for (const char* text : {"x", "file set 5\n", "file set 2\nend\n", "otro programa\n"}) {
    EXPECT_FALSE(set_journal::unfinished(text)) << text;
  }
}

TEST(SetJournalCodec, RefusesAnythingButAWholeJournalOfItsSet) {
  // One good text of version 2, 3 and 4 is accepted first, so that the cases below, many of them
  // cut from these or built to the same pattern, start from a form that reads.
  const std::string good = "file set 2\n" + hex("a.bin") + " " + hex(temp_of("a.bin")) + " 1\n" + hex("b.dbf") + " " +
                           hex(temp_of("b.dbf")) + " 0\nend\n";
  const std::string name = ".a.bin.set";
  ASSERT_TRUE(decodes(good, name));
  const std::string three = "file set 3\nfolder 1 2\n" + hex("a.bin") + " " + hex(temp_of("a.bin")) + " 1 3 4 5\nend\n";
  ASSERT_TRUE(decodes(three, name));
  const std::string four = set_journal::encode(journal_of({{"a.bin", temp_of("a.bin"), true}}));
  ASSERT_TRUE(decodes(four, name));
  // The version 4 line of a.bin up to its birth time.
  const std::string a4 = hex("a.bin") + " " + hex(temp_of("a.bin")) + " 1 3 4 5 ";
  // One line of the form: target, temporary and old flag.
  const auto line = [](const std::string& target_hex, const std::string& temp, const char* old) {
    std::string hex_temp;
    for (unsigned char c : temp) {
      hex_temp += "0123456789abcdef"[c >> 4];
      hex_temp += "0123456789abcdef"[c & 15];
    }
    return target_hex + ' ' + hex_temp + ' ' + old + '\n';
  };
  // The hex of "a.bin" takes 10 characters, so a.substr(11) in the cases is the line without its
  // target and first space. In the same way, 11 is the length of the first line in the texts of
  // versions 3 and 4.
  const std::string head = "file set 2\n", a = line("612e62696e", temp_of("a.bin"), "1");  // a.bin
  // `name` is the journal name the text is read under. For the targets with a folder, "..", "."
  // and a NUL it is the name journal_name would give them, so the match at the end of decode
  // cannot be what refuses them; the rule on plain names has to.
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
      {"version 3 without folder", "file set 3\n" + three.substr(three.find('\n', 11) + 1), name},
      {"version 3 without identity", "file set 3\nfolder 1 2\n" + a + "end\n", name},
      {"version 3 inode beyond 64 bits", "file set 3\nfolder 1 18446744073709551616\n" + three.substr(three.find('\n', 11) + 1), name},
      {"version 3 number with leading zero", "file set 3\nfolder 01 2\n" + three.substr(three.find('\n', 11) + 1), name},
      {"version 2 line in version 3", "file set 3\nfolder 1 2\n" + a + "end\n", name},
      {"version 3 line in version 4", "file set 4\n" + three.substr(three.find('\n', 11) + 1), name},
      {"version 4 with a folder line", "file set 4\nfolder 1 2\n" + four.substr(11), name},
      {"version 4 without modification time", "file set 4\n" + a4 + "-\nend\n", name},
      {"version 4 time without dot", "file set 4\n" + a4 + "- 12\nend\n", name},
      {"version 4 a second of nanoseconds", "file set 4\n" + a4 + "- 12.1000000000\nend\n", name},
      {"version 4 nanoseconds with leading zero", "file set 4\n" + a4 + "- 12.05\nend\n", name},
      {"version 4 minus zero", "file set 4\n" + a4 + "-0.5 12.5\nend\n", name},
      {"version 4 seconds beyond 63 bits", "file set 4\n" + a4 + "- 9223372036854775808.0\nend\n", name},
      {"version 4 plus sign", "file set 4\n" + a4 + "+1.0 12.5\nend\n", name},
  };
  for (const Caso& c : casos) EXPECT_FALSE(decodes(c.text, c.name)) << c.que;
}

TEST(SetJournalCodec, NameForms) {
  // The ending "0123456789az" has exactly 12 letters. The next two names break one rule each: a
  // '-' in the last place, then a thirteenth letter.
  EXPECT_TRUE(set_journal::is_temp_name(".a.bin.0123456789az", "a.bin"));
  EXPECT_FALSE(set_journal::is_temp_name(".a.bin.0123456789a-", "a.bin"));
  EXPECT_FALSE(set_journal::is_temp_name(".a.bin.0123456789azz", "a.bin"));
  EXPECT_TRUE(set_journal::is_journal_name(".a.set"));
  // With the leading dot and ".set" taken away nothing is left for a target, so the name is one
  // byte too short.
  EXPECT_FALSE(set_journal::is_journal_name("..set"));
  EXPECT_FALSE(set_journal::is_journal_name("a.set"));
  EXPECT_FALSE(set_journal::is_journal_name(".a.se"));
}

}  // namespace

// A recovery's claim names its journal and its process (a host name with
// dots or a '/', any boot id) and reads back from its name; names that
// only look like one (not on a dot name, a field missing or out of form, a
// name claim_name would not write) are no claim.
TEST(SetJournalCodec, AClaimReadsBackFromItsNameAndNothingElseReadsAsOne) {
  const set_journal::Claim claim =
      set_journal::claim_of({"m.aquina/1", "27845055-20d0-4499-a727-397b0eb0442d", 4194304, 18446744073709551615ull});
  // The '/' cannot stand in a file name and becomes '_', while the dot stays, so reading the claim
  // back has to cope with a dot inside the host.
  EXPECT_EQ(claim.host, "m.aquina_1");
  // Another boot id must give another hash, or a process of an earlier boot could pass for one of
  // this boot.
  EXPECT_NE(set_journal::claim_of({"m.aquina/1", "otro arranque", 4194304, 1}).boot, claim.boot);
  const std::string name = set_journal::claim_name(".Vias.cpg.set", claim);
  std::string journal;
  set_journal::Claim read;
  ASSERT_TRUE(set_journal::claim_in_name(name, journal, read)) << name;
  EXPECT_EQ(journal, ".Vias.cpg.set");
  EXPECT_EQ(read, claim);
  // Counted from the end of the name: 10 bytes of host "m.aquina_1", one dot, then the 16 digits
  // of the boot hash.
  const std::string boot = name.substr(name.size() - 10 - 1 - 16, 16);
  // In turn: no claim part, a journal without its leading dot, no host, a leading zero, 15 boot
  // digits, an empty host, no journal name, and a start time that is no number.
  for (const std::string& other :
       {std::string(".Vias.cpg.set"), "Vias.cpg.set.claim.1.2." + boot + ".h", ".Vias.cpg.set.claim.1.2." + boot,
        ".Vias.cpg.set.claim.01.2." + boot + ".h", ".Vias.cpg.set.claim.1.2." + boot.substr(1) + ".h",
        ".Vias.cpg.set.claim.1.2." + boot + ".", ".claim.1.2." + boot + ".h",
        ".Vias.cpg.set.claim.1.x." + boot + ".h"}) {
    EXPECT_FALSE(set_journal::claim_in_name(other, journal, read)) << other;
  }
}
