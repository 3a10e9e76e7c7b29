/*
 * Translates between the raw bytes of DGN V7 elements and plain values, in both directions,
 * keeping no state between calls. Words of 16 bits go through get_u16 and put_u16, and the wider
 * numbers are built on them, so the host's byte order does not matter. To write, a *_data function
 * builds the part from byte 36 on, new_element puts the common header before it, and add_linkage
 * then appends at the end. To read, well_formed checks an element against its own counts, while
 * decoders such as vertices and decode_text also check the length they need and return false when
 * it is short.
 */
#include "dgn7/codec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace dgn7 {

namespace {

// A stored component of 2147483647 stands for 1.0: reading divides by this and writing multiplies
// by it.
constexpr double kQuaternionUnit = 2147483647.0;
constexpr double kPi = 3.14159265358979323846;

// Fixed-field sizes of the layouts.
std::size_t vertex_size(bool three_d) { return three_d ? 12 : 8; }
// Offset of the one-byte character count; the characters themselves start two bytes further on.
std::size_t text_chars_offset(bool three_d) { return three_d ? 74 : 58; }
// The 3-D size ends right after the origin: 112 + 12 = 124.
std::size_t cell_header_size(bool three_d) { return three_d ? 124 : 92; }

// Types whose layout well_formed goes on to check. For other types it stops after the total length
// and the linkages.
bool graphic(int t) {
  switch (t) {
    case kCellHeader: case kLine: case kLineString: case kShape: case kTextNode:
    case kCurve: case kComplexChain: case kComplexShape: case kEllipse: case kArc:
    case kText: case kSharedCellDefinition: case kSharedCellReference:
      return true;
    default:
      return false;
  }
}

void put_vertex(unsigned char* p, const Vertex& v) {
  put_i32(p, v.x);
  put_i32(p + 4, v.y);
  put_i32(p + 8, v.z);
}

Vertex get_vertex(const unsigned char* p) {
  return {get_i32(p), get_i32(p + 4), get_i32(p + 8)};
}

// Rounds to the nearest integer and saturates at the int32 limits. The limits are tested before
// the cast, which could not represent a larger value. NaN, the one value unequal to itself, gives
// 0.
int32_t clamp_i32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::llround(v));
}

// A character's position is its code: space 0, A to Z 1 to 26, then $ . ? as 27 to 29, and the
// digits 30 to 39. The order must not change, as both directions depend on it.
constexpr const char kRadix50[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ$.?0123456789";

// Lower case is folded to upper case, and a character outside the table becomes 0, a space. The
// test for '\0' is needed because strchr also finds the string's terminator, which would give the
// code 40.
int radix50_index(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const char* at = std::strchr(kRadix50, c);
  return (at != nullptr && c != '\0') ? static_cast<int>(at - kRadix50) : 0;
}

}  // namespace

bool group_header(int t) {
  return t == kCellHeader || t == kTextNode || t == kComplexChain || t == kComplexShape ||
         t == kSharedCellDefinition;
}

// ---- words ----------------------------------------------------------------

uint16_t get_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void put_u16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// 0x00010002 is stored as the bytes 01 00 02 00. The words are joined as unsigned so that a high
// word with its top bit set shifts without overflow.
int32_t get_i32(const unsigned char* p) {
  uint32_t u = (static_cast<uint32_t>(get_u16(p)) << 16) | get_u16(p + 2);
  return static_cast<int32_t>(u);
}

void put_i32(unsigned char* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  put_u16(p, static_cast<uint16_t>(u >> 16));
  put_u16(p + 2, static_cast<uint16_t>(u & 0xFFFF));
}

// The first word holds the top bits, so the four words are joined in order into sign (1 bit),
// exponent (8) and fraction (55). For 1.0 the stored exponent is 129, and 129 + 894 = 1023, the
// IEEE exponent of 1.0. An exponent of 0 gives 0.0 whatever the other bits hold.
double vax_to_double(const unsigned char* p) {
  uint64_t raw = 0;
  for (int i = 0; i < 4; ++i) raw = (raw << 16) | get_u16(p + 2 * i);
  uint64_t sign = raw >> 63;
  uint64_t exponent = (raw >> 55) & 0xFF;
  uint64_t fraction = raw & ((uint64_t{1} << 55) - 1);
  if (exponent == 0) return 0.0;
  uint64_t bits = (sign << 63) | ((exponent + 894) << 52) | (fraction >> 3);
  return std::bit_cast<double>(bits);
}

