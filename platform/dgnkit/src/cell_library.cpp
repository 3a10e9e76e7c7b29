/*
 * Reads a DGN V7 3-D cell library into memory and copies single cell elements to a new position,
 * scale and rotation. CellLibrary::open gathers the file's elements in one buffer, then cuts it
 * into cells and each cell into units, a group header staying together with its components.
 * copy_cell_element works on the raw bytes of one such unit: it rewrites coordinates at their
 * fixed offsets and takes the range from the placed geometry. The caller's library is replaced
 * only after the whole file has been read and split.
 */
#include "dgnkit/cell_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dgn7/codec.h"
#include "dgn7/reader.h"
#include "vfs/paths.h"

namespace dgnkit {

namespace {

// Size of the element at `at` with its components, bounded by `end`; 0 when
// it runs past it, or when a group's size ends inside one of its elements
// (read on from there, the bytes of an element would be taken for others).
std::size_t unit_size(const std::vector<unsigned char>& b, std::size_t at, std::size_t end) {
  if (at + dgn7::kHeaderSize > end) return 0;
  std::size_t n = dgn7::element_size(&b[at]);
  if (at + n > end) return 0;
  if (dgn7::group_header(b[at + 1] & 0x7F)) {
    // The group's size must land exactly on the end of a component. With a header of 100 bytes and
    // a group of 300, components of 80 and 120 take c from 100 to 180 to 300; a last one of 140
    // would end at 320 and the group is refused.
    const std::size_t g = dgn7::group_size(dgn7::Bytes(&b[at], n));
    if (g < n || at + g > end) return 0;
    std::size_t c = at + n;
    while (c < at + g && c + dgn7::kHeaderSize <= at + g) c += dgn7::element_size(&b[c]);
    if (c != at + g) return 0;
    n = g;
  }
  return n;
}

// The elements of a cell group, each with its components.
bool split(const std::vector<unsigned char>& b, std::size_t from, std::size_t end,
           std::vector<std::vector<unsigned char>>& out) {
  // On failure `out` may already hold the elements before the bad one, so callers discard it.
  while (from < end) {
    const std::size_t n = unit_size(b, from, end);
    if (n == 0) return false;
    out.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(from),
                     b.begin() + static_cast<std::ptrdiff_t>(from + n));
    from += n;
  }
  return true;
}

// Rounds to the nearest unit and clamps to the 32-bit limits, since converting an out-of-range
// double to int32_t is undefined.
int32_t to32(double c) {
  c = std::round(c);
  if (c > 2147483647.0) return 2147483647;
  if (c < -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(c);
}

// Scales about the cell's origin first, then rotates, then moves, so sx and sy act along the
// cell's own axes. With cell origin 0,0, sx 2, rotation 90 and point 100,200, the vertex 10,0
// becomes 20,0, turns to 0,20 and lands on 100,220.
dgn7::Vertex place(const dgn7::Vertex& v, const Placement& p) {
  const double a = p.rotation * 3.14159265358979323846 / 180.0;
  const double x = (v.x - p.cell_origin.x) * p.sx, y = (v.y - p.cell_origin.y) * p.sy;
  const double z = (v.z - p.cell_origin.z) * p.sz;
  return {to32(p.point.x + x * std::cos(a) - y * std::sin(a)),
          to32(p.point.y + x * std::sin(a) + y * std::cos(a)), to32(p.point.z + z)};
}

void put_vertex(unsigned char* at, const dgn7::Vertex& v) {
  dgn7::put_i32(at, v.x);
  dgn7::put_i32(at + 4, v.y);
  dgn7::put_i32(at + 8, v.z);
}

dgn7::Vertex get_vertex(const unsigned char* at) {
  return {dgn7::get_i32(at), dgn7::get_i32(at + 4), dgn7::get_i32(at + 8)};
}

// Moves an origin stored as three VAX doubles. It passes through whole units on the way, so a
// fraction in the stored origin is lost. An element too short to hold the 24 bytes is left as it
// was.
void place_double_origin(std::vector<unsigned char>& e, std::size_t at, const Placement& p) {
  if (e.size() < at + 24) return;
  dgn7::Vertex v{static_cast<int32_t>(std::lround(dgn7::vax_to_double(&e[at]))),
                 static_cast<int32_t>(std::lround(dgn7::vax_to_double(&e[at + 8]))),
                 static_cast<int32_t>(std::lround(dgn7::vax_to_double(&e[at + 16])))};
  const dgn7::Vertex w = place(v, p);
  dgn7::double_to_vax(w.x, &e[at]);
  dgn7::double_to_vax(w.y, &e[at + 8]);
  dgn7::double_to_vax(w.z, &e[at + 16]);
}

// The box of an ellipse or arc (3-D layout): its origin (3 doubles at
// `origin_at`) plus, along each axis, the reach of its primary and secondary
// semi-axes (doubles at `axes_at`) turned by its quaternion (after them). An
// arc is given the box of its whole ellipse.
std::vector<dgn7::Vertex> ellipse_box(const std::vector<unsigned char>& e, std::size_t axes_at,
                                      std::size_t origin_at) {
  if (e.size() < origin_at + 24) return {};
  const double a = dgn7::vax_to_double(&e[axes_at]), b = dgn7::vax_to_double(&e[axes_at + 8]);
  double q[4];
  // The quaternion is stored as 32-bit fixed-point integers, 2147483647 standing for 1.0.
  for (int i = 0; i < 4; ++i) q[i] = dgn7::get_i32(&e[axes_at + 16 + 4 * i]) / 2147483647.0;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  // The element's own x and y axes in the design (the columns of the
  // matrix whose first column the text rotations read).
  const double u[3] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)};
  const double v[3] = {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)};
  // Two opposite corners, lowest and highest, are enough for set_range.
  std::vector<dgn7::Vertex> box(2);
  int32_t* low[3] = {&box[0].x, &box[0].y, &box[0].z};
  int32_t* high[3] = {&box[1].x, &box[1].y, &box[1].z};
  for (int i = 0; i < 3; ++i) {
    const double c = dgn7::vax_to_double(&e[origin_at + 8 * static_cast<std::size_t>(i)]);
    // The farthest point of a*u*cos(t) + b*v*sin(t) over all t is the hypotenuse of both terms.
    // Unrotated, with a = 5 and b = 3, the reach is 5 in x, 3 in y and 0 in z.
    const double reach = std::hypot(a * u[i], b * v[i]);
    *low[i] = to32(std::floor(c - reach));
    *high[i] = to32(std::ceil(c + reach));
  }
  return box;
}

}  // namespace

