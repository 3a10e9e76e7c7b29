/*
 * Turns a set's journal into text and back, and does the same for owner records and claim names.
 * Writing joins hex names and decimal numbers into lines. Reading takes the version from the first
 * line, cuts off the header that version has, then checks each entry line by its fields and the
 * names they give. Numbers and hex are read in one spelling only, the one the writers here
 * produce. Nothing is kept between calls and no file is touched; a reader that returns false may
 * leave the caller's object partly filled.
 */
#include "set_journal/codec.h"

#include <cstdint>

namespace set_journal {
namespace {

// The version is the index plus one. Each line is 11 bytes long, so decode can cut off any of them
// by the size of the first, and the newline belongs to the match, so "file set 40" is not version
// 4.
constexpr std::string_view kMagic[] = {"file set 1\n", "file set 2\n", "file set 3\n", "file set 4\n"};
constexpr std::string_view kFolder = "folder ";
constexpr std::string_view kOwner = "owner ";
constexpr std::string_view kEnd = "end\n";
constexpr std::string_view kSuffix = ".set";
constexpr std::string_view kAside = ".old";
constexpr std::string_view kClaim = ".claim.";

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Through unsigned char, because a plain char above 0x7f may be negative and would index before
  // the table; 0xe1 gives "e1".
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

bool unhex(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() % 2 != 0) return false;
  // Uppercase digits give -1, so a name has a single spelling; "2f" gives 2 * 16 + 15 = 47, the
  // '/'.
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int h = digit(text[i]), l = digit(text[i + 1]);
    if (h < 0 || l < 0) return false;
    out += static_cast<char>(h * 16 + l);
  }
  return true;
}

// A number as std::to_string writes it: digits, no leading zero, in range.
bool number(std::string_view text, std::uint64_t& out) {
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Past 64 bits this wraps, and a tenth of it is no longer `out`: for 18446744073709551616,
    // `out` is 1844674407370955161 before the last digit, `next` becomes 0 and the check refuses
    // it.
    const std::uint64_t next = out * 10 + static_cast<std::uint64_t>(c - '0');
    if (next / 10 != out) return false;
    out = next;
  }
  return true;
}

// The fields of a line split at single spaces.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t space = line.find(' ', start);
    // Two spaces in a row give an empty field that counts like any other. The views point into
    // `line` and last no longer than its bytes.
    out.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return out;
    start = space + 1;
  }
}

// A time as time_text writes it: "<seconds>.<nanoseconds>", seconds with an
// optional '-', nanoseconds below a second.
bool time_of(std::string_view text, Time& out) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  const bool negative = text.starts_with('-');
  std::uint64_t seconds = 0, nanoseconds = 0;
  // The part after the dot is a count of nanoseconds, not a decimal fraction: "12.5" is 12 seconds
  // and 5 nanoseconds. Minus zero is refused because time_text cannot write it, and the INT64_MAX
  // bound keeps the negation below from overflowing.
  if (!number(text.substr(negative ? 1 : 0, dot - (negative ? 1 : 0)), seconds) ||
      !number(text.substr(dot + 1), nanoseconds) || nanoseconds >= 1000000000 ||
      seconds > static_cast<std::uint64_t>(INT64_MAX) || (negative && seconds == 0)) {
    return false;
  }
  out.seconds = negative ? -static_cast<std::int64_t>(seconds) : static_cast<std::int64_t>(seconds);
  out.nanoseconds = static_cast<std::uint32_t>(nanoseconds);
  return true;
}

std::string time_text(const Time& t) { return std::to_string(t.seconds) + '.' + std::to_string(t.nanoseconds); }

bool identity(std::string_view dev, std::string_view ino, Identity& out) {
  return number(dev, out.dev) && number(ino, out.ino);
}

// Version 1 names files by absolute paths: each must lie in the folder of
// the first, whose path (with its closing '/') goes to `folder`.
bool name_in_folder(std::string_view path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == std::string_view::npos) return false;
  const std::string_view dir = path.substr(0, slash + 1);
  if (folder.empty()) folder = std::string(dir);
  if (dir != folder) return false;
  name = std::string(path.substr(slash + 1));
  return true;
}

