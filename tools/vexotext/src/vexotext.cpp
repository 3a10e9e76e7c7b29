/*
 * Turns drawing-file bytes into lines of text and such text back into bytes. dump() walks the
 * records from offset 0 with vexo::read_record and prints each one; when no further record can be
 * read and the end counts as damaged, it adds a stop line and the remaining bytes as raw lines.
 * build() splits each line into tokens, gathers the lines between record and end in a Draft, and
 * lets finish_record() fill the defaults and append the encoded bytes. Output follows the order of
 * the text, and no state outlives a call. Malformed text throws a BuildError with its line number.
 */
#include "vexotext/vexotext.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>

#include "vexo/codec.h"
#include "vfs/atomic_file.h"
#include "vfs/paths.h"

namespace vexotext {

namespace {

constexpr std::size_t kRawPerLine = 32;

// ---- printing -------------------------------------------------------------------

std::string quote(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : bytes) {
    // The byte must be unsigned: a negative char shifted right would index before the start of
    // kHex.
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      // Two digits are written every time and tokenize() reads exactly two, so a letter or digit
      // that follows is not taken into the escape. Byte f3 followed by "a" prints as \xf3a and
      // reads back as the same two bytes.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += '"';
  return out;
}

std::string_view without_trailing_zeros(std::string_view bytes) {
  // Only zeros at the end go, since they are the padding of fixed fields. A zero with other bytes
  // after it stays and is printed as \x00.
  std::size_t n = bytes.size();
  while (n > 0 && bytes[n - 1] == '\0') --n;
  return bytes.substr(0, n);
}

const char* result_reason(int result) {
  switch (result) {
    case vexo::kNoPoints: return "point count 0";
    case vexo::kTooManyPoints: return "point count above 15000";
    case vexo::kBadKind: return "kind other than A, C and T";
    case vexo::kBadStatus: return "status neither '=' nor ' '";
    default: return "nothing to read";
  }
}

const char* block_name(vexo::CutIn cut) {
  switch (cut) {
    case vexo::CutIn::kHeader: return "header";
    case vexo::CutIn::kPoints: return "point block";
    case vexo::CutIn::kLinks: return "link block";
    default: return "";
  }
}

// Puts in words why loading ended. The order of the tests matters: a cut header comes first, then
// a file that ends right after a header, then a record that was refused, and last an earlier
// record that was cut but still loaded.
std::string stop_reason(const vexo::LoadEnd& end) {
  std::ostringstream r;
  if (end.cut == vexo::CutIn::kHeader) {
    // The size less the offset is what is left of the file: with 20 bytes left it says "20 of 48
    // bytes".
    r << "the file ends inside the record header (" << (end.size - end.offset) << " of 48 bytes)";
    // Under 12 bytes the counts are not there to be checked.
    if (end.result != vexo::kNothingRead && end.size - end.offset >= vexo::kStatusBlockSize) {
      r << "; " << result_reason(end.result);
    }
  } else if (end.cut != vexo::CutIn::kNone && end.cut_offset == end.offset) {
    r << "the file ends right after the record header";
  } else if (end.result != vexo::kNothingRead) {
    // Comes before the last case because a refused record is what stopped the loading, even if
    // some cut was noted as well.
    r << result_reason(end.result);
  } else if (end.cut != vexo::CutIn::kNone) {
    // Here the cut lies at an earlier offset than the stop: that record was loaded, and nothing
    // was left to read after it.
    r << "the file ends inside the " << block_name(end.cut) << " of the record at offset "
      << end.cut_offset << ", loaded with the missing bytes as zeros";
  }
  return r.str();
}

void print_record(std::ostringstream& out, std::span<const unsigned char> data, std::size_t offset,
                  std::size_t index, const vexo::Record& r, const vexo::ReadInfo& info) {
  vexo::Header h;  // as stored (the reader clears the seventh code byte)
  vexo::decode_header(data.data() + offset, h);
  // Built with the full width of the field and not up to the first zero, so bytes after an inner
  // zero are kept.
  std::string code(h.code, vexo::kHeaderCodeField);
  // Kind, status and counts come from the stored header, not from the loaded record. The link
  // count is turned into an int because the stream would print a one-byte number as a character.
  out << "record offset=" << offset << " index=" << index << " kind=" << h.kind
      << " status=" << quote(std::string_view(&h.status, 1))
      << " code=" << quote(without_trailing_zeros(code)) << " links=" << int{h.link_count}
      << " points=" << h.point_count << "\n";
  const vexo::Extents& e = h.extents;
  out << "  extents " << e.min_x << ' ' << e.min_y << ' ' << e.min_z << ' ' << e.max_x << ' '
      << e.max_y << ' ' << e.max_z << "\n";
  out << "  words " << h.words[0] << ' ' << h.words[1] << ' ' << h.words[2] << "\n";
  if (h.kind == vexo::kKindLine) {
    for (const vexo::Point& p : r.points) out << "  point " << p.x << ' ' << p.y << ' ' << p.z << "\n";
  } else if (h.kind == vexo::kKindText) {
    // The first point of a text is its insertion point; the slots after it hold characters, not
    // coordinates, so they are printed as one quoted text.
    const vexo::Point& p = r.points.at(0);
    out << "  point " << p.x << ' ' << p.y << ' ' << p.z << "\n";
    std::string block = vexo::text_block(r.points);
    out << "  text " << quote(without_trailing_zeros(block)) << "\n";
  }
  // Links of a header-only record are not printed, because finish_record() refuses link lines for
  // that kind.
  if (h.kind != vexo::kKindHeaderOnly) {
    for (const vexo::Link& l : r.links) {
      out << "  link " << l.table << ' ' << l.mslink << ' '
          << quote(without_trailing_zeros(std::string_view(l.code, vexo::kLinkCodeField))) << "\n";
    }
  }
  if (info.cut != vexo::CutIn::kNone) {
    out << "  # the file ends inside the " << block_name(info.cut)
        << "; what is missing reads as zeros\n";
    // The size is the number of bytes of the record that are really in the file. The zeros printed
    // above for the missing part are encoded by finish_record() and then cut off at this length.
    out << "  cut " << info.size << "\n";
  }
  out << "end\n";
}

// ---- parsing ---------------------------------------------------------------------

struct Token {
  std::string key;    // before an unquoted '=', empty when none
  std::string value;  // unescaped
  // Set if any part of the token was quoted. It lets number() refuse "12" in quotes and lets the
  // text item insist on them.
  bool quoted = false;
};

struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

[[noreturn]] void fail(int line, const std::string& what) {
  throw BuildError("line " + std::to_string(line) + ": " + what);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits one line at blanks outside quotes. A quote may open in the middle of a token, so status="
// " is one token with key status and a single space as its value.
std::vector<Token> tokenize(std::string_view s, int number) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
      continue;
    }
    // Looked at only where a token starts: a '#' inside a word belongs to the word.
    if (s[i] == '#') break;
    Token t;
    bool has_key = false;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
      char c = s[i];
      if (c == '"') {
        t.quoted = true;
        ++i;
        for (;;) {
          if (i >= s.size()) fail(number, "unclosed quote");
          c = s[i++];
          if (c == '"') break;
          if (c != '\\') {
            t.value += c;
            continue;
          }
          if (i >= s.size()) fail(number, "unfinished escape");
          c = s[i++];
          if (c == 'x') {
            // Both digits are checked against the end of the line first, so a line ending in \x or
            // \x4 fails instead of reading past it.
            int hi = i < s.size() ? hex_digit(s[i]) : -1;
            int lo = i + 1 < s.size() ? hex_digit(s[i + 1]) : -1;
            if (hi < 0 || lo < 0) fail(number, "bad \\x escape");
            t.value += static_cast<char>(hi * 16 + lo);
            i += 2;
          } else if (c == '"' || c == '\\') {
            t.value += c;
          } else {
            fail(number, std::string("unknown escape \\") + c);
          }
        }
        continue;
      }
      // Only the first '=' outside quotes splits a token: a=b=c has key a and value b=c. Once a
      // quoted part has been read, a later '=' is plain text.
      if (c == '=' && !has_key && !t.quoted) {
        has_key = true;
        t.key = std::move(t.value);
        // A moved-from string has no promised content, so it is emptied before the value is
        // gathered in it.
        t.value.clear();
        ++i;
        continue;
      }
      t.value += c;
      ++i;
    }
    if (has_key && t.key.empty()) fail(number, "'=' without a key");
    tokens.push_back(std::move(t));
  }
  return tokens;
}