Status CellLibrary::open(const std::string& path, CellLibrary& out) {
  const int fd = vfs::open_regular(path);
  if (fd < 0) return Status::kFileNotFound;
  std::vector<unsigned char> b;
  dgn7::ElementReader reader(fd);
  Status s = Status::kOk;
  for (;;) {
    const auto r = reader.next();
    if (r == dgn7::ElementReader::Result::kEnd) break;
    if (r != dgn7::ElementReader::Result::kElement) {
      s = Status::kNotDesignFile;
      break;
    }
    // Copied out because the units are measured later across element borders, over one continuous
    // buffer.
    b.insert(b.end(), reader.element().begin(), reader.element().end());
  }
  ::close(fd);
  if (s != Status::kOk) return s;
  CellLibrary lib;
  std::size_t at = 0;
  while (at < b.size()) {
    const std::size_t n = unit_size(b, at, b.size());
    if (n == 0) return Status::kNotDesignFile;
    const dgn7::Bytes e(&b[at], dgn7::element_size(&b[at]));
    // Only a cell header that is not itself a component starts a cell; a nested one stays among
    // its parent's elements.
    if (dgn7::type(e) == dgn7::kCellHeader && !dgn7::complex_component(e)) {
      // A header that fails the 3-D check but passes the 2-D one marks a 2-D library, which gets
      // its own status. One that fails both goes on to cell_origin.
      if (!dgn7::well_formed(e, true) && dgn7::well_formed(e, false)) return Status::kNot3D;
      Cell cell;
      dgn7::Vertex o;
      if (!dgn7::cell_origin(e, o)) return Status::kNotDesignFile;
      cell.name = dgn7::get_radix50(&e[38]);
      cell.origin = {static_cast<double>(o.x), static_cast<double>(o.y), static_cast<double>(o.z)};
      if (!split(b, at + e.size(), at + n, cell.elements)) return Status::kNotDesignFile;
      lib.cells_.push_back(std::move(cell));
    }
    // n covers the whole group, so the next pass starts at the following top-level unit and not
    // inside this cell.
    at += n;
  }
  if (lib.cells_.empty()) return Status::kNotDesignFile;
  out = std::move(lib);
  return Status::kOk;
}