// The exponent is rebiased before any case is chosen: 1.0 gives 1023 - 894 = 129, and 1 to 255 can
// be stored.
void double_to_vax(double v, unsigned char* p) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  uint64_t sign = bits >> 63;
  int64_t exponent = static_cast<int64_t>((bits >> 52) & 0x7FF) - 894;
  uint64_t fraction = (bits & ((uint64_t{1} << 52) - 1)) << 3;
  uint64_t raw = 0;
  // NaN has to be caught first, since its exponent would otherwise select the largest value below.
  // Zeros, subnormals and other tiny values end here too and lose their sign.
  if (std::isnan(v) || exponent <= 0) {
    raw = 0;
  } else if (exponent > 255 || std::isinf(v)) {
    raw = (sign << 63) | (uint64_t{0xFF} << 55) | ((uint64_t{1} << 55) - 1);
  } else {
    raw = (sign << 63) | (static_cast<uint64_t>(exponent) << 55) | fraction;
  }
  for (int i = 0; i < 4; ++i) put_u16(p + 2 * i, static_cast<uint16_t>(raw >> (48 - 16 * i)));
}

// ---- header fields ----------------------------------------------------------

std::size_t element_size(const unsigned char* header) {
  return kHeaderSize + 2 * std::size_t{get_u16(header + 2)};
}

// The zero for short elements makes has_linkage false for them, so well_formed does not look for
// linkages there.
uint16_t properties(Bytes e) { return e.size() >= kOffData ? get_u16(&e[kOffProperties]) : 0; }
int element_class(Bytes e) { return properties(e) & kPropClassMask; }
bool has_linkage(Bytes e) { return (properties(e) & kPropLinkage) != 0; }

// ---- linkages -------------------------------------------------------------

bool app_linkages(Bytes e, std::vector<AppLinkage>& out) {
  if (e.size() < kOffData) return false;
  // The index is signed and counts words from byte 32, so 2 means byte 36, the lowest start
  // accepted. Signed arithmetic lets a negative index fail the range test instead of wrapping to a
  // huge offset. A start equal to the element's size passes and finds nothing.
  const int64_t start = 32 + 2 * int64_t{static_cast<int16_t>(get_u16(&e[kOffAttrIndex]))};
  if (start < static_cast<int64_t>(kOffData) || start > static_cast<int64_t>(e.size())) return false;
  auto off = static_cast<std::size_t>(start);
  while (off + 2 <= e.size()) {
    const uint16_t h = get_u16(&e[off]);
    // The step may pass the end of the element; the loop condition then stops the walk, which
    // still counts as a success.
    if (h == 0) {
      off += 8;
      continue;
    }
    // The low byte counts the words after the header: 0x1007 gives 2 x (7 + 1) = 16 bytes. The
    // result is at least 2, so the walk moves forward on each turn.
    const std::size_t len = 2 * (std::size_t{h & 0xFFu} + 1);
    if (off + len > e.size()) return false;
    // The length is compared first; with 16 bytes known to lie inside the element, the reads up to
    // byte 11 of the linkage stay in bounds.
    if (len == kAppLinkageSize && (h == 0x1007 || h == 0x9007 || h == 0x9107) &&
        get_u16(&e[off + 2]) == kSignature1 && get_u16(&e[off + 4]) == kSignature2) {
      AppLinkage l;
      l.offset = off;
      l.header = h;
      l.kind = get_u16(&e[off + 6]);
      // Low word first, the reverse of get_i32, which therefore cannot be used here.
      l.value = static_cast<int32_t>(get_u16(&e[off + 8]) |
                                     (static_cast<uint32_t>(get_u16(&e[off + 10])) << 16));
      out.push_back(l);
    }
    off += len;
  }
  return true;
}

// Takes the offset that app_linkages reported for the same element. It does no checks of its own
// and changes only bytes 8 to 11 of the linkage.
void set_linkage_value(std::span<unsigned char> e, std::size_t offset, int32_t value) {
  auto u = static_cast<uint32_t>(value);
  put_u16(&e[offset + 8], static_cast<uint16_t>(u & 0xFFFF));
  put_u16(&e[offset + 10], static_cast<uint16_t>(u >> 16));
}

// ---- element data -----------------------------------------------------------