int64_t number(const Token& t, int line, int64_t lo, int64_t hi) {
  int64_t v = 0;
  const char* b = t.value.data();
  const char* e = b + t.value.size();
  auto [p, ec] = std::from_chars(b, e, v);
  // The whole token must be used up: 12a stops at the 'a' and is refused, and so are an empty
  // value and a leading '+', which from_chars does not take.
  if (t.quoted || ec != std::errc() || p != e) fail(line, "not a number: " + t.value);
  if (v < lo || v > hi) fail(line, "number out of range: " + t.value);
  return v;
}

int32_t i32(const Token& t, int line) {
  return static_cast<int32_t>(number(t, line, INT32_MIN, INT32_MAX));
}

void expect_args(const Line& l, std::size_t n, const char* what) {
  // One more than n, because token 0 is the item's own word.
  if (l.tokens.size() != n + 1) fail(l.number, std::string(what) + " takes " + std::to_string(n) + " values");
  for (std::size_t i = 1; i < l.tokens.size(); ++i) {
    if (!l.tokens[i].key.empty()) fail(l.number, std::string(what) + " takes no key=value");
  }
}

char one_byte(const Token& t, int line) {
  // Counts bytes, not letters: an accented letter in UTF-8 has two and is refused.
  if (t.value.size() != 1) fail(line, t.key + " must be one character");
  return t.value[0];
}

