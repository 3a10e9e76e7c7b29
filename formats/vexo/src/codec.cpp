#include "vexo/codec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo {

namespace {

uint16_t get_u16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t get_i16(const unsigned char* p) { return static_cast<int16_t>(get_u16(p)); }

int32_t get_i32(const unsigned char* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

void put_u16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void put_i32(unsigned char* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

std::string field_text(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return std::string(field, n);
}

bool put_field(char* field, std::size_t width, std::size_t max_length, std::string_view text) {
  if (text.size() > max_length) return false;
  std::memset(field, 0, width);
  // An empty view may carry a null pointer, which memcpy must not get.
  if (!text.empty()) std::memcpy(field, text.data(), text.size());
  return true;
}

// Truncation toward zero, kept inside the 32-bit range.
int32_t truncate_to_int32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Decodes `count` items of `size` bytes from `avail` bytes into `items`;
// what is missing reads as zero.
template <typename T>
void decode_block(const unsigned char* in, std::size_t avail, std::size_t count, std::size_t size,
                  void (*decode)(const unsigned char*, T&), T* items) {
  const std::size_t whole = std::min(count, avail / size);
  for (std::size_t i = 0; i < whole; ++i) decode(in + i * size, items[i]);
  if (whole == count) return;
  unsigned char buf[kPointSize > kLinkSize ? kPointSize : kLinkSize] = {};
  std::memcpy(buf, in + whole * size, avail - whole * size);
  decode(buf, items[whole]);
  std::fill(items + whole + 1, items + count, T{});
}

// The result of a header that the data cuts short: what the checks make of
// the bytes that are there (missing ones zero); a header that passes them
// has nothing after it, so it is refused all the same.
int cut_header_result(const unsigned char* in, std::size_t avail) {
  if (avail < kStatusBlockSize) return kNoPoints;
  unsigned char buf[kHeaderSize] = {};
  std::memcpy(buf, in, avail);
  Header h;
  decode_status_block(buf, h);
  if (h.point_count == 0) return kNoPoints;
  if (h.point_count > kMaxPoints) return kTooManyPoints;
  if (h.kind == kKindHeaderOnly) return kNothingRead;
  if (h.kind != kKindLine && h.kind != kKindText) return kBadKind;
  if (h.status != kStatusLive && h.status != kStatusDeleted) return kBadStatus;
  return kNothingRead;
}

}  // namespace

// ---- encode / decode -------------------------------------------------------

void decode_status_block(const unsigned char* in, Header& h) {
  h.kind = static_cast<char>(in[0]);
  h.status = static_cast<char>(in[1]);
  std::memcpy(h.code, in + 2, kHeaderCodeField);
  h.link_count = in[9];
  h.point_count = get_u16(in + 10);
}

void decode_header(const unsigned char* in, Header& h) {
  decode_status_block(in, h);
  h.extents.min_x = get_i32(in + 12);
  h.extents.min_y = get_i32(in + 16);
  h.extents.min_z = get_i32(in + 20);
  h.extents.max_x = get_i32(in + 24);
  h.extents.max_y = get_i32(in + 28);
  h.extents.max_z = get_i32(in + 32);
  h.words[0] = get_i32(in + 36);
  h.words[1] = get_i32(in + 40);
  h.words[2] = get_i32(in + 44);
}

void encode_header(const Header& h, unsigned char* out) {
  out[0] = static_cast<unsigned char>(h.kind);
  out[1] = static_cast<unsigned char>(h.status);
  std::memcpy(out + 2, h.code, kHeaderCodeField);
  out[9] = h.link_count;
  put_u16(out + 10, h.point_count);
  put_i32(out + 12, h.extents.min_x);
  put_i32(out + 16, h.extents.min_y);
  put_i32(out + 20, h.extents.min_z);
  put_i32(out + 24, h.extents.max_x);
  put_i32(out + 28, h.extents.max_y);
  put_i32(out + 32, h.extents.max_z);
  put_i32(out + 36, h.words[0]);
  put_i32(out + 40, h.words[1]);
  put_i32(out + 44, h.words[2]);
}

void decode_point(const unsigned char* in, Point& p) {
  p.x = get_i32(in);
  p.y = get_i32(in + 4);
  p.z = get_i32(in + 8);
}

void encode_point(const Point& p, unsigned char* out) {
  put_i32(out, p.x);
  put_i32(out + 4, p.y);
  put_i32(out + 8, p.z);
}

void decode_link(const unsigned char* in, Link& l) {
  l.table = get_i16(in);
  l.mslink = get_i32(in + 2);
  std::memcpy(l.code, in + 6, kLinkCodeField);
}

void encode_link(const Link& l, unsigned char* out) {
  put_u16(out, static_cast<uint16_t>(l.table));
  put_i32(out + 2, l.mslink);
  std::memcpy(out + 6, l.code, kLinkCodeField);
}

std::size_t record_size(const Header& h) {
  if (h.kind == kKindHeaderOnly) return kHeaderSize;
  return kHeaderSize + kPointSize * h.point_count + kLinkSize * h.link_count;
}

void encode_record(const Header& h, std::span<const Point> points, std::span<const Link> links,
                   std::vector<unsigned char>& out) {
  std::size_t start = out.size();
  out.resize(start + record_size(h));  // zero-filled
  unsigned char* p = out.data() + start;
  encode_header(h, p);
  if (h.kind == kKindHeaderOnly) return;
  p += kHeaderSize;
  std::size_t np = std::min<std::size_t>(h.point_count, points.size());
  for (std::size_t i = 0; i < np; ++i) encode_point(points[i], p + i * kPointSize);
  p += kPointSize * h.point_count;
  std::size_t nl = std::min<std::size_t>(h.link_count, links.size());
  for (std::size_t i = 0; i < nl; ++i) encode_link(links[i], p + i * kLinkSize);
}

void encode_record(const Record& r, std::vector<unsigned char>& out) {
  encode_record(r.header, r.points, r.links, out);
}

// ---- codes -----------------------------------------------------------------

std::string code_text(const Header& h) { return field_text(h.code, kHeaderCodeField); }
std::string code_text(const Link& l) { return field_text(l.code, kLinkCodeField); }

bool set_code(Header& h, std::string_view code) {
  return put_field(h.code, kHeaderCodeField, kMaxCodeLength, code);
}

bool set_code(Link& l, std::string_view code) {
  return put_field(l.code, kLinkCodeField, kMaxCodeLength, code);
}

int32_t code_number(std::string_view text) {
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;
  }
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

namespace {

// The text of a code in a plain or six-figure form; whether a text is in a
// form is read by the same rule, so that a sign is read as it is written.
std::string code_text_in_form(int32_t code, CodeForm form) {
  std::string text = std::to_string(code);
  if (form == CodeForm::kSixFigures && text.size() < kMaxCodeLength) {
    text.insert(code < 0 ? 1 : 0, kMaxCodeLength - text.size(), '0');
  }
  return text;
}

bool written_in_form(std::string_view code, CodeForm form) {
  return !code.empty() && code_text_in_form(code_number(code), form) == code;
}

}  // namespace

void note_code_form(CodeFormClues& clues, std::string_view code) {
  // A text both forms write ("120101", "-12345") shows neither; code 0 is
  // "0" in one and "000000" in the other.
  const bool plain = written_in_form(code, CodeForm::kPlain);
  const bool six = written_in_form(code, CodeForm::kSixFigures);
  if (plain == six) return;
  clues.plain = clues.plain || plain;
  clues.six_figures = clues.six_figures || six;
}

CodeForm code_form(const CodeFormClues& clues) {
  if (clues.six_figures) return clues.plain ? CodeForm::kMixed : CodeForm::kSixFigures;
  return CodeForm::kPlain;
}

std::string code_in_form(int32_t code, CodeForm form, std::string_view replaced) {
  if (form == CodeForm::kMixed) {
    form = written_in_form(replaced, CodeForm::kSixFigures) ? CodeForm::kSixFigures : CodeForm::kPlain;
  }
  std::string text = code_text_in_form(code, form);
  if (text.size() > kMaxCodeLength) text.clear();
  return text;
}

int32_t code_number(const Header& h) { return code_number(code_text(h)); }
int32_t code_number(const Link& l) { return code_number(code_text(l)); }
bool link_code_empty(const Link& l) { return l.code[0] == '\0'; }

// ---- texts -----------------------------------------------------------------

int text_point_count(std::size_t length) { return static_cast<int>(length / kPointSize + 2); }

std::string text_block(std::span<const Point> points) {
  if (points.size() < 2) return {};
  std::string bytes((points.size() - 1) * kPointSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (std::size_t i = 1; i < points.size(); ++i) encode_point(points[i], out + (i - 1) * kPointSize);
  return bytes;
}

std::string text_of(std::span<const Point> points) {
  std::string bytes = text_block(points);
  std::size_t end = bytes.find('\0');
  if (end != std::string::npos) bytes.resize(end);
  return bytes;
}

void fill_text_slots(std::span<Point> out, std::string_view bytes) {
  std::string block(out.size() * kPointSize, '\0');
  if (!bytes.empty()) std::memcpy(block.data(), bytes.data(), std::min(bytes.size(), block.size()));
  const auto* in = reinterpret_cast<const unsigned char*>(block.data());
  for (std::size_t i = 0; i < out.size(); ++i) decode_point(in + i * kPointSize, out[i]);
}

// ---- extents ---------------------------------------------------------------

Extents point_extents(std::span<const Point> points) {
  Extents e;
  if (points.empty()) return e;
  e.min_x = e.max_x = points[0].x;
  e.min_y = e.max_y = points[0].y;
  e.min_z = e.max_z = points[0].z;
  for (const Point& p : points.subspan(1)) {
    e.min_x = std::min(e.min_x, p.x);
    e.max_x = std::max(e.max_x, p.x);
    e.min_y = std::min(e.min_y, p.y);
    e.max_y = std::max(e.max_y, p.y);
    e.min_z = std::min(e.min_z, p.z);
    e.max_z = std::max(e.max_z, p.z);
  }
  return e;
}

Extents text_extents(const Point& insertion, int32_t size, int32_t angle, std::size_t length,
                     bool at_sign) {
  const double a = angle * 0.000174533;
  const double C = std::cos(a);
  const double S = std::sin(a);
  const double x0 = insertion.x;
  const double y0 = insertion.y;
  const double s = size;
  double cx[4];
  double cy[4];
  if (at_sign) {
    const double h = s * 0.5;
    cx[0] = x0 - h * C + h * S;  cy[0] = y0 - h * S - h * C;
    cx[1] = x0 + h * C + h * S;  cy[1] = y0 + h * S - h * C;
    cx[2] = x0 + h * C - h * S;  cy[2] = y0 + h * S + h * C;
    cx[3] = x0 - h * C - h * S;  cy[3] = y0 - h * S + h * C;
  } else {
    const double W = static_cast<double>(length) * s;
    cx[0] = x0;                  cy[0] = y0;
    cx[1] = x0 + W * C;          cy[1] = y0 + W * S;
    cx[2] = x0 + W * C - s * S;  cy[2] = y0 + W * S + s * C;
    cx[3] = x0 - s * S;          cy[3] = y0 + s * C;
  }
  Extents e;
  e.min_x = e.max_x = truncate_to_int32(cx[0]);
  e.min_y = e.max_y = truncate_to_int32(cy[0]);
  for (int i = 1; i < 4; ++i) {
    int32_t x = truncate_to_int32(cx[i]);
    int32_t y = truncate_to_int32(cy[i]);
    e.min_x = std::min(e.min_x, x);
    e.max_x = std::max(e.max_x, x);
    e.min_y = std::min(e.min_y, y);
    e.max_y = std::max(e.max_y, y);
  }
  e.min_z = e.max_z = insertion.z;
  return e;
}

// ---- error markers ---------------------------------------------------------

bool make_error_marker(const Point& at, int32_t half_size, int kind, Record& out) {
  // Corner signs (dx, dy) in drawing order, clockwise, for each kind.
  static constexpr int kCorners[3][4][2] = {
      {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}},   // left side open
      {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}},   // top side open
      {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}},   // right side open
  };
  if (kind < 0 || kind > 2) return false;
  const int64_t h = half_size;
  Record r;
  r.header.kind = kKindLine;
  r.header.status = kStatusLive;
  const char code[] = {'E', 'R', 'R', 'O', 'R', static_cast<char>('1' + kind)};
  set_code(r.header, std::string_view(code, sizeof code));
  r.points.push_back(at);
  for (const auto& c : kCorners[kind]) {
    r.points.push_back(Point{static_cast<int32_t>(at.x + c[0] * h),
                             static_cast<int32_t>(at.y + c[1] * h), at.z});
  }
  r.points.push_back(at);
  r.header.point_count = static_cast<uint16_t>(r.points.size());
  r.header.link_count = 0;
  r.header.extents = point_extents(r.points);
  out = std::move(r);
  return true;
}