bool vertices(Bytes e, std::vector<Vertex>& out) {
  out.clear();
  if (e.size() < kOffData) return false;
  std::size_t count = 0, first = 0;
  // A line stores no count: its two vertices start at 36. Other types are read as a count word at
  // 36 with the vertices from 38.
  if (type(e) == kLine) {
    count = 2;
    first = kOffData;
  } else {
    if (e.size() < kOffData + 2) return false;
    count = get_u16(&e[kOffData]);
    first = kOffData + 2;
  }
  // Checked before reserving or reading, as the count comes from the data. Three vertices in a
  // line string need 38 + 36 = 74 bytes.
  if (first + 12 * count > e.size()) return false;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(get_vertex(&e[first + 12 * i]));
  return true;
}

bool cell_origin(Bytes e, Vertex& out) {
  if (e.size() < cell_header_size(true)) return false;
  out = get_vertex(&e[112]);
  return true;
}

// 38 is the number of bytes up to and including the word at 36. A 3-D cell header of 124 bytes
// with no components holds 43 there: 38 + 2 x 43 = 124.
std::size_t group_size(Bytes e) {
  if (e.size() < kOffData + 2) return 0;
  return 38 + 2 * std::size_t{get_u16(&e[kOffData])};
}

// Both length checks come before the first assignment, so `out` is unchanged when this returns
// false.
bool decode_text(Bytes e, Text& out) {
  const std::size_t chars_at = text_chars_offset(true);
  if (e.size() < chars_at + 2) return false;
  const std::size_t n = e[chars_at];
  if (chars_at + 2 + n > e.size()) return false;
  out.font = e[36];
  out.justification = e[37];
  out.length_mult = get_i32(&e[38]);
  out.height_mult = get_i32(&e[42]);
  for (int i = 0; i < 4; ++i) out.quaternion[i] = get_i32(&e[46 + 4 * i]);
  out.origin = get_vertex(&e[62]);
  out.chars.assign(reinterpret_cast<const char*>(&e[chars_at + 2]), n);
  return true;
}

// Five characters with a length multiplier of 1000 are 5 x 1000 x 0.006 = 30 units long.
std::vector<Vertex> text_box(const Text& t) {
  const double length = static_cast<double>(t.chars.size()) * t.length_mult * kTextSizePerMultiplier;
  const double height = t.height_mult * kTextSizePerMultiplier;
  const double a = rotation_degrees(t.quaternion) * kPi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  std::vector<Vertex> box;
  // The corners go from the origin along the baseline, up, and back. Each offset is turned by the
  // angle and then added to the origin; z is the origin's for all four.
  for (const auto& [u, v] : {std::pair{0.0, 0.0}, {length, 0.0}, {length, height}, {0.0, height}})
    box.push_back({clamp_i32(t.origin.x + u * c - v * s), clamp_i32(t.origin.y + u * s + v * c),
                   t.origin.z});
  return box;
}

bool well_formed(Bytes e, bool three_d) {
  // The size must match exactly, so an element cut short and one with extra bytes behind it both
  // fail.
  if (e.size() < kHeaderSize || element_size(e.data()) != e.size()) return false;
  if (has_linkage(e)) {
    std::vector<AppLinkage> ignored;
    if (!app_linkages(e, ignored)) return false;
  }
  const int t = type(e);
  if (!graphic(t)) return true;
  if (e.size() < kOffData) return false;
  const std::size_t vs = vertex_size(three_d);
  switch (t) {
    case kLine:
      if (kOffData + 2 * vs > e.size()) return false;
      break;
    case kLineString:
    case kShape:
    case kCurve:
      // The first test guards the read of the count in the second.
      if (kOffData + 2 > e.size() || kOffData + 2 + vs * get_u16(&e[kOffData]) > e.size())
        return false;
      break;
    case kText: {
      const std::size_t at = text_chars_offset(three_d);
      if (at + 2 > e.size() || at + 2 + e[at] > e.size()) return false;
      break;
    }
    case kCellHeader:
      if (e.size() < cell_header_size(three_d)) return false;
      break;
    default:
      break;
  }
  // The group size includes the header element itself, linkages and all. Equal sizes are accepted:
  // a header without components.
  return !(group_header(t) && group_size(e) < e.size());
}

// ---- rotations ------------------------------------------------------------

double rotation_degrees(const std::array<int32_t, 4>& q) {
  double w = q[0] / kQuaternionUnit, x = q[1] / kQuaternionUnit;
  double y = q[2] / kQuaternionUnit, z = q[3] / kQuaternionUnit;
  // Rounding can take the value slightly outside -1 to 1, where acos would return NaN.
  double m00 = std::clamp(1.0 - 2.0 * (y * y + z * z), -1.0, 1.0);
  double m10 = 2.0 * (x * y - w * z);
  double angle = std::acos(m00) * 180.0 / kPi;
  // acos only covers 0 to 180, so the sign of m10 picks the half turn. For 270 degrees m00 is 0
  // and m10 is -1, which gives 360 - 90.
  return m10 < 0 ? 360.0 - angle : angle;
}