bool entry_of_line(int version, std::string_view line, Journal& journal, Entry& e) {
  const std::vector<std::string_view> f = fields(line);
  if (version == 1) {
    std::string target, temp, aside;
    if (f.size() != 5 || !unhex(f[0], target) || !unhex(f[1], temp) || (f[2] != "-" && !unhex(f[2], aside)) ||
        !identity(f[3], f[4], e.file)) {
      return false;
    }
    e.known = true;
    e.old = f[2] != "-";
    std::string aside_file;
    // The order matters: the first target sets folder_path for every later path, and e.temp must
    // be filled before aside_name(e) builds on it.
    if (!name_in_folder(target, journal.folder_path, e.target) || !name_in_folder(temp, journal.folder_path, e.temp) ||
        (e.old && (!name_in_folder(aside, journal.folder_path, aside_file) || aside_file != aside_name(e)))) {
      return false;
    }
    return true;
  }
  const std::size_t count = version == 2 ? 3 : version == 3 ? 6 : 8;
  if (f.size() != count || !unhex(f[0], e.target) || !unhex(f[1], e.temp) || (f[2] != "0" && f[2] != "1")) {
    return false;
  }
  e.old = f[2] == "1";
  if (version >= 3) {
    e.known = e.sized = true;
    if (!identity(f[3], f[4], e.file) || !number(f[5], e.size)) return false;
  }
  if (version == 4) {
    e.timed = true;
    e.born = f[6] != "-";
    if ((e.born && !time_of(f[6], e.birth)) || !time_of(f[7], e.modified)) return false;
  }
  return true;
}

// The owner line's fields: host and boot as hex bytes, then two numbers.
bool owner_of_line(std::string_view line, Owner& owner) {
  const std::vector<std::string_view> f = fields(line);
  return f.size() == 4 && unhex(f[0], owner.host) && unhex(f[1], owner.boot) && number(f[2], owner.pid) &&
         number(f[3], owner.start);
}

std::string owner_line(const Owner& owner) {
  return std::string(kOwner) + hex(owner.host) + ' ' + hex(owner.boot) + ' ' + std::to_string(owner.pid) + ' ' +
         std::to_string(owner.start) + '\n';
}

// Reads an owner line at the start of `text` (version 4, after the first
// line) and removes it; false when a line of its form does not read.
bool take_owner(std::string_view& text, Journal& journal) {
  // A missing owner line is allowed and leaves `owned` false. No entry line is mistaken for one,
  // since 'o' is not a hex digit.
  if (!text.starts_with(kOwner)) return true;
  const std::size_t eol = text.find('\n');
  if (eol == std::string_view::npos || !owner_of_line(text.substr(kOwner.size(), eol - kOwner.size()), journal.owner)) {
    return false;
  }
  journal.owned = true;
  text.remove_prefix(eol + 1);
  return true;
}

}  // namespace

std::string owner_record(const Owner& owner) { return owner_line(owner); }

bool owner_of(std::string_view text, Owner& owner) {
  if (version_of(text) == 4) {
    text.remove_prefix(kMagic[3].size());
  } else if (!text.starts_with(kOwner)) {
    return false;
  }
  const std::size_t eol = text.find('\n');
  // The newline must be there: a line cut inside its last number would still read as four fields,
  // but with another start time.
  return text.starts_with(kOwner) && eol != std::string_view::npos &&
         owner_of_line(text.substr(kOwner.size(), eol - kOwner.size()), owner);
}

Claim claim_of(const Owner& owner) {
  Claim c;
  // claim_in_name refuses an empty host, so "-" stands in for it.
  c.host = owner.host.empty() ? "-" : owner.host;
  for (char& ch : c.host) {
    if (ch == '/' || ch == '\0') ch = '_';
  }
  // FNV-1a, 64 bits.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char ch : owner.boot) h = (h ^ ch) * 1099511628211ull;
  c.boot = h;
  c.pid = owner.pid;
  c.start = owner.start;
  return c;
}

std::string claim_name(std::string_view journal, const Claim& claim) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string boot(16, '0');
  for (int i = 0; i < 16; ++i) boot[static_cast<std::size_t>(i)] = kDigits[(claim.boot >> (60 - 4 * i)) & 15];
  return std::string(journal) + std::string(kClaim) + std::to_string(claim.pid) + '.' +
         std::to_string(claim.start) + '.' + boot + '.' + claim.host;
}

bool claim_in_name(std::string_view entry, std::string& journal, Claim& claim) {
  const std::size_t at = entry.rfind(kClaim);
  if (at == std::string_view::npos) return false;
  journal = std::string(entry.substr(0, at));
  std::string_view rest = entry.substr(at + kClaim.size());
  std::string_view parts[3];
  // The three fields before the host hold no dot, so cutting at the first dot each time leaves the
  // host whole with its own dots, as in "m.aquina_1".
  for (std::string_view& part : parts) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return false;
    part = rest.substr(0, dot);
    rest.remove_prefix(dot + 1);
  }
  if (journal.size() < 2 || journal[0] != '.' || !plain_name(journal) || !number(parts[0], claim.pid) || !number(parts[1], claim.start) ||
      parts[2].size() != 16 || rest.empty()) {
    return false;
  }
  claim.boot = 0;
  for (char c : parts[2]) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    claim.boot = claim.boot << 4 | static_cast<std::uint64_t>(d);
  }
  claim.host = std::string(rest);
  // Writing the claim again and comparing refuses any entry that claim_name would not produce from
  // the values just read.
  return claim_name(journal, claim) == entry;
}