// ---- reading ---------------------------------------------------------------

ReadInfo measure_record(std::span<const unsigned char> data, std::size_t offset, Header& h) {
  ReadInfo info;
  if (offset >= data.size()) return info;  // clean end: nothing read
  std::size_t avail = data.size() - offset;
  const unsigned char* in = data.data() + offset;
  if (avail < kHeaderSize) {
    info.cut = CutIn::kHeader;
    info.size = avail;
    info.result = cut_header_result(in, avail);
    return info;
  }
  decode_header(in, h);
  info.size = kHeaderSize;
  if (h.point_count == 0) {
    info.result = kNoPoints;
    return info;
  }
  if (h.point_count > kMaxPoints) {
    info.result = kTooManyPoints;
    return info;
  }
  if (h.kind == kKindHeaderOnly) {
    info.result = kRead;
    return info;
  }
  if (h.kind != kKindLine && h.kind != kKindText) {
    info.result = kBadKind;
    return info;
  }
  if (h.status != kStatusLive && h.status != kStatusDeleted) {
    info.result = kBadStatus;
    return info;
  }
  h.code[kHeaderCodeField - 1] = '\0';
  avail -= kHeaderSize;
  if (avail == 0) {
    info.cut = CutIn::kPoints;
    info.result = kNothingRead;
    return info;
  }
  const std::size_t point_bytes = kPointSize * h.point_count;
  if (avail < point_bytes) {
    info.cut = CutIn::kPoints;
    info.size += avail;
    avail = 0;
  } else {
    info.size += point_bytes;
    avail -= point_bytes;
  }
  const std::size_t link_bytes = kLinkSize * h.link_count;
  if (avail < link_bytes && info.cut == CutIn::kNone) info.cut = CutIn::kLinks;
  info.size += std::min(avail, link_bytes);
  info.result = kRead;
  return info;
}