// One record as written in the text, before its defaults are filled in.
struct Draft {
  // The line of the record word. Errors found at the end of the record name this line, since the
  // checks there concern the record as a whole.
  int line = 0;
  vexo::Header header;
  // Empty means the key was left out, which differs from a given 0: links=0 with one link line is
  // an error, while no links key just counts the lines.
  std::optional<int64_t> links, points;
  std::optional<vexo::Extents> extents;
  std::vector<vexo::Point> points_given;
  std::optional<std::string> text;
  std::vector<vexo::Link> link_lines;
  std::optional<int64_t> cut;
};

void start_record(const Line& l, Draft& d) {
  d = Draft{};
  d.line = l.number;
  for (std::size_t i = 1; i < l.tokens.size(); ++i) {
    const Token& t = l.tokens[i];
    if (t.key == "offset" || t.key == "index") {
      // Checked to be a number and then dropped, so records can be moved or added without
      // correcting the offsets.
      number(t, l.number, 0, INT64_MAX);
    } else if (t.key == "kind") {
      char k = one_byte(t, l.number);
      if (k != vexo::kKindLine && k != vexo::kKindText && k != vexo::kKindHeaderOnly) {
        fail(l.number, "kind must be C, T or A");
      }
      d.header.kind = k;
    } else if (t.key == "status") {
      // Any byte is taken, even one that a reader would refuse, while the kind has to be one of
      // three.
      d.header.status = one_byte(t, l.number);
    } else if (t.key == "code") {
      if (t.value.size() > vexo::kHeaderCodeField) fail(l.number, "code longer than its 7 bytes");
      // The field is cleared first so that a short code is padded with zeros: "100" becomes 31 30
      // 30 and then zeros.
      std::memset(d.header.code, 0, sizeof d.header.code);
      std::memcpy(d.header.code, t.value.data(), t.value.size());
    } else if (t.key == "links") {
      // The range is that of the one-byte count in the header; the two-byte point count below goes
      // up to 65535.
      d.links = number(t, l.number, 0, 255);
    } else if (t.key == "points") {
      d.points = number(t, l.number, 0, 65535);
    } else {
      fail(l.number, "unknown record field '" + (t.key.empty() ? t.value : t.key) + "'");
    }
  }
}

