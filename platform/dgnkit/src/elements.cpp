/*
 * Builds DGN V7 elements in memory and lays them out as file bytes. The make functions round
 * points to 32-bit vertices, have the codec encode them and assign the caller's Element once
 * everything has succeeded. An Element keeps its own bytes in one buffer, which the setters patch
 * in place and the linkages extend, and its components in a separate list. Adding a component also
 * updates the header's count and range where its type calls for it, while the group length is
 * written when the tree is flattened.
 */
#include "dgnkit/elements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "dgn7/codec.h"

namespace dgnkit {

namespace {

constexpr std::size_t kMaxElementBytes = dgn7::kMaxElementSize;
constexpr double kSizeToMultiplier = 1.0 / dgn7::kTextSizePerMultiplier;

Status to_vertex(const Point& p, dgn7::Vertex& v) {
  const double c[3] = {std::round(p.x), std::round(p.y), std::round(p.z)};
  // The negated test also catches NaN, which fails both comparisons; casting NaN or an
  // out-of-range double to int32_t would be undefined behaviour.
  for (double x : c)
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return Status::kOutOfRange;
  v = {static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), static_cast<int32_t>(c[2])};
  return Status::kOk;
}

Status to_vertices(const std::vector<Point>& points, std::vector<dgn7::Vertex>& out) {
  out.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    Status s = to_vertex(points[i], out[i]);
    if (s != Status::kOk) return s;
  }
  return Status::kOk;
}

Status make_chain(int type, const std::vector<Point>& vertices, Element& out) {
  if (vertices.size() < 2) return Status::kInvalidArgument;
  // Two bytes for the vertex count and three 4-byte coordinates per vertex, checked before any
  // point is converted.
  if (dgn7::kOffData + 2 + 12 * vertices.size() > kMaxElementBytes) return Status::kTooLarge;
  std::vector<dgn7::Vertex> v;
  Status s = to_vertices(vertices, v);
  if (s != Status::kOk) return s;
  out = Element(dgn7::new_element(type, {}, dgn7::line_string_data(v), v));
  return Status::kOk;
}

// The smallest multiplier whose size is not below the one asked, so that a
// reader truncating multiplier x 6 / 1000 gets the size back.
int32_t clamp_multiplier(double size) {
  // A size of 1000 gives 166666.67 and so 166667. The small subtraction keeps a product that lands
  // a hair above a whole number from being raised to the next one.
  double m = std::ceil(size * kSizeToMultiplier - 1e-6);
  // NaN and negative sizes end here as 0.
  if (!(m >= 0)) return 0;
  return m > 2147483647.0 ? 2147483647 : static_cast<int32_t>(m);
}

}  // namespace

int Element::type() const { return head_.size() >= 2 ? dgn7::type(head_) : 0; }

int Element::font() const { return type() == dgn7::kText ? head_[dgn7::kOffData] : 0; }

void Element::set_symbology(const Symbology& s) {
  if (head_.size() < dgn7::kOffData) return;
  set_level(s.level);
  // A style above 7 would spill into the weight bits, so it falls back to 0. Weight 2 with style 1
  // packs to 2 x 8 + 1 = 17.
  const int style = s.style >= 0 && s.style <= 7 ? s.style : 0;
  head_[dgn7::kOffSymbology] = static_cast<unsigned char>(((s.weight & 0x1F) << 3) | style);
  head_[dgn7::kOffSymbology + 1] = static_cast<unsigned char>(s.color & 0xFF);
  dgn7::put_u16(&head_[28], static_cast<uint16_t>(s.graphic_group));
}

void Element::set_level(int level) {
  if (head_.empty()) return;
  // Keeps the component flag and the low six bits of the level, so level 64 would be stored as 0.
  head_[0] = static_cast<unsigned char>((head_[0] & dgn7::kComplexBit) | (level & 0x3F));
}

void Element::set_component(bool component) {
  if (head_.empty()) return;
  head_[0] = static_cast<unsigned char>((head_[0] & 0x3F) | (component ? dgn7::kComplexBit : 0));
}

Status Element::add_db_linkage(int entity, int32_t mslink) {
  if (head_.size() + dgn7::kAppLinkageSize > kMaxElementBytes) return Status::kTooLarge;
  dgn7::add_linkage(head_, dgn7::app_linkage(entity, mslink));
  return Status::kOk;
}