ReadInfo measure_record(std::span<const unsigned char> data, std::size_t offset) {
  Header h;
  return measure_record(data, offset, h);
}

std::size_t point_slots(const Header& h) { return h.kind == kKindHeaderOnly ? 0 : h.point_count; }

void decode_body(std::span<const unsigned char> data, std::size_t offset, const Header& h, Point* points,
                 std::vector<Link>& links) {
  if (h.kind == kKindHeaderOnly) {
    links.clear();
    return;
  }
  const unsigned char* in = data.data() + offset + kHeaderSize;
  std::size_t avail = data.size() - offset - kHeaderSize;
  const std::size_t point_bytes = std::min(avail, kPointSize * h.point_count);
  decode_block<Point>(in, point_bytes, h.point_count, kPointSize, decode_point, points);
  in += point_bytes;
  avail -= point_bytes;
  links.resize(h.link_count);
  decode_block<Link>(in, std::min(avail, kLinkSize * h.link_count), h.link_count, kLinkSize, decode_link,
                     links.data());
}

ReadInfo read_record(std::span<const unsigned char> data, std::size_t offset, Record& out) {
  ReadInfo info = read_record(data, offset, out.header, out.points, out.links);
  out.offset = offset;
  return info;
}

// Notes in `e` a record cut short or the record where loading stops; true
// when loading stops there.
static bool note_record(LoadEnd& e, const ReadInfo& info, std::size_t offset) {
  if (info.cut != CutIn::kNone) {
    e.cut = info.cut;
    e.cut_offset = offset;
  }
  if (info.result == kRead) return false;
  e.offset = offset;
  e.result = info.result;
  return true;
}