// Items may come in any order. A second point or link adds to the list, while a second extents,
// words, text or cut replaces the earlier one.
void record_item(const Line& l, Draft& d) {
  const std::string& what = l.tokens[0].value;
  const auto& a = l.tokens;
  if (what == "extents") {
    expect_args(l, 6, "extents");
    d.extents = vexo::Extents{i32(a[1], l.number), i32(a[2], l.number), i32(a[3], l.number),
                              i32(a[4], l.number), i32(a[5], l.number), i32(a[6], l.number)};
  } else if (what == "words") {
    expect_args(l, 3, "words");
    for (int i = 0; i < 3; ++i) d.header.words[i] = i32(a[i + 1], l.number);
  } else if (what == "point") {
    expect_args(l, 3, "point");
    d.points_given.push_back({i32(a[1], l.number), i32(a[2], l.number), i32(a[3], l.number)});
  } else if (what == "text") {
    expect_args(l, 1, "text");
    // Without the quotes, a '#' or a blank in the text would end it early, so a bare word is
    // refused.
    if (!a[1].quoted) fail(l.number, "the text must be quoted");
    d.text = a[1].value;
  } else if (what == "link") {
    expect_args(l, 3, "link");
    vexo::Link k;
    k.table = static_cast<int16_t>(number(a[1], l.number, INT16_MIN, INT16_MAX));
    k.mslink = i32(a[2], l.number);
    if (a[3].value.size() > vexo::kLinkCodeField) fail(l.number, "link code longer than 6 bytes");
    std::memcpy(k.code, a[3].value.data(), a[3].value.size());
    d.link_lines.push_back(k);
  } else if (what == "cut") {
    expect_args(l, 1, "cut");
    d.cut = number(a[1], l.number, 0, INT64_MAX);
  } else {
    fail(l.number, "unknown record item '" + what + "'");
  }
}