// A quaternion holds half the angle, hence the division by 360 and not 180. The last component is
// negated to agree with the sign of m10 in rotation_degrees: 90 degrees gives m10 = +1 and is read
// back as 90.
std::array<int32_t, 4> quaternion_for(double degrees) {
  double half = degrees * kPi / 360.0;
  return {clamp_i32(std::cos(half) * kQuaternionUnit), 0, 0,
          clamp_i32(-std::sin(half) * kQuaternionUnit)};
}

// ---- writing ----------------------------------------------------------------

std::vector<unsigned char> new_element(int t, const Symbology& s, Bytes data,
                                       const std::vector<Vertex>& range) {
  // Odd data gets one zero byte at the end, because the header gives the length in words. The
  // bytes not set below stay zero, the graphic group among them.
  std::vector<unsigned char> e(kOffData + data.size() + (data.size() & 1), 0);
  e[0] = static_cast<unsigned char>((s.level & 0x3F) | (s.complex ? kComplexBit : 0));
  e[1] = static_cast<unsigned char>(t & 0x7F);
  put_u16(&e[2], static_cast<uint16_t>((e.size() - kHeaderSize) / 2));
  set_range(e, range);
  // Points at the end of the element, where the first linkage will go. A line of 60 bytes gets (60
  // - 32) / 2 = 14, and app_linkages turns that back into 32 + 28 = 60.
  put_u16(&e[kOffAttrIndex], static_cast<uint16_t>((e.size() - 32) / 2));
  put_u16(&e[kOffProperties], static_cast<uint16_t>(s.element_class & kPropClassMask));
  // Weight 5 with style 2 is stored as 5 x 8 + 2 = 42.
  e[kOffSymbology] = static_cast<unsigned char>(((s.weight & 0x1F) << 3) | (s.style & 0x07));
  e[kOffSymbology + 1] = static_cast<unsigned char>(s.color & 0xFF);
  if (!data.empty()) std::memcpy(&e[kOffData], data.data(), data.size());
  return e;
}