std::vector<Record> read_records(std::span<const unsigned char> data, LoadEnd* end) {
  // Counted first (headers only), so that the records are built in place
  // rather than moved through ever larger arrays.
  std::size_t count = 0;
  for (std::size_t offset = 0;;) {
    const ReadInfo info = measure_record(data, offset);
    if (info.result != kRead) break;
    offset += info.size;
    ++count;
  }
  std::vector<Record> records;
  records.reserve(count);
  LoadEnd e;
  e.size = data.size();
  std::size_t offset = 0;
  for (;;) {
    Record r;
    const ReadInfo info = read_record(data, offset, r);
    if (note_record(e, info, offset)) break;
    offset += info.size;
    records.push_back(std::move(r));
  }
  if (end) *end = e;
  return records;
}

FileStamp file_stamp(int fd) { return vfs::stamp_of(fd); }

FileStamp file_stamp(const std::string& path) { return vfs::stamp_of_path(path); }

bool changed_between(const FileStamp& before, const FileStamp& after) {
  return before.known && after.known && vfs::same_stamp(before, after) == vfs::Sameness::other;
}

// Whether the `avail` bytes at `in` hold all that reading the record there
// looks at: its header and, as the header declares them, its points and
// links (or as many bytes as the largest record).
static bool holds_record(const unsigned char* in, std::size_t avail) {
  if (avail >= kMaxRecordSize) return true;
  if (avail < kHeaderSize) return false;
  Header h;
  decode_status_block(in, h);
  if (h.kind == kKindHeaderOnly || h.point_count == 0 || h.point_count > kMaxPoints) return true;
  return avail >= kHeaderSize + kPointSize * h.point_count + kLinkSize * h.link_count;
}