// Runs at the end line because the counts and the default extents depend on all the items. It
// settles the counts, then the points and extents, and encodes the record at the end of the
// output.
void finish_record(Draft& d, std::vector<unsigned char>& out) {
  vexo::Header& h = d.header;
  vexo::Record r;
  if (h.kind == vexo::kKindHeaderOnly) {
    if (!d.points_given.empty() || d.text || !d.link_lines.empty()) {
      fail(d.line, "an 'A' record is its header alone: no point, text or link");
    }
    // With no lines to count, the given numbers are stored as they are.
    h.point_count = static_cast<uint16_t>(d.points.value_or(1));
    h.link_count = static_cast<uint8_t>(d.links.value_or(0));
  } else {
    const std::size_t nlinks = d.link_lines.size();
    if (nlinks > 255) fail(d.line, "more than 255 links");
    // A given count does not set anything for this kind of record; it only has to agree with the
    // link lines.
    if (d.links && *d.links != static_cast<int64_t>(nlinks)) {
      fail(d.line, "links=" + std::to_string(*d.links) + " but " + std::to_string(nlinks) + " link lines");
    }
    h.link_count = static_cast<uint8_t>(nlinks);
    r.links = d.link_lines;
    if (h.kind == vexo::kKindLine) {
      if (d.text) fail(d.line, "a line takes no text");
      const std::size_t n = d.points_given.size();
      if (d.points && *d.points != static_cast<int64_t>(n)) {
        fail(d.line, "points=" + std::to_string(*d.points) + " but " + std::to_string(n) + " point lines");
      }
      // Only the width of the two-byte field limits this. Counts above 15000, which make a reader
      // stop, can still be built.
      if (n > 65535) fail(d.line, "more points than the count can hold");
      h.point_count = static_cast<uint16_t>(n);
      r.points = d.points_given;
      if (!d.extents) h.extents = vexo::point_extents(r.points);
    } else {
      if (d.points_given.size() > 1) fail(d.line, "a text takes one point, its insertion point");
      const std::string text = d.text.value_or("");
      // A text of 3 bytes gets 3 / 12 + 2 = 2 points and one of 12 bytes gets 3, so at least one
      // zero byte follows the text. A larger points value keeps extra empty slots of a file that
      // had them.
      int64_t count = d.points.value_or(vexo::text_point_count(text.size()));
      if (count == 0 && (!d.points_given.empty() || !text.empty())) {
        fail(d.line, "points=0 leaves no room for the point or the text");
      }
      r.points = d.points_given;
      // One point is the insertion point, so points=3 leaves two slots of 12 bytes, room for 24
      // bytes at most.
      if (count > 0 && !vexo::put_text_block(r.points, text, static_cast<std::size_t>(count - 1))) {
        fail(d.line, "the text does not fit in points=" + std::to_string(count));
      }
      if (count == 0) r.points.clear();
      h.point_count = static_cast<uint16_t>(count);
      if (!d.extents && !r.points.empty()) {
        // The box is measured on the text as read back from the points, and it needs the size and
        // angle words, which may have come on any line of the record.
        std::string shown = vexo::text_of(r.points);
        h.extents = vexo::text_extents(r.points[0], h.words[vexo::kWordSize],
                                       h.words[vexo::kWordAngle], shown.size(),
                                       !shown.empty() && shown[0] == '@');
      }
    }
  }
  // Given extents win over the computed ones, even if they do not match the points; otherwise a
  // file with odd extents would not come back byte for byte.
  if (d.extents) h.extents = *d.extents;
  r.header = h;
  // The output already holds the earlier records, so the cut is measured from here.
  const std::size_t start = out.size();
  vexo::encode_record(r, out);
  if (d.cut) {
    // A cut equal to the full length is allowed and changes nothing. With cut 57, the 48 bytes of
    // the header and 9 more remain.
    if (static_cast<std::size_t>(*d.cut) > out.size() - start) {
      fail(d.line, "cut " + std::to_string(*d.cut) + " is beyond the record's " +
                       std::to_string(out.size() - start) + " bytes");
    }
    out.resize(start + static_cast<std::size_t>(*d.cut));
  }
}

void raw_bytes(const Line& l, std::vector<unsigned char>& out) {
  for (std::size_t i = 1; i < l.tokens.size(); ++i) {
    const std::string& hex = l.tokens[i].value;
    // Each group must have an even number of digits, so a byte cannot be split by a blank: "3d 0a"
    // is two bytes, "3 d0a" is an error.
    if (!l.tokens[i].key.empty() || l.tokens[i].quoted || hex.size() % 2 != 0) {
      fail(l.number, "raw takes hexadecimal bytes");
    }
    for (std::size_t k = 0; k < hex.size(); k += 2) {
      int hi = hex_digit(hex[k]);
      int lo = hex_digit(hex[k + 1]);
      if (hi < 0 || lo < 0) fail(l.number, "raw takes hexadecimal bytes");
      out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
  }
}

}  // namespace