// Writes bytes 4 to 27, so the element must have at least 28. Zero coordinates are stored as
// 0x80000000, also when there are no vertices.
void set_range(std::span<unsigned char> e, const std::vector<Vertex>& range) {
  Vertex low{}, high{};
  if (!range.empty()) {
    low = high = range.front();
    for (const Vertex& v : range) {
      low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
      high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
  }
  // Range values are stored with their sign bit flipped (unsigned order).
  const int32_t r[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
  for (int i = 0; i < 6; ++i)
    put_i32(&e[4 + 4 * i], static_cast<int32_t>(static_cast<uint32_t>(r[i]) ^ 0x80000000u));
}

// Flipping the sign bit a second time restores the values that set_range was given.
bool get_range(Bytes e, Vertex& low, Vertex& high) {
  if (e.size() < 28) return false;
  int32_t r[6];
  for (int i = 0; i < 6; ++i)
    r[i] = static_cast<int32_t>(static_cast<uint32_t>(get_i32(&e[4 + 4 * i])) ^ 0x80000000u);
  low = {r[0], r[1], r[2]};
  high = {r[3], r[4], r[5]};
  return true;
}

// The attribute index is left as it is: new_element already set it to the end of the data, so the
// first linkage has to be appended before anything else. Later ones follow on and are found by
// walking the lengths.
void add_linkage(std::vector<unsigned char>& e, Bytes linkage) {
  e.insert(e.end(), linkage.begin(), linkage.end());
  if (e.size() & 1) e.push_back(0);
  put_u16(&e[kOffProperties], static_cast<uint16_t>(get_u16(&e[kOffProperties]) | kPropLinkage));
  // Computed after the padding byte, from the whole size, so it stays right over repeated calls.
  put_u16(&e[2], static_cast<uint16_t>((e.size() - kHeaderSize) / 2));
}

// The value goes in low word first, as app_linkages reads it. Bytes 12 to 15 stay zero and fill up
// the 16 bytes that the header announces.
std::array<unsigned char, kAppLinkageSize> app_linkage(int kind, int32_t value) {
  std::array<unsigned char, kAppLinkageSize> l{};
  put_u16(&l[0], 0x1007);
  put_u16(&l[2], kSignature1);
  put_u16(&l[4], kSignature2);
  put_u16(&l[6], static_cast<uint16_t>(kind));
  auto u = static_cast<uint32_t>(value);
  put_u16(&l[8], static_cast<uint16_t>(u & 0xFFFF));
  put_u16(&l[10], static_cast<uint16_t>(u >> 16));
  return l;
}

std::vector<unsigned char> line_data(const Vertex& a, const Vertex& b) {
  std::vector<unsigned char> d(24);
  put_vertex(&d[0], a);
  put_vertex(&d[12], b);
  return d;
}

std::vector<unsigned char> line_string_data(const std::vector<Vertex>& v) {
  std::vector<unsigned char> d(2 + 12 * v.size());
  put_u16(&d[0], static_cast<uint16_t>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) put_vertex(&d[2 + 12 * i], v[i]);
  return d;
}

// Offsets here are those of decode_text less 36: the count at 38 is byte 74 of the element. The
// count is a single byte, so the text is cut at 255 characters. "ABC" gives 40 + 3 + 1 = 44 bytes,
// the last one padding.
std::vector<unsigned char> text_data(const Text& t) {
  const std::size_t n = std::min<std::size_t>(t.chars.size(), 255);
  std::vector<unsigned char> d(40 + n + (n & 1), 0);
  d[0] = static_cast<unsigned char>(t.font);
  d[1] = static_cast<unsigned char>(t.justification);
  put_i32(&d[2], t.length_mult);
  put_i32(&d[6], t.height_mult);
  for (int i = 0; i < 4; ++i) put_i32(&d[10 + 4 * i], t.quaternion[i]);
  put_vertex(&d[26], t.origin);
  d[38] = static_cast<unsigned char>(n);
  std::memcpy(&d[40], t.chars.data(), n);
  return d;
}

std::vector<unsigned char> cell_data(const std::string& name, const Vertex& origin,
                                     const Vertex& low, const Vertex& high,
                                     uint16_t group_words) {
  // 124 - 36 = 88 bytes; the origin at 76 lands on byte 112, where cell_origin reads it.
  std::vector<unsigned char> d(cell_header_size(true) - kOffData, 0);
  put_u16(&d[0], group_words);
  put_radix50(&d[2], name);
  std::memset(&d[8], 0xFF, 8);  // every level
  // These corners keep their plain sign, unlike the range block that set_range writes.
  put_vertex(&d[16], low);
  put_vertex(&d[28], high);
  // Steps of 16 bytes are four entries, which hits the diagonal of a 3 x 3 matrix stored in 36
  // bytes.
  for (int i = 0; i < 3; ++i) put_i32(&d[40 + 16 * i], 2147483647);  // unit transform
  put_vertex(&d[76], origin);
  return d;
}

std::vector<unsigned char> complex_data(uint16_t group_words, uint16_t components) {
  std::vector<unsigned char> d(4);
  put_u16(&d[0], group_words);
  put_u16(&d[2], components);
  return d;
}

// The inverse of group_size: 124 bytes give (124 - 38) / 2 = 43. The size must be even and at
// least 38.
void set_group_size(std::vector<unsigned char>& e, std::size_t size) {
  put_u16(&e[kOffData], static_cast<uint16_t>((size - 38) / 2));
}

// Packs three characters into each word as base-40 digits: "ABC" is 1 x 1600 + 2 x 40 + 3 = 1683.
// The largest value, 63999, fits in 16 bits. Short names are filled with spaces, and characters
// after the sixth are ignored.
void put_radix50(unsigned char* p, const std::string& name) {
  for (int w = 0; w < 2; ++w) {
    int v = 0;
    for (int i = 0; i < 3; ++i) {
      std::size_t k = static_cast<std::size_t>(3 * w + i);
      v = v * 40 + (k < name.size() ? radix50_index(name[k]) : 0);
    }
    put_u16(p + 2 * w, static_cast<uint16_t>(v));
  }
}

std::string get_radix50(const unsigned char* p) {
  std::string s;
  for (int w = 0; w < 2; ++w) {
    int v = get_u16(p + 2 * w);
    char c[3];
    // Division yields the last character first, so the three places are filled from the back.
    for (int i = 2; i >= 0; --i) {
      c[i] = kRadix50[v % 40];
      v /= 40;
    }
    s.append(c, 3);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace dgn7