// The scan buffer's size for the file: 256 KB beyond the largest record (a
// fresh process faults in a third of the pages a 1 MB block took, and the
// buffer stays in the cache); a smaller regular file gets its size and a
// page more, read in one go, so that reading a small drawing does not map
// and fault in half a megabyte. A file that grows while it is read is still
// read on in pieces of that size (a record larger than the piece is then
// cut, and the file's stamp tells the change).
static std::size_t scan_buffer_size(int fd) {
  constexpr std::size_t kBlock = std::size_t{256} << 10;
  constexpr std::size_t kBufferSize = kBlock + kMaxRecordSize;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return kBufferSize;
  return std::min(kBufferSize, static_cast<std::size_t>(st.st_size) + 4096);
}

LoadEnd scan_file(int fd, const RecordTaker& take) {
  const std::size_t buffer_size = scan_buffer_size(fd);
  // Left uninitialised: only the bytes read (up to `end`) are ever looked
  // at, and zero-filling it cost more than reading a small drawing.
  const std::unique_ptr<unsigned char[]> owned(new unsigned char[buffer_size]);
  const std::span<unsigned char> buffer(owned.get(), buffer_size);
  std::size_t buffer_offset = 0;  // file offset of buffer[0]
  std::size_t begin = 0;          // the next record
  std::size_t end = 0;            // end of the bytes read
  bool at_end = false;
  LoadEnd e;
  // A file rewritten while it is read changes its size or its modification time:
  // what was read may then be part old, part new, however well it parses.
  const FileStamp before = file_stamp(fd);
  for (;;) {
    // The bytes left are moved to the front and more read behind them only
    // when the next record is not whole in the buffer.
    if (!at_end && !holds_record(buffer.data() + begin, end - begin)) {
      std::memmove(buffer.data(), buffer.data() + begin, end - begin);
      buffer_offset += begin;
      end -= begin;
      begin = 0;
      while (!at_end && end < buffer.size()) {
        ssize_t n = pread(fd, buffer.data() + end, buffer.size() - end,
                          static_cast<off_t>(buffer_offset + end));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) e.read_error = true;
        if (n <= 0) {
          at_end = true;
          break;
        }
        end += static_cast<std::size_t>(n);
      }
    }
    const std::size_t offset = buffer_offset + begin;
    const ReadInfo info = take(std::span<const unsigned char>(buffer.data() + begin, end - begin), offset);
    if (note_record(e, info, offset)) {
      e.size = buffer_offset + end;
      const FileStamp after = file_stamp(fd);
      if (!at_end && after.known && after.size > 0) {
        e.size = std::max(e.size, static_cast<std::size_t>(after.size));
      }
      e.changed = changed_between(before, after);
      return e;
    }
    begin += info.size;
  }
}