Status Element::add_fill_color(int color) {
  // User data linkage 0x0041: the fill colour in its fifth word.
  unsigned char l[16] = {};
  // The low byte counts the words after the first one: 16 bytes are 8 words, hence 7.
  dgn7::put_u16(&l[0], 0x1007);
  dgn7::put_u16(&l[2], 0x0041);
  dgn7::put_u16(&l[4], 0x0802);
  dgn7::put_u16(&l[6], 0x0001);
  dgn7::put_u16(&l[8], static_cast<uint16_t>(color & 0xFF));
  if (head_.size() + sizeof l > kMaxElementBytes) return Status::kTooLarge;
  dgn7::add_linkage(head_, l);
  return Status::kOk;
}

namespace {

// Appends a user data linkage of `words` data words after its two header
// words; kTooLarge when the element cannot hold it.
Status add_user_linkage(std::vector<unsigned char>& head, uint16_t id,
                        const std::vector<uint16_t>& words) {
  // A zero word pads an odd count, so the linkage is a multiple of four bytes: three data words
  // take 4 + 6 + 2 = 12.
  std::vector<unsigned char> l(4 + 2 * words.size() + (words.size() % 2 ? 2 : 0), 0);
  // The four words of a dependency make 12 bytes, or 6 words, so the count here is 5.
  dgn7::put_u16(&l[0], static_cast<uint16_t>(0x1000 | ((l.size() / 2 - 1) & 0xFF)));
  dgn7::put_u16(&l[2], id);
  for (std::size_t i = 0; i < words.size(); ++i) dgn7::put_u16(&l[4 + 2 * i], words[i]);
  if (head.size() + l.size() > kMaxElementBytes) return Status::kTooLarge;
  dgn7::add_linkage(head, l);
  return Status::kOk;
}

// A value as two words, high word first (the middle-endian order of 32-bit
// values in design files).
void put_long(std::vector<uint16_t>& w, int64_t v) {
  // Values beyond 32 bits saturate instead of wrapping. 0x12345678 is pushed as 0x1234, then
  // 0x5678.
  const auto u = static_cast<uint32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  w.push_back(static_cast<uint16_t>(u >> 16));
  w.push_back(static_cast<uint16_t>(u & 0xFFFF));
}

}  // namespace

Status Element::add_dependency(int application_value, int64_t element_id) {
  std::vector<uint16_t> w{static_cast<uint16_t>(application_value), 1};
  put_long(w, element_id);
  return add_user_linkage(head_, 0x0010, w);
}

Status Element::add_symbol_pattern(double spacing, double scale) {
  std::vector<uint16_t> w;
  for (double v : {spacing, spacing, scale, 0.0, 0.0}) put_long(w, std::llround(v));
  return add_user_linkage(head_, 0x0009, w);
}

// Counts nested components too, so the limit in add_component applies to the whole tree.
std::size_t Element::size() const {
  std::size_t n = head_.size();
  for (const Element& c : components_) n += c.size();
  return n;
}

Status Element::add_component(const Element& component) {
  if (size() + component.size() > kMaxElementBytes) return Status::kTooLarge;
  // The flag is set on a copy, so the caller's element stays usable outside a group.
  Element c = component;
  c.set_component(true);
  components_.push_back(std::move(c));
  // Complex chains and shapes keep the number of their direct components at byte 38, where a cell
  // header has its name; that is why cells share the range update but not the count.
  const int t = type();
  if (t == dgn7::kComplexShape || t == dgn7::kComplexChain)
    dgn7::put_u16(&head_[38], static_cast<uint16_t>(components_.size()));
  if (t == dgn7::kComplexShape || t == dgn7::kComplexChain || t == dgn7::kCellHeader)
    widen_range(component);
  return Status::kOk;
}

// Must run after the component has joined components_, since a size of 1 is what marks the first.
// For later ones the header's present corners are added to the component's, so x ranges
// 500000..500500 and 502600..503400 give 500000..503400. A component without a range leaves the
// header alone.
void Element::widen_range(const Element& component) {
  // The first component replaces the range the header was made with (its
  // origin, or the range of the element it was copied from).
  std::vector<dgn7::Vertex> corners(2);
  if (!dgn7::get_range(component.head_, corners[0], corners[1])) return;
  if (components_.size() > 1) {
    corners.resize(4);
    if (!dgn7::get_range(head_, corners[2], corners[3])) return;
  }
  dgn7::set_range(head_, corners);
  // A cell header repeats its range in its own data.
  if (type() == dgn7::kCellHeader && head_.size() >= 76) {
    // Read back after set_range so that both copies agree. Low fills bytes 52 to 63 and high 64 to
    // 75, hence the 76-byte check.
    dgn7::Vertex low, high;
    dgn7::get_range(head_, low, high);
    for (const auto& [at, v] : {std::pair{std::size_t{52}, low}, {std::size_t{64}, high}}) {
      dgn7::put_i32(&head_[at], v.x);
      dgn7::put_i32(&head_[at + 4], v.y);
      dgn7::put_i32(&head_[at + 8], v.z);
    }
  }
}