// The lengths are compared first, which keeps name[i] in range for both strings. The pointer
// refers into cells_ and holds only until the library is reopened, assigned or destroyed.
const Cell* CellLibrary::find(const std::string& name) const {
  for (const Cell& c : cells_) {
    if (c.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(c.name[i])) ==
             std::toupper(static_cast<unsigned char>(name[i]));
    if (same) return &c;
  }
  return nullptr;
}

std::optional<Element> copy_cell_element(const std::vector<unsigned char>& element,
                                         const Placement& p) {
  if (element.size() < dgn7::kOffData) return std::nullopt;
  // For a group this is the header's own length; its components follow from here on. `element`
  // must hold at least this many bytes, as the units made by split do.
  const std::size_t own = dgn7::element_size(element.data());
  std::vector<unsigned char> e(element.begin(), element.begin() + static_cast<std::ptrdiff_t>(own));
  if (!dgn7::well_formed(e, true)) return std::nullopt;
  std::vector<dgn7::Vertex> range;
  switch (dgn7::type(e)) {
    case dgn7::kLine:
      // The two end points of a line, 12 bytes each.
      for (std::size_t at : {std::size_t{36}, std::size_t{48}}) {
        range.push_back(place(get_vertex(&e[at]), p));
        put_vertex(&e[at], range.back());
      }
      break;
    case dgn7::kLineString:
    case dgn7::kShape:
    case dgn7::kCurve: {
      // The vertex count is at 36 and the vertices follow from 38, 12 bytes apart, so vertex 2 is
      // at 62.
      const std::size_t n = dgn7::get_u16(&e[36]);
      for (std::size_t i = 0; i < n; ++i) {
        range.push_back(place(get_vertex(&e[38 + 12 * i]), p));
        put_vertex(&e[38 + 12 * i], range.back());
      }
      break;
    }
    case dgn7::kEllipse:
      // The origin is placed before the box is computed, because ellipse_box reads it back from
      // `e`. Axes and quaternion stay as they were.
      place_double_origin(e, 68, p);
      range = ellipse_box(e, 36, 68);
      break;
    case dgn7::kArc:
      // Axes and origin both lie 8 bytes further on than in an ellipse.
      place_double_origin(e, 76, p);
      range = ellipse_box(e, 44, 76);
      break;
    case dgn7::kText: {
      // Only the origin moves; the text is decoded afterwards so that its box is built around the
      // new place.
      put_vertex(&e[62], place(get_vertex(&e[62]), p));
      dgn7::Text t;
      if (dgn7::decode_text(e, t)) range = dgn7::text_box(t);
      break;
    }
    case dgn7::kComplexChain:
    case dgn7::kComplexShape: {
      // Starts from the header alone and adds the placed components one by one. Components that
      // cannot be copied are left out. It returns directly because add_component widens the
      // group's range itself.
      Element group(e);
      std::vector<std::vector<unsigned char>> parts;
      if (!split(element, own, element.size(), parts)) return std::nullopt;
      for (const auto& part : parts)
        if (auto c = copy_cell_element(part, p)) group.add_component(*c);
      return group;
    }
    default:
      return std::nullopt;
  }
  // With no box, as for a text that cannot be decoded, the range stays the one copied from the
  // library.
  if (!range.empty()) dgn7::set_range(e, range);
  return Element(std::move(e));
}

}  // namespace dgnkit