std::size_t repeated_records(std::span<const unsigned char> window, std::size_t size, std::size_t limit) {
  // A whole record's result and size follow from its status bytes alone.
  std::size_t n = 0;
  for (std::size_t at = size; n < limit && window.size() - at >= size; at += size, ++n) {
    if (std::memcmp(window.data() + at, window.data(), kStatusBlockSize) != 0) break;
  }
  return n;
}

std::size_t count_records(int fd) {
  std::size_t count = 0;
  scan_file(fd, [&](std::span<const unsigned char> window, std::size_t) {
    const ReadInfo info = measure_record(window, 0);
    if (info.result == kRead) ++count;
    return info;
  });
  return count;
}

std::vector<Record> read_records(int fd, LoadEnd* end) {
  // The file as it was before the count: one rewritten during the count
  // (cut at a record's start, say) is not read as whole by the scan after.
  const FileStamp before = file_stamp(fd);
  std::vector<Record> records;
  records.reserve(count_records(fd));
  LoadEnd e = scan_file(fd, [&](std::span<const unsigned char> window, std::size_t offset) {
    Record& r = records.emplace_back();
    const ReadInfo info = read_record(window, 0, r);
    r.offset = offset;
    if (info.result != kRead) records.pop_back();
    return info;
  });
  if (changed_between(before, file_stamp(fd))) e.changed = true;
  if (end) *end = e;
  return records;
}

void advise_huge_pages(void* p, std::size_t n) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + n) & ~(kHuge - 1);
  if (n >= kHuge && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

bool read_whole_file(int fd, FileBytes& out) {
  constexpr std::size_t kBlock = std::size_t{8} << 20;
  struct stat st;
  std::size_t expected = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    expected = static_cast<std::size_t>(st.st_size);
  }
  out.clear();
  if (out.capacity() < expected) {
    FileBytes fresh;
    fresh.reserve(expected);
    advise_huge_pages(fresh.data(), expected);  // nothing touched yet
    out.swap(fresh);
  }
  out.resize(expected);  // left uninitialised: the reads fill it
  std::size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      // The expected size is reached (or unknown): look for more.
      unsigned char probe[65536];
      ssize_t n = pread(fd, probe, sizeof probe, static_cast<off_t>(got));
      if (n < 0) {
        if (errno == EINTR) continue;
        out.resize(got);
        return false;
      }
      if (n == 0) break;
      out.insert(out.end(), probe, probe + n);
      got += static_cast<std::size_t>(n);
      continue;
    }
    std::size_t want = std::min(kBlock, out.size() - got);
    ssize_t n = pread(fd, out.data() + got, want, static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      out.resize(got);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

LoadEnd read_whole_drawing(int fd, FileBytes& out) {
  const FileStamp before = file_stamp(fd);
  LoadEnd e;
  if (!read_whole_file(fd, out)) {
    e.read_error = true;
    e.offset = out.size();
    e.size = out.size();
    return e;
  }
  // Headers only: the records' bodies are the caller's to decode.
  e.size = out.size();
  for (std::size_t offset = 0;;) {
    const ReadInfo info = measure_record(out, offset);
    if (note_record(e, info, offset)) break;
    offset += info.size;
  }
  e.changed = changed_between(before, file_stamp(fd));
  return e;
}

}  // namespace vexo