std::vector<unsigned char> build(std::string_view text) {
  std::vector<unsigned char> out;
  // Holds a record between its record and end lines. Whether it is set decides if a line is an
  // item of that record or a line of its own.
  std::optional<Draft> open;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    std::string_view raw = text.substr(pos, eol == std::string_view::npos ? text.size() - pos : eol - pos);
    // A last line without a line break is still read, and the position then moves to the end of
    // the text to stop the loop.
    pos = eol == std::string_view::npos ? text.size() : eol + 1;
    // Empty lines and comments count too, so the numbers in error messages match a text editor's.
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line{number, tokenize(raw, number)};
    if (line.tokens.empty()) continue;
    const Token& head = line.tokens[0];
    // Refuses a quoted or key=value first token, so "end" in quotes does not close a record.
    if (!head.key.empty() || head.quoted) fail(number, "a line starts with a word");
    if (head.value == "record") {
      if (open) fail(number, "record inside a record (missing end)");
      open.emplace();
      start_record(line, *open);
    } else if (head.value == "end") {
      if (!open) fail(number, "end without record");
      finish_record(*open, out);
      open.reset();
    } else if (open) {
      // Tried before raw and stop, so either of those inside a record is refused as an unknown
      // item.
      record_item(line, *open);
    } else if (head.value == "raw") {
      raw_bytes(line, out);
    } else if (head.value == "stop") {
      // Informative: where a reader stops.
    } else {
      fail(number, "unknown line '" + head.value + "'");
    }
  }
  if (open) fail(open->line, "record without end");
  return out;
}

void build_file(std::string_view text, const std::string& path) {
  // The text is built in full before the file is touched, so a BuildError leaves an existing file
  // as it was.
  std::vector<unsigned char> bytes = build(text);
  vfs::AtomicFile file(path);
  vfs::put_lines(file.notices(), stdout);  // the tool's log is the console
  // The commit comes last and runs only if every byte was written, so a failed write does not
  // replace the target.
  if (!file.ok() || !file.write(bytes.data(), bytes.size()) || !file.commit()) {
    throw std::runtime_error("cannot write " + path);
  }
}

std::string dump(std::span<const unsigned char> data) {
  std::ostringstream out;
  out << "# drawing file of " << data.size() << " bytes\n";
  vexo::LoadEnd end;
  end.size = data.size();
  std::size_t offset = 0;
  // The loop has no end condition of its own; it stops when read_record gives anything but kRead,
  // which includes the plain end of the data.
  for (std::size_t index = 0;; ++index) {
    vexo::Record r;
    vexo::ReadInfo info = vexo::read_record(data, offset, r);
    // Noted before the result is checked, because a cut record may still load. It is then printed
    // like the others, and the stop reason needs its offset after the loop has gone on.
    if (info.cut != vexo::CutIn::kNone) {
      end.cut = info.cut;
      end.cut_offset = offset;
    }
    if (info.result != vexo::kRead) {
      end.offset = offset;
      end.result = info.result;
      break;
    }
    print_record(out, data, offset, index, r, info);
    offset += info.size;
  }
  // An undamaged end needs no stop line: the records printed so far account for the file.
  if (!end.damaged()) {
    out << "# end of file at offset " << end.offset << ": every record loaded\n";
    return out.str();
  }
  out << "stop offset=" << end.offset << " result=" << end.result
      << " reason=" << quote(stop_reason(end)) << "\n";
  static constexpr char kHex[] = "0123456789abcdef";
  // The bytes from the stop onwards are copied unread, and building them back as raw lines
  // restores the part no record describes. The last line may hold fewer than 32 bytes.
  for (std::size_t i = end.offset; i < data.size(); i += kRawPerLine) {
    out << "raw ";
    for (std::size_t k = i; k < std::min(data.size(), i + kRawPerLine); ++k) {
      out << kHex[data[k] >> 4] << kHex[data[k] & 15];
    }
    out << "\n";
  }
  return out.str();
}

std::string dump_file(const std::string& path) {
  int fd = ::open(vfs::resolve(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  vexo::FileBytes data;
  // The result is kept so that the descriptor is closed before a failure throws.
  bool ok = vexo::read_whole_file(fd, data);
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot read " + path);
  return dump(data);
}

}  // namespace vexotext