std::string aside_name(const Entry& e) { return e.temp + std::string(kAside); }

std::string journal_name(std::string_view first_target) {
  return "." + std::string(first_target) + std::string(kSuffix);
}

bool is_journal_name(std::string_view name) {
  // At least one byte must stand between the dot and ".set": "..set" has 5 bytes and fails,
  // ".a.set" has 6.
  return name.size() > kSuffix.size() + 1 && name[0] == '.' && name.ends_with(kSuffix);
}

bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool is_temp_name(std::string_view entry, std::string_view target_name) {
  // The size comes first so that the index and cuts below stay inside `entry`; for "a.bin" it is 5
  // + 2 + 12 = 19.
  if (entry.size() != target_name.size() + 2 + kTempLetters || entry[0] != '.') return false;
  if (entry.substr(1, target_name.size()) != target_name || entry[target_name.size() + 1] != '.') return false;
  for (char c : entry.substr(target_name.size() + 2)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Neither `version` nor the flags known, sized and timed are looked at: the caller must have
// filled those fields, or their zeros are written and read back as recorded values.
std::string encode(const Journal& journal) {
  std::string text(kMagic[kVersion - 1]);
  if (journal.owned) text += owner_line(journal.owner);
  for (const Entry& e : journal.entries) {
    text += hex(e.target) + ' ' + hex(e.temp) + ' ' + (e.old ? '1' : '0') + ' ' + std::to_string(e.file.dev) + ' ' +
            std::to_string(e.file.ino) + ' ' + std::to_string(e.size) + ' ' + (e.born ? time_text(e.birth) : "-") + ' ' +
            time_text(e.modified) + '\n';
  }
  return text += kEnd;
}

int version_of(std::string_view text) {
  for (int v = 1; v <= kVersion; ++v) {
    if (text.starts_with(kMagic[v - 1])) return v;
  }
  return 0;
}

bool unfinished(std::string_view text) {
  for (std::string_view magic : kMagic) {
    // The magic is asked whether it starts with `text`, not the reverse, so an empty text and
    // "file set" both count as unfinished.
    if (magic.starts_with(text)) return true;
  }
  return version_of(text) != 0 && !text.ends_with(kEnd);
}

bool decode(std::string_view text, std::string_view name, Journal& journal) {
  journal = Journal{};
  journal.version = version_of(text);
  if (journal.version == 0 || !text.ends_with(kEnd)) return false;
  // The first line and the "end" line cannot share bytes, so at least 11 + 4 = 15 are here and the
  // length does not go below zero.
  text = text.substr(kMagic[0].size(), text.size() - kMagic[0].size() - kEnd.size());
  if (journal.version == 3) {
    const std::size_t eol = text.find('\n');
    if (eol == std::string_view::npos || !text.starts_with(kFolder)) return false;
    const std::vector<std::string_view> f = fields(text.substr(kFolder.size(), eol - kFolder.size()));
    if (f.size() != 2 || !identity(f[0], f[1], journal.folder)) return false;
    journal.folder_known = true;
    text.remove_prefix(eol + 1);
  }
  if (journal.version == 4 && !take_owner(text, journal)) return false;
  journal.moves_aside = journal.version == 1;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    // Bytes left without a newline mean that "end" did not begin a line of its own.
    if (eol == std::string_view::npos) return false;
    Entry e;
    if (!entry_of_line(journal.version, text.substr(0, eol), journal, e)) return false;
    text.remove_prefix(eol + 1);
    // Names of every version are settled here, before an entry is kept: a target with a '/' or
    // "..", or a temporary not built from its target, would name something other than a file of
    // the set.
    if (!plain_name(e.target) || !is_temp_name(e.temp, e.target)) return false;
    for (const Entry& other : journal.entries) {
      if (other.target == e.target) return false;
    }
    journal.entries.push_back(std::move(e));
  }
  // The first entry gives the journal its name, so the order of the entries has to survive writing
  // and reading.
  return !journal.entries.empty() && journal_name(journal.entries.front().target) == name;
}

}  // namespace set_journal