std::vector<unsigned char> Element::bytes() const {
  std::vector<unsigned char> out = head_;
  for (const Element& c : components_) {
    const auto b = c.bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  // The length is known once the components are appended. Nested groups have set their own in the
  // recursive call, and head_ itself is left unchanged.
  const int t = type();
  if (t == dgn7::kCellHeader || t == dgn7::kComplexShape || t == dgn7::kComplexChain ||
      t == dgn7::kSharedCellDefinition)
    dgn7::set_group_size(out, out.size());
  return out;
}

Status make_line(const Point& a, const Point& b, Element& out) {
  dgn7::Vertex va, vb;
  Status s = to_vertex(a, va);
  if (s == Status::kOk) s = to_vertex(b, vb);
  if (s != Status::kOk) return s;
  out = Element(dgn7::new_element(dgn7::kLine, {}, dgn7::line_data(va, vb), {va, vb}));
  return Status::kOk;
}

Status make_line_string(const std::vector<Point>& vertices, Element& out) {
  return make_chain(dgn7::kLineString, vertices, out);
}

// Vertices are written as given; a caller wanting a closed outline repeats the first point at the
// end.
Status make_shape(const std::vector<Point>& vertices, Element& out) {
  return make_chain(dgn7::kShape, vertices, out);
}

Status make_complex_shape(Element& out) {
  // Starts with no components and no range points; add_component fills in both the count and the
  // range.
  out = Element(dgn7::new_element(dgn7::kComplexShape, {}, dgn7::complex_data(0, 0), {}));
  return Status::kOk;
}

Status make_text(const TextSpec& spec, Element& out) {
  // The element stores the number of characters in a single byte.
  if (spec.text.size() > 255) return Status::kTooLarge;
  dgn7::Text t;
  t.font = spec.font >= 0 && spec.font <= 255 ? spec.font : 0;
  t.justification = spec.justification & 0xFF;
  t.length_mult = clamp_multiplier(spec.width);
  t.height_mult = clamp_multiplier(spec.height);
  t.quaternion = dgn7::quaternion_for(spec.rotation);
  Status s = to_vertex(spec.origin, t.origin);
  if (s != Status::kOk) return s;
  t.chars = spec.text;
  // The box depends on the sizes, rotation, origin and characters, so t must be complete by now.
  out = Element(dgn7::new_element(dgn7::kText, {}, dgn7::text_data(t), dgn7::text_box(t)));
  return Status::kOk;
}

namespace {

Status make_cell_like(int type, const std::string& name, const Point& origin, double rotation,
                      Element& out) {
  dgn7::Vertex o;
  Status s = to_vertex(origin, o);
  if (s != Status::kOk) return s;
  auto data = dgn7::cell_data(name, o, o, o, 0);
  // Rotation about z in the transform (rows of 2^31 - 1 units).
  const double a = rotation * 3.14159265358979323846 / 180.0;
  // A quarter turn gives the rows 0 -1 0, 1 0 0 and 0 0 1. Scaling by 2^31 - 1 rather than 2^31
  // lets 1.0 fit in an int32_t.
  const double m[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    dgn7::put_i32(&data[40 + 4 * i], static_cast<int32_t>(std::lround(m[i] * 2147483647.0)));
  out = Element(dgn7::new_element(type, {}, data, {o}));
  return Status::kOk;
}

}  // namespace

Status make_cell_header(const std::string& name, const Point& origin, double rotation,
                        Element& out) {
  return make_cell_like(dgn7::kCellHeader, name, origin, rotation, out);
}

// The definition sits at the zero origin, so its components should be given relative to that
// point.
Status make_shared_cell_definition(const std::string& name, Element& out) {
  return make_cell_like(dgn7::kSharedCellDefinition, name, {}, 0, out);
}

Status make_shared_cell_reference(const std::string& name, const Point& origin, Element& out) {
  return make_cell_like(dgn7::kSharedCellReference, name, origin, 0, out);
}

}  // namespace dgnkit
